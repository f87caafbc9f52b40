// The fault switch the library hands a host that offers the fault service:
// the way a test host arms the OS layer's fault seam and watches the
// operations it counts. A host that offers no such service never reaches it.
#pragma once

#include "host/host_api.h"

namespace tarvex {

// The library's one switch; it holds no state of its own beyond the observer
// it forwards to.
FaultSwitch* faultSwitch();

// Hands the switch to the instance's host when the host offers the fault
// service, and gives the service back at once; a host that refuses the
// request, or answers without a service, gets nothing.
void offerFaultSwitch(XtraInstance* instance);

}  // namespace tarvex
