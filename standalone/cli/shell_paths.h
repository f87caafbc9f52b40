// A path as the shell gives it, turned into the name that makes the library
// open that same file.
#pragma once

#include <string>

namespace tarvex::standalone {

// The library takes a name without \, / or : as one in the application-data
// folder, expands a leading "@" through the host, and cuts names longer than
// it keeps; an absolute path it uses as it stands. So `shellPath` is made
// absolute against the current folder. False with a message when that cannot
// be done or the result is longer than the library keeps.
bool libraryName(const std::string& shellPath, std::string& name, std::string& message);

// The Windows device a path's last part names (CON, PRN, AUX, NUL, COM0 to
// COM9, LPT0 to LPT9, CONIN$, CONOUT$, in any letter case and whatever
// follows a dot or a colon), which Windows opens in any folder instead of a
// file; empty when it names none.
std::string deviceNamed(const std::string& path);

// Whether this system opens a device for such a name.
#if defined(_WIN32)
constexpr bool devicesByName = true;
#else
constexpr bool devicesByName = false;
#endif

}  // namespace tarvex::standalone
