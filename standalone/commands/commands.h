// The commands of `tarvex`, one file each: run, the interactive mode,
// methods, inspect, export, import, decipher and encipher. Each takes the
// command line as read and gives the program's exit status (the command
// table says what each status means).
#pragma once

#include <iosfwd>
#include <string>

#include "cli/command_line.h"
#include "loader/loader.h"
#include "services/host_services.h"

namespace tarvex::standalone {

int runCommand(const CommandLine& line, const char* argv0);
int interactiveCommand(const CommandLine& line, const char* argv0);
int methodsCommand(const CommandLine& line, const char* argv0);
// --version: the program's version, and the version that the library it
// loads (--xtra, or its own) carries.
int versionCommand(const CommandLine& line, const char* argv0);
int inspectCommand(const CommandLine& line, const char* argv0);
int exportCommand(const CommandLine& line, const char* argv0);
int importCommand(const CommandLine& line, const char* argv0);
int decipherCommand(const CommandLine& line, const char* argv0);
int encipherCommand(const CommandLine& line, const char* argv0);

// What the data commands do once the library is loaded, on files the caller
// names. `shown` is how a file is named in messages (empty: by its path).

// Prints the JSON of the list file at `path` ("-": standard input) to `out`:
// 0. When the file does not read as a list, nothing on `out`, the reason and
// the code tvReadList gives on `errors`: 1.
int exportListFile(const std::string& path, const std::string& key, std::ostream& out, std::ostream& errors);

// Reads JSON from `jsonPath` ("-": from `in`) and has the library write it
// to `listPath` with tvWriteList: 0. When the JSON is refused (the reason with
// its line and column) or the write fails: the reason on `errors`, 1; the
// list file is touched only by a write that the value was checked for.
int importListFile(LoadedXtra& xtra, StandaloneHost& host, const std::string& jsonPath, const std::string& listPath,
                   const std::string& key, std::istream& in, std::ostream& errors, const std::string& shown = {});

// Prints exactly the text tvReadFile(FILE, KEY) gives: 0. When the read fails:
// nothing on `out`, the reason and tvReadFile's code on `errors`: 1.
int decipherFile(LoadedXtra& xtra, StandaloneHost& host, const std::string& path, const std::string& key,
                 std::ostream& out, std::ostream& errors, const std::string& shown = {});

// Writes all of `in` to FILE as tvWriteFile(FILE, text, KEY) does: 0. A zero
// byte in the input, which would end the text there, refuses the input and
// leaves the file untouched; a failed write gives its code. Both: 1.
int encipherFile(LoadedXtra& xtra, StandaloneHost& host, const std::string& path, const std::string& key,
                 std::istream& in, std::ostream& errors, const std::string& shown = {});

}  // namespace tarvex::standalone
