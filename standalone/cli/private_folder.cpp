// Private folders for files that stand in for a standard stream.
#include "cli/private_folder.h"

#include <cstdint>
#include <filesystem>
#include <random>
#include <system_error>

namespace tarvex::standalone {

namespace fs = std::filesystem;

PrivateFolder::~PrivateFolder() {
    if (path_.empty()) return;
    std::error_code error;
    fs::remove_all(path_, error);
}

bool PrivateFolder::make(std::string& reason) {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) {
        reason = "there is no folder for temporary files: " + error.message();
        return false;
    }
    std::random_device random;
    // A name no one can guess, made new: an existing folder or link of that
    // name is never taken.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const uint64_t number = (uint64_t{random()} << 32) ^ random();
        const fs::path folder = base / ("tarvex-" + std::to_string(number));
        if (!fs::create_directory(folder, error)) {
            if (error) break;
            continue;
        }
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
        if (error) {
            std::error_code ignored;
            fs::remove(folder, ignored);
            break;
        }
        path_ = folder.string();
        return true;
    }
    reason = "no folder for temporary files could be made in " + base.string() +
             (error ? ": " + error.message() : std::string());
    return false;
}

std::string PrivateFolder::file(const std::string& name) const { return (fs::path(path_) / name).string(); }

}  // namespace tarvex::standalone
