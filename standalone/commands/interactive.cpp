// `tarvex` without a command: the interactive mode.
#include "commands/commands.h"

#include <iostream>
#include <string>

#include "cli/environment.h"
#include "cli/line_reader.h"
#include "cli/session.h"
#include "cli/streams.h"
#include "lingo/interpreter.h"
#include "lingo/syntax.h"

namespace tarvex::standalone {

namespace {

// Reads statements line by line; a statement that opens a block runs once
// its block is complete. Errors never end the session; `quit` or the end of
// the input does. True unless the last statement failed.
bool readStatements(lingo::Interpreter& interpreter, LineReader& reader) {
    std::string pending;
    int pendingFirstLine = 1;
    int lineNumber = 0;
    std::string line;
    while (reader.read(pending.empty() ? "tarvex> " : "...> ", line)) {
        ++lineNumber;
        if (pending.empty()) pendingFirstLine = lineNumber;
        pending += line;
        pending += '\n';
        const lingo::Program program = lingo::parseScript(pending, pendingFirstLine);
        if (program.incomplete) continue;
        reader.remember(pending);
        interpreter.run(program);
        std::cout.flush();
        pending.clear();
        if (interpreter.quitRequested()) break;
    }
    if (!pending.empty()) interpreter.run(lingo::parseScript(pending, pendingFirstLine));
    return !interpreter.lastFailed();
}

}  // namespace

int interactiveCommand(const CommandLine& line, const char* argv0) {
    // The history lives in the user's own data folder, wherever --appdata
    // points the library.
    const std::string historyFile = environment::historyPath();
    Session session;
    if (!openSession(line, argv0, session)) return exitUsage;
    bool ok = false;
    {
        XtraMethods methods(*session.xtra);
        lingo::Interpreter interpreter(*session.host, &methods, std::cout, std::cerr, "stdin", true);
        interpreter.setEcho(line.given("--echo"));
        std::string message;
        if (!armFailureSwitches(line, session, interpreter, message)) return fail(message);
        const bool terminal = environment::standardInputIsTerminal();
        LineReader reader(terminal, historyFile);
        if (terminal)
            std::cout << "tarvex " << TARVEX_VERSION << ", a Lingo workbench on " << session.xtraPath << "\n"
                      << "Type Lingo statements; put shows a value. quit or Ctrl-D ends.\n";
        ok = readStatements(interpreter, reader);
        if (terminal) std::cout << '\n';
        std::cout.flush();
    }
    session.xtra->close();
    if (!standardOutputWritten("tarvex")) return exitScriptError;
    return ok ? exitOk : exitScriptError;
}

}  // namespace tarvex::standalone
