// `tarvex inspect FILE [--key KEY]`: a list file's records as an indented tree.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace tarvex::standalone {

// Prints the records of the list file at `path` to `out`, one line each, and
// a clear line where a record is bad. Returns the program's exit status: 0
// when every record was good, 1 otherwise; messages for a file that cannot be
// read go to `errors`.
int inspectListFile(const std::string& path, const std::string& key, std::ostream& out, std::ostream& errors);

// The same for a list file's bytes in memory.
int inspectListBytes(std::string_view bytes, const std::string& key, std::ostream& out);

}  // namespace tarvex::standalone
