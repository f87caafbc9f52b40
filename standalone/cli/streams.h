// Whole files and standard streams, as the commands read and write them.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace tarvex::standalone {

// Writes `bytes` to `out` and flushes it; false, with "COMMAND: cannot write
// standard output" on `errors`, when that fails.
bool writeOutput(std::ostream& out, std::string_view bytes, const char* command, std::ostream& errors);

// Flushes standard output; false, with "COMMAND: cannot write standard
// output" on standard error, when not all that was printed got there.
bool standardOutputWritten(const char* command);

// The bytes of a file, or of `in` for "-", read a block at a time. False with
// the reason when it cannot be read.
bool readWhole(const std::string& path, std::istream& in, std::string& bytes, std::string& reason);
// The same without the reason.
bool readAll(const std::string& path, std::istream& in, std::string& bytes);

// Writes `bytes` as the new file at `path`; false with the reason.
bool writeFile(const std::string& path, const std::string& bytes, std::string& reason);

}  // namespace tarvex::standalone
