// Calls of the loaded library's methods by name.
#include "loader/method_calls.h"

namespace tarvex::standalone {

bool callMethod(LoadedXtra& xtra, StandaloneHost& host, const std::string& name, std::vector<ScriptValue>& arguments,
                ScriptValue& result, std::string& message) {
    const MethodInfo* method = xtra.find(name);
    if (!method) {
        message = "the library has no method " + name;
        return false;
    }
    const HostStatus status = xtra.call(method->number, arguments, result);
    if (status != statusOk) {
        host.release(result);
        message = name + " answered the host status " + hexStatus(status);
        return false;
    }
    return true;
}

bool callForInteger(LoadedXtra& xtra, StandaloneHost& host, const std::string& name,
                    std::vector<ScriptValue>& arguments, int32_t& value, std::string& message) {
    ScriptValue result{};
    const bool called = callMethod(xtra, host, name, arguments, result, message);
    value = called ? host.integerOf(result) : 0;
    if (called) host.release(result);
    for (ScriptValue& argument : arguments) host.release(argument);
    return called;
}

}  // namespace tarvex::standalone
