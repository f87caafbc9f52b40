// `tarvex inspect`.
#include "commands/commands.h"

#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "cli/environment.h"
#include "cli/streams.h"
#include "listtools/list_view.h"

namespace tarvex::standalone {

namespace fs = std::filesystem;

// A FILE found nowhere is an error that says where it looked.
int inspectCommand(const CommandLine& line, const char*) {
    const std::string& name = line.operand(0);
    const std::string key = line.value("--key");
    const std::string appData = line.value("--appdata");
    const std::string moviePath = line.value("--movie-path");
    if (name == "-") {
        std::string bytes;
        if (!readAll("-", std::cin, bytes)) return fail("inspect: standard input cannot be read");
        return inspectListBytes(bytes, key, std::cout);
    }
    std::vector<fs::path> places{fs::path(name)};
    const bool bare = name.find_first_of("/\\:") == std::string::npos;
    if (bare) {
        const std::string folder = appData.empty() ? environment::userDataFolder() : appData;
        if (!folder.empty()) places.push_back(fs::path(folder) / name);
    } else if (name.rfind("@/", 0) == 0 || name.rfind("@\\", 0) == 0) {
        std::error_code error;
        const fs::path movie = moviePath.empty() ? fs::current_path(error) : fs::path(moviePath);
        places.push_back(movie / name.substr(2));
    }
    std::string looked;
    for (const fs::path& place : places) {
        std::error_code error;
        if (fs::is_regular_file(place, error)) return inspectListFile(place.string(), key, std::cout, std::cerr);
        if (!looked.empty()) looked += ", ";
        looked += place.string();
    }
    return fail("inspect: no file " + name + " (looked at " + looked + ")");
}

}  // namespace tarvex::standalone
