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
std::string defaultMoviePath(const Options& options) {
    std::error_code error;
    const fs::path script = options.command == "run" && options.target != "-" ? fs::path(options.target) : fs::path();
    const fs::path folder = fs::absolute(script.empty() ? fs::current_path(error) : script, error);
    if (error) return std::string();
    return (script.empty() ? folder : folder.parent_path()).string();
}

// The operations by their bit in the fault seam's mask, as --fail-io names them.
const char* operationName(uint32_t operation) {
    static const char* const names[] = {"open",         "read", "write",           "reserve",
                                        "pointer move", "cut",  "folder creation", "replace"};
    for (uint32_t bit = 0; bit < std::size(names); ++bit)
        if (operation == 1u << bit) return names[bit];
    return "operation";
}

// What --trace-io prints for each OS operation the library counts, on
// standard error after what standard output holds: "[io 3] write, line 5",
// with ": fails (--fail-io 3)" after the one that fails.
void TV_CALL traceOperation(void* context, uint32_t number, uint32_t operation, int32_t fails) {
    const auto* session = static_cast<const Session*>(context);
    std::cout.flush();
    std::cerr << "[io " << number << "] " << operationName(operation);
    if (session->traced && session->traced->line() > 0) std::cerr << ", line " << session->traced->line();
    if (fails) std::cerr << ": fails (--fail-io " << number << ")";
    std::cerr << '\n';
    std::cerr.flush();
}

}  // namespace

bool openSession(const Options& options, const char* argv0, Session& session) {
    if (!options.appData.empty()) {
        std::string message;
        if (!environment::setAppDataFolder(options.appData, message)) {
            fail(message);
            return false;
        }
    }
    HostSettings settings;
    settings.productName = options.product;
    settings.moviePath = options.moviePath.empty() ? defaultMoviePath(options) : options.moviePath;
    session.host = std::make_unique<StandaloneHost>(settings);
    session.xtraPath = options.xtra.empty() ? environment::defaultXtraPath(argv0) : options.xtra;
    std::string error;
    session.xtra = LoadedXtra::load(session.xtraPath, *session.host, error);
    if (!session.xtra) {
        fail(error.empty() ? "cannot load the library " + session.xtraPath : error);
        return false;
    }
    return true;
}

bool armFailureSwitches(const Options& options, Session& session, const lingo::Interpreter& interpreter,
                        std::string& message) {
    if (!options.failAllocation.empty())
        session.host->failAllocation(static_cast<uint32_t>(std::stoul(options.failAllocation)));
    if (options.failIo.empty() && !options.traceIo) return true;
    const uint32_t failAt = options.failIo.empty() ? 0 : static_cast<uint32_t>(std::stoul(options.failIo));
    session.traced = &interpreter;
    if ((options.traceIo && !session.xtra->watchIo(&traceOperation, &session)) || !session.xtra->failIo(failAt)) {
        message = std::string(options.failIo.empty() ? "--trace-io" : "--fail-io") + ": the library " +
                  session.xtraPath + " has no fault switch";
        return false;
    }
    return true;
}

std::vector<std::string> XtraMethods::names() const {
    std::vector<std::string> out;
    for (const auto& method : xtra_.methods()) out.push_back(method.name);
    return out;
}

}  // namespace tarvex::standalone
