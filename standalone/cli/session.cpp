// Setting up the host and the library for the script commands.
#include "cli/session.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <system_error>

#include "cli/environment.h"

namespace tarvex::standalone {

namespace {

namespace fs = std::filesystem;

// Without --movie-path a script stands where a movie would: "@" answers the
// script's own folder, or the current folder for standard input.
std::string defaultMoviePath(const CommandLine& line) {
    std::error_code error;
    const std::string& target = line.operand(0);
    // An empty `script` stands for "no script file": another command than run, or run with "-".
    const fs::path script = line.command == Command::run && target != "-" ? fs::path(target) : fs::path();
    const fs::path folder = fs::absolute(script.empty() ? fs::current_path(error) : script, error);
    if (error) return std::string();
    // With the current folder /home/u, "run scripts/a.ls" becomes /home/u/scripts/a.ls and answers
    // /home/u/scripts; without a script file the current folder is itself the answer, so its
    // parent must not be taken.
    return (script.empty() ? folder : folder.parent_path()).string();
}

// The operations by their bit in the fault seam's mask, as --fail-io names them.
const char* operationName(uint32_t operation) {
    static const char* const names[] = {"open",         "read", "write",           "reserve",
                                        "pointer move", "cut",  "folder creation", "replace",
                                        "permissions",  "flush"};
    // The mask holds one bit for each operation: 8 is 1 << 3 and gives "reserve". A value with no
    // bit, several bits or a bit past the table matches nothing and gets the general word below.
    for (uint32_t bit = 0; bit < std::size(names); ++bit)
        if (operation == 1u << bit) return names[bit];
    return "operation";
}

// What --trace-io prints for each OS operation the library counts, on
// standard error after what standard output holds: "[io 3] write, line 5",
// with ": fails (--fail-io 3)" after the one that fails.
void TV_CALL traceOperation(void* context, uint32_t number, uint32_t operation, int32_t fails) {
    // `context` is the Session that armFailureSwitches registers, so that object must stay where
    // it is as long as operations are traced.
    const auto* session = static_cast<const Session*>(context);
    std::cout.flush();
    std::cerr << "[io " << number << "] " << operationName(operation);
    // Without an interpreter, or when its line is not above 0, the line number is left out.
    if (session->traced && session->traced->line() > 0) std::cerr << ", line " << session->traced->line();
    if (fails) std::cerr << ": fails (--fail-io " << number << ")";
    std::cerr << '\n';
    std::cerr.flush();
}

}  // namespace

// Works in a fixed order: the data folder is set in the environment before the library is loaded,
// and the host is made before it too, since the load takes a reference to it. After a failed load
// session.host is set but session.xtra is null, so the session is usable only when this returns
// true.
bool openSession(const CommandLine& line, const char* argv0, Session& session) {
    const std::string appData = line.value("--appdata");
    if (!appData.empty()) {
        std::string message;
        if (!environment::setAppDataFolder(appData, message)) {
            fail(message);
            return false;
        }
    }
    HostSettings settings;
    settings.productName = line.value("--product");
    const std::string moviePath = line.value("--movie-path");
    settings.moviePath = moviePath.empty() ? defaultMoviePath(line) : moviePath;
    session.host = std::make_unique<StandaloneHost>(settings);
    const std::string xtra = line.value("--xtra");
    session.xtraPath = xtra.empty() ? environment::defaultXtraPath(argv0) : xtra;
    std::string error;
    session.xtra = LoadedXtra::load(session.xtraPath, *session.host, error);
    if (!session.xtra) {
        fail(error.empty() ? "cannot load the library " + session.xtraPath : error);
        return false;
    }
    return true;
}

// Needs a session that openSession has opened, as it uses the host and the library unchecked. Call
// it just before the script runs, so that earlier work is not counted.
bool armFailureSwitches(const CommandLine& line, Session& session, const lingo::Interpreter& interpreter,
                        std::string& message) {
    if (line.given("--fail-allocation"))
        session.host->failAllocation(static_cast<uint32_t>(std::stoul(line.value("--fail-allocation"))));
    const bool failIo = line.given("--fail-io");
    const bool traceIo = line.given("--trace-io");
    if (!failIo && !traceIo) return true;
    const uint32_t failAt = failIo ? static_cast<uint32_t>(std::stoul(line.value("--fail-io"))) : 0;
    // A plain pointer that owns nothing: the interpreter has to outlive every traced operation.
    session.traced = &interpreter;
    // The trace is hooked up first, and only when asked for; failIo is called for either switch,
    // with 0 when --trace-io stands alone. If both were given, the message names --fail-io.
    if ((traceIo && !session.xtra->watchIo(&traceOperation, &session)) || !session.xtra->failIo(failAt)) {
        message = std::string(failIo ? "--fail-io" : "--trace-io") + ": the library " + session.xtraPath +
                  " has no fault switch";
        return false;
    }
    return true;
}

bool applyLanguageOptions(const CommandLine& line, lingo::Interpreter& interpreter, std::string& message) {
    interpreter.setEcho(line.given("--echo"));
    lingo::Charset charset = lingo::Charset::utf8;
    if (!lingo::charsetNamed(line.value("--charset"), charset)) {
        message = "--charset takes utf-8, windows-1252 or mac-roman, not " + line.value("--charset");
        return false;
    }
    interpreter.setCharset(charset);
    if (line.given("--seed")) {
        const std::string seed = line.value("--seed");
        // Nineteen digits at most keep stoull from overflowing: 9999999999999999999 is still below
        // 2 to the power of 64, while some numbers of twenty digits are not. The digit test also
        // turns away "-1", which stoull would wrap to a huge value.
        if (seed.empty() || seed.size() > 19 || seed.find_first_not_of("0123456789") != std::string::npos) {
            message = "--seed needs a whole number, not " + seed;
            return false;
        }
        interpreter.setSeed(std::stoull(seed));
    }
    return true;
}

std::vector<std::string> XtraMethods::names() const {
    std::vector<std::string> out;
    for (const auto& method : xtra_.methods()) out.push_back(method.name);
    return out;
}

}  // namespace tarvex::standalone
