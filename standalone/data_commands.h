// The commands that carry data out of and into the library's files:
// `tarvex export`, `import`, `decipher` and `encipher`. They read their own
// arguments; main hands them the command line when its first word names one.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "loader/loader.h"
#include "services/host_services.h"

namespace tarvex::standalone {

// True for "export", "import", "decipher" and "encipher".
bool isDataCommand(const std::string& word);

// Runs the command in `args` (its name first) and gives the exit status: 0
// done, 1 when the file or the input was refused (the reason on `errors`), 2
// for a mistake on the command line or a library that cannot be loaded.
// `defaultXtraPath` is the library loaded without --xtra.
int runDataCommand(const std::vector<std::string>& args, const std::string& defaultXtraPath, std::istream& in,
                   std::ostream& out, std::ostream& errors);

// Writes `bytes` to `out` and flushes it; false, with "COMMAND: cannot write
// standard output" on `errors`, when that fails.
bool writeOutput(std::ostream& out, const std::string& bytes, const char* command, std::ostream& errors);

// The bytes of a file, or of `in` for "-". False when it cannot be read.
bool readAll(const std::string& path, std::istream& in, std::string& bytes);

}  // namespace tarvex::standalone
