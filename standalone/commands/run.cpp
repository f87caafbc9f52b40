// `tarvex run`: a whole script, as a movie script when it holds handlers only.
#include "commands/commands.h"

#include <iostream>
#include <string>
#include <utility>

#include "cli/session.h"
#include "cli/streams.h"
#include "lingo/interpreter.h"
#include "lingo/syntax.h"

namespace tarvex::standalone {

int runCommand(const CommandLine& line, const char* argv0) {
    std::string script;
    std::string reason;
    const std::string& target = line.operand(0);
    if (!readWhole(target, std::cin, script, reason)) return fail("cannot read the script " + target + ": " + reason);
    Session session;
    if (!openSession(line, argv0, session)) return exitUsage;
    bool ok = false;
    {
        XtraMethods methods(*session.xtra);
        const std::string name = target != "-" ? target : "stdin";
        lingo::Interpreter interpreter(*session.host, &methods, std::cout, std::cerr, name, line.given("--keep-going"));
        std::string message;
        if (!applyLanguageOptions(line, interpreter, message)) return fail(message);
        if (!armFailureSwitches(line, session, interpreter, message)) return fail(message);
        ok = interpreter.run(lingo::parseScript(std::move(script), 1, interpreter.charset()), true);
        std::cout.flush();
    }
    session.xtra->close();
    if (!standardOutputWritten("tarvex run")) return exitScriptError;
    return ok ? exitOk : exitScriptError;
}

}  // namespace tarvex::standalone
