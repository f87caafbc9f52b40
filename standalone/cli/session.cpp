// Setting up the host and the library for the script commands.
#include "cli/session.h"

#include <filesystem>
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

bool armFailureSwitches(const Options& options, Session& session, std::string& message) {
    if (!options.failAllocation.empty())
        session.host->failAllocation(static_cast<uint32_t>(std::stoul(options.failAllocation)));
    if (!options.failIo.empty() && !session.xtra->failIo(static_cast<uint32_t>(std::stoul(options.failIo)))) {
        message = "--fail-io: the library " + session.xtraPath + " has no fault switch";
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
