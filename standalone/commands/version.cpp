// `tarvex --version`.
#include "commands/commands.h"

#include <iostream>
#include <string>

#include "cli/environment.h"

namespace tarvex::standalone {

int versionCommand(const CommandLine& line, const char* argv0) {
    std::cout << "tarvex " << TARVEX_VERSION << '\n';
    const std::string xtra = line.value("--xtra");
    const std::string xtraPath = xtra.empty() ? environment::defaultXtraPath(argv0) : xtra;
    std::string version;
    std::string error;
    if (!readLibraryVersion(xtraPath, version, error)) return fail(error);
    std::cout << "library " << (version.empty() ? "(no version)" : version) << '\n';
    return exitOk;
}

}  // namespace tarvex::standalone
