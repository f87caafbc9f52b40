// `tarvex inspect FILE [--key KEY]`: a list file's records as an indented tree.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace tarvex::standalone {

// Prints the records of the list file at `path` to `out`, one line each, and
// a clear line where a record is bad, reading the file as it goes: no more of
// it is held than its largest text. Returns the program's exit status: 0 when
// every record was good, 1 otherwise; messages for a file that cannot be
// opened or read go to `errors` (a read that fails part way leaves the lines
// printed before it, and no summary).
int inspectListFile(const std::string& path, const std::string& key, std::ostream& out, std::ostream& errors);

// The same for the list file read from `in`, named `name` in messages.
int inspectListStream(std::istream& in, const std::string& name, const std::string& key, std::ostream& out,
                      std::ostream& errors);

// The same for a list file's bytes in memory.
int inspectListBytes(std::string_view bytes, const std::string& key, std::ostream& out);

}  // namespace tarvex::standalone
