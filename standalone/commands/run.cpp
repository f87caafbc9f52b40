// `tarvex run`: a whole script, as a movie script when it holds handlers only.
#include "commands/commands.h"

#include <iostream>
#include <string>

#include "cli/session.h"
#include "cli/streams.h"
#include "lingo/interpreter.h"
#include "lingo/syntax.h"

namespace tarvex::standalone {

int runCommand(const Options& options, const char* argv0) {
    std::string script;
    std::string reason;
    if (!readWhole(options.target, std::cin, script, reason))
        return fail("cannot read the script " + options.target + ": " + reason);
    Session session;
    if (!openSession(options, argv0, session)) return exitUsage;
    bool ok = false;
    {
        XtraMethods methods(*session.xtra);
        const std::string name = options.target != "-" ? options.target : "stdin";
        lingo::Interpreter interpreter(*session.host, &methods, std::cout, std::cerr, name, options.keepGoing);
        interpreter.setEcho(options.echo);
        std::string message;
        if (!armFailureSwitches(options, session, interpreter, message)) return fail(message);
        ok = interpreter.run(lingo::parseScript(script), true);
        std::cout.flush();
    }
    session.xtra->close();
    return ok ? exitOk : exitScriptError;
}

}  // namespace tarvex::standalone
