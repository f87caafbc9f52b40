// Calls of the loaded library's methods by name, for the commands that use
// the library's own readers and writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "loader/loader.h"
#include "services/host_services.h"

namespace tarvex::standalone {

// Calls the library's method of that name with `arguments`, which stay the
// caller's; on success `result` is the caller's. False with a message, and no
// result to release, when the library has no such method or answers a host
// status.
bool callMethod(LoadedXtra& xtra, StandaloneHost& host, const std::string& name, std::vector<ScriptValue>& arguments,
                ScriptValue& result, std::string& message);

// callMethod for a method that answers an integer, given in `value`; the
// result and `arguments` are released either way.
bool callForInteger(LoadedXtra& xtra, StandaloneHost& host, const std::string& name,
                    std::vector<ScriptValue>& arguments, int32_t& value, std::string& message);

}  // namespace tarvex::standalone
