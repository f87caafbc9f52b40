// The commands of `tarvex`, one file each: run, the interactive mode,
// methods, inspect, export, import, decipher and encipher. Each gives the
// program's exit status: 0 done; 1 a script error, or a file or input refused
// (the reason on standard error); 2 an unusable command line or library.
#pragma once

#include <iosfwd>
#include <string>

#include "cli/command_line.h"
#include "loader/loader.h"
#include "services/host_services.h"

namespace tarvex::standalone {

// `tarvex run SCRIPT`: the script through the library at --xtra.
int runCommand(const Options& options, const char* argv0);

// `tarvex` without a command: statements from standard input, line by line.
int interactiveCommand(const Options& options, const char* argv0);

// `tarvex methods`: the method table text the library registered, unchanged.
int methodsCommand(const Options& options, const char* argv0);

// `tarvex --version`: the program's version, and the version that the
// library it loads (--xtra, or its own) carries.
int versionCommand(const Options& options, const char* argv0);

// `tarvex inspect FILE`: standard input, a file as named, or a name resolved
// as a script's would be, shown as a tree of records.
int inspectCommand(const Options& options);

// `tarvex export LISTFILE [--key KEY]`: a list file's value as JSON.
// Prints the JSON of the list file at `path` to `out`: 0. When the file does
// not read as a list, nothing on `out`, the reason and the code tvReadList
// gives on `errors`: 1.
int exportListFile(const std::string& path, const std::string& key, std::ostream& out, std::ostream& errors);

// `tarvex import JSONFILE LISTFILE [--key KEY]`: JSON written as the list
// file tvWriteList writes for it.
// Reads JSON from `jsonPath` ("-": from `in`) and has the library write it
// to `listPath` with tvWriteList: 0. When the JSON is refused (the reason with
// its line and column) or the write fails: the reason on `errors`, 1; the
// list file is touched only by a write that the value was checked for.
int importListFile(LoadedXtra& xtra, StandaloneHost& host, const std::string& jsonPath, const std::string& listPath,
                   const std::string& key, std::istream& in, std::ostream& errors);

// `tarvex decipher FILE --key KEY`.
// Prints exactly the text tvReadFile(FILE, KEY) gives: 0. When the read fails:
// nothing on `out`, the reason and tvReadFile's code on `errors`: 1.
int decipherFile(LoadedXtra& xtra, StandaloneHost& host, const std::string& path, const std::string& key,
                 std::ostream& out, std::ostream& errors);

// `tarvex encipher FILE --key KEY`.
// Writes all of `in` to FILE as tvWriteFile(FILE, text, KEY) does: 0. A zero
// byte in the input, which would end the text there, refuses the input and
// leaves the file untouched; a failed write gives its code. Both: 1.
int encipherFile(LoadedXtra& xtra, StandaloneHost& host, const std::string& path, const std::string& key,
                 std::istream& in, std::ostream& errors);

}  // namespace tarvex::standalone
