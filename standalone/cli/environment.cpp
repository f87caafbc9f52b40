// The program's environment on POSIX systems and on Win32.
#include "cli/environment.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/data_folder.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tarvex::standalone::environment {

namespace fs = std::filesystem;

void useBinaryStreams() {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
}

std::string defaultXtraPath(const char* argv0) {
#if defined(_WIN32)
    char self[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    const fs::path program = (length > 0 && length < MAX_PATH) ? fs::path(self) : fs::path(argv0 ? argv0 : "");
    return (program.parent_path() / "Tarvex.x32").string();
#else
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) program = fs::path(argv0 ? argv0 : "");
    const fs::path beside = program.parent_path() / "libtarvex.so";
    // Installed, the library is not beside the program: the bare name is
    // looked for along the program's run path (PREFIX/lib/tarvex).
    return fs::exists(beside, error) ? beside.string() : std::string("libtarvex.so");
#endif
}

void ignoreFileSizeSignal() {
#if !defined(_WIN32)
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool setAppDataFolder(const std::string& folder, std::string& message) {
#if defined(_WIN32)
    (void)folder;
    message =
        "--appdata is not available in the Windows build: the library asks the Windows shell for the "
        "application-data folder; name files \"@/NAME\" and use --movie-path instead";
    return false;
#else
    std::error_code error;
    // A folder that is not there yet is made by the library on the first
    // write, as for a new user; only something else of that name is refused.
    if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
        message = "--appdata: " + folder + " is not a folder";
        return false;
    }
    const std::string absolute = fs::absolute(folder, error).string();
    if (setenv("XDG_DATA_HOME", absolute.c_str(), 1) != 0) {
        message = "--appdata: cannot set XDG_DATA_HOME";
        return false;
    }
    return true;
#endif
}

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int) {
    interrupted = 1;
#if defined(_WIN32)
    // The C runtime resets the handler for each signal it delivers.
    std::signal(SIGINT, onInterrupt);
#endif
}

}  // namespace

void catchInterrupts() {
#if defined(_WIN32)
    std::signal(SIGINT, onInterrupt);
#else
    // Without SA_RESTART, so that a read waiting for a line returns.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
#endif
}

volatile std::sig_atomic_t* interruptFlag() { return &interrupted; }

bool standardInputIsTerminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

std::string userDataFolder() {
#if defined(_WIN32)
    // No line editor keeps a history there.
    return {};
#else
    char folder[4096] = {};
    return posixDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), folder, sizeof folder) ? folder : "";
#endif
}

std::string historyPath() {
    const std::string folder = userDataFolder();
    if (folder.empty()) return {};
    return (fs::path(folder) / "tarvex" / "history").string();
}

}  // namespace tarvex::standalone::environment
