// The two interfaces the Xtra implements, registration and scripting, as
// reference-counted objects owned by an instance.
#pragma once

#include "host/host_api.h"

namespace tarvex {

// Makes the registration or scripting object for `owner`, with a count of 1,
// two references added to the owner and liveObjectCount one higher. When its
// memory cannot be had, the installed new-handler is called and the allocation
// tried again as often as it takes; without a new-handler `out` is set to null
// and the status is 0x80040002. Any other identifier gives 0x80040004.
HostStatus createInterfaceObject(XtraInstance* owner, const Guid& interfaceId, void** out);

// The operation tables, for tests that look at the slots.
extern const RegistrationOps registrationOps;
extern const ScriptingOps scriptingOps;

}  // namespace tarvex
