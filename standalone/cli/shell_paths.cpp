// Shell paths as library names.
#include "cli/shell_paths.h"

#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace tarvex::standalone {
namespace {

// The longest name the library keeps whole.
constexpr size_t libraryNameLimit = 1024;

}  // namespace

// Makes the path absolute by its text alone, so the file need not exist yet. `name` is filled
// before the length is checked, so it may have changed even on false; use it only on true.
bool libraryName(const std::string& shellPath, std::string& name, std::string& message) {
    if (shellPath.empty()) {
        message = "an empty path names no file";
        return false;
    }
#if defined(_WIN32)
    // The narrow API, as the library's own opens use it: no round trip through
    // wide characters that could change a byte of the name.
    char full[libraryNameLimit + 2] = {};
    const DWORD length = GetFullPathNameA(shellPath.c_str(), sizeof full, full, nullptr);
    // On success the length excludes the final null; when the buffer is too small it is the size
    // needed, null included. So a length of 1026 or more means nothing usable was written, and
    // 1025 fits here but is refused by the limit below.
    if (length == 0 || length >= sizeof full) {
        message = length == 0 ? "cannot make " + shellPath + " an absolute path" : shellPath + " is too long";
        return false;
    }
    name.assign(full, length);
#else
    std::error_code error;
    name = std::filesystem::absolute(shellPath, error).string();
    if (error) {
        message = "cannot make " + shellPath + " an absolute path: " + error.message();
        return false;
    }
#endif
    if (name.size() > libraryNameLimit) {
        message = shellPath + " is too long: the library keeps names of at most " + std::to_string(libraryNameLimit) +
                  " characters";
        return false;
    }
    return true;
}

// Reduces the path to its bare last name and returns that in capitals if it is a Windows device
// name, else an empty string: "C:\tmp\nul.txt" gives "nul.txt", then "nul", then "NUL".
std::string deviceNamed(const std::string& path) {
    const size_t last = path.find_last_of("/\\");
    std::string base = path.substr(last == std::string::npos ? 0 : last + 1);
    // A drive without a separator, as in "C:con", would otherwise be cut at its colon and leave
    // just "C".
    if (base.size() >= 2 && base[1] == ':' && last == std::string::npos) base.erase(0, 2);
    base = base.substr(0, base.find_first_of(".:"));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (base == device) return base;
    // Exactly one digit may follow: "com1.log" gives "COM1", but "COM10" has five characters and
    // is an ordinary name.
    if (base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) && base[3] >= '0' &&
        base[3] <= '9')
        return base;
    return {};
}

}  // namespace tarvex::standalone
