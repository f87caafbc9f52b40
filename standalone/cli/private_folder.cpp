// Private folders for files that stand in for a standard stream.
#include "cli/private_folder.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <random>
#include <system_error>

#include "cli/streams.h"

namespace tarvex::standalone {

namespace fs = std::filesystem;

// Gives a command a real file path where the user typed "-". FileOperand::prepare makes the folder
// and, for input, fills the file from standard input; the library then works on path(), and
// finish() copies a written file to standard output. The folder goes with its FileOperand, so
// finish() must be called and path() used while that object lives.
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
            // False without an error means the name is taken by a folder, so another number is
            // drawn; a real error would meet the next name as well and ends the loop, with `error`
            // kept for the message.
            if (error) break;
            continue;
        }
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
        if (error) {
            // A second error object, so that the removal does not overwrite the reason why the
            // permissions failed.
            std::error_code ignored;
            fs::remove(folder, ignored);
            break;
        }
        // Set only once the folder is made and closed to others: the destructor removes whatever
        // path_ names, with all its contents.
        path_ = folder.string();
        return true;
    }
    reason = "no folder for temporary files could be made in " + base.string() +
             (error ? ": " + error.message() : std::string());
    return false;
}

std::string PrivateFolder::file(const std::string& name) const { return (fs::path(path_) / name).string(); }

bool FileOperand::prepare(const std::string& operand, Use use, const char* command) {
    use_ = use;
    stream_ = operand == "-";
    path_ = operand;
    if (!stream_) return true;
    const char* const failure = use == Use::read ? "standard input cannot be held in a file: "
                                                 : "standard output cannot be written through a file: ";
    std::string reason;
    std::string bytes;
    bool ready = folder_.make(reason);
    // Only a name so far; for output nothing is created here, and finish() reads back what the
    // call wrote.
    if (ready) path_ = folder_.file(use == Use::read ? "input" : "output");
    if (ready && use == Use::read) {
        if (!readAll("-", std::cin, bytes)) {
            std::cerr << command << ": standard input cannot be read\n";
            return false;
        }
        ready = writeFile(path_, bytes, reason);
    }
    if (!ready) std::cerr << command << ": " << failure << reason << '\n';
    return ready;
}

std::string FileOperand::shown() const {
    if (!stream_) return {};
    return use_ == Use::read ? "standard input" : "standard output";
}

bool FileOperand::finish(const char* command) {
    // An operand with its own path and a "-" that was read have nothing to copy, so finish() may
    // be called after either.
    if (!stream_ || use_ != Use::written) return true;
    std::string bytes;
    std::string reason;
    if (!readWhole(path_, std::cin, bytes, reason)) {
        std::cerr << command << ": the file for standard output cannot be read back: " << reason << '\n';
        return false;
    }
    return writeOutput(std::cout, bytes, command, std::cerr);
}

}  // namespace tarvex::standalone
