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

}  // namespace tarvex::standalone
