// `tarvex export LISTFILE [--key KEY]` and `tarvex import JSONFILE LISTFILE
// [--key KEY]`: a list file's value as JSON, and JSON written as the list
// file the library's tvWriteList writes for it.
#pragma once

#include <iosfwd>
#include <string>

#include "loader/loader.h"
#include "services/host_services.h"

namespace tarvex::standalone {

// Prints the JSON of the list file at `path` to `out`: 0. When the file does
// not read as a list, nothing on `out`, the reason and the code tvReadList
// gives on `errors`: 1.
int exportListFile(const std::string& path, const std::string& key, std::ostream& out, std::ostream& errors);

// Reads JSON from `jsonPath` ("-": from `in`) and has the library write it
// to `listPath` with tvWriteList: 0. When the JSON is refused (the reason with
// its line and column) or the write fails: the reason on `errors`, 1; the
// list file is touched only by a write that the value was checked for.
int importListFile(LoadedXtra& xtra, StandaloneHost& host, const std::string& jsonPath, const std::string& listPath,
                   const std::string& key, std::istream& in, std::ostream& errors);

}  // namespace tarvex::standalone
