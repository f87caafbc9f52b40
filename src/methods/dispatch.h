// The dispatcher: the scripting interface's way in for a script call.
#pragma once

#include "host/host_api.h"

namespace tarvex {

// Records the call as currentCall and runs the handler of its method number;
// any other number (0, methodCount + 1, ...) returns 0 at once.
HostStatus TV_CALL dispatchCall(ScriptingObject* self, CallRecord* record);

// The handlers by method number, from the method list; index 0 is null.
extern const MethodHandler methodHandlers[methodCount + 1];

// Runs the handler of a method number from 1 to methodCount. Its status, or
// when it succeeded, that of a borrowed text the host refused back.
HostStatus runHandler(int32_t number, ScriptingObject* self, CallRecord* record);

}  // namespace tarvex
