// `tarvex` without a command: the interactive mode.
#include "commands/commands.h"

#include <csignal>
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
// the input does, and so does a second Ctrl-C in a row at the prompt (the
// first drops the line and the block being typed). Ctrl-C while a statement
// runs stops it. True unless the last statement failed.
bool readStatements(lingo::Interpreter& interpreter, LineReader& reader, bool terminal) {
    volatile std::sig_atomic_t* interrupted = environment::interruptFlag();
    std::string pending;
    int pendingFirstLine = 1;
    int lineNumber = 0;
    std::string line;
    bool interruptedBefore = false;
    for (;;) {
        *interrupted = 0;
        if (!reader.read(pending.empty() ? "tarvex> " : "...> ", line)) {
            if (*interrupted == 0) break;
            reader.recover();
            const bool leave = interruptedBefore && pending.empty();
            if (terminal && !leave) std::cout << (pending.empty() ? "\n(Ctrl-C again or Ctrl-D leaves)\n" : "\n");
            std::cout.flush();
            if (leave) return !interpreter.lastFailed();
            interruptedBefore = pending.empty();
            pending.clear();
            continue;
        }
        interruptedBefore = false;
        ++lineNumber;
        if (pending.empty()) pendingFirstLine = lineNumber;
        pending += line;
        pending += '\n';
        const lingo::Program program = lingo::parseScript(pending, pendingFirstLine, interpreter.charset());
        if (program.incomplete) continue;
        reader.remember(pending);
        interpreter.run(program);
        std::cout.flush();
        pending.clear();
        if (interpreter.quitRequested()) break;
    }
    if (!pending.empty()) interpreter.run(lingo::parseScript(pending, pendingFirstLine, interpreter.charset()));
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
        environment::catchInterrupts();
        interpreter.setInterruptFlag(environment::interruptFlag());
        std::string message;
        if (!applyLanguageOptions(line, interpreter, message)) return fail(message);
        if (!armFailureSwitches(line, session, interpreter, message)) return fail(message);
        const bool terminal = environment::standardInputIsTerminal();
        LineReader reader(terminal, historyFile);
        if (terminal)
            std::cout << "tarvex " << TARVEX_VERSION << ", a Lingo workbench on " << session.xtraPath << "\n"
                      << "Type Lingo statements; put shows a value. Ctrl-C stops a statement; quit or Ctrl-D ends.\n";
        ok = readStatements(interpreter, reader, terminal);
        if (terminal) std::cout << '\n';
        std::cout.flush();
    }
    session.xtra->close();
    if (!standardOutputWritten("tarvex")) return exitScriptError;
    return ok ? exitOk : exitScriptError;
}

}  // namespace tarvex::standalone
