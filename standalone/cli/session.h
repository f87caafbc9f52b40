// What the commands that load the library share: the host set up as the
// command line says, the library loaded on it, and the library's methods as
// the script language calls them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "lingo/interpreter.h"
#include "loader/loader.h"
#include "services/host_services.h"

namespace tarvex::standalone {

struct Session {
    std::unique_ptr<StandaloneHost> host;
    std::unique_ptr<LoadedXtra> xtra;  // goes before the host it was loaded on
    std::string xtraPath;
    // --trace-io: the statements' interpreter, whose line each traced
    // operation names, while it runs.
    const lingo::Interpreter* traced = nullptr;
};

// Points the library's data folder where --appdata says, makes the host the
// command line describes and loads the library on it. False when one of
// those fails, with the message on standard error.
bool openSession(const CommandLine& line, const char* argv0, Session& session);

// Arms --fail-allocation, --fail-io and --trace-io, which count from the
// script's first statement on, as `interpreter` runs it. False with a message
// when the library handed the host no fault switch.
bool armFailureSwitches(const CommandLine& line, Session& session, const lingo::Interpreter& interpreter,
                        std::string& message);

// Sets what the language options say on the interpreter: --echo, --charset
// and --seed. False with a message when one of them is unusable.
bool applyLanguageOptions(const CommandLine& line, lingo::Interpreter& interpreter, std::string& message);

// The loaded library's methods, as the interpreter calls them.
class XtraMethods : public lingo::ScriptMethods {
public:
    explicit XtraMethods(LoadedXtra& xtra) : xtra_(xtra) {}
    const MethodInfo* find(const std::string& name) const override { return xtra_.find(name); }
    HostStatus call(const MethodInfo& method, ScriptValue* arguments, int32_t count, ScriptValue& result) override {
        return xtra_.call(method, arguments, count, result);
    }
    std::vector<std::string> names() const override;

private:
    LoadedXtra& xtra_;
};

}  // namespace tarvex::standalone
