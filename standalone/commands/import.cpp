// `tarvex import`: the whole JSON is checked before the library's
// tvWriteList is asked to write anything.
#include "commands/commands.h"

#include <iostream>
#include <ostream>
#include <vector>

#include "cli/private_folder.h"
#include "cli/session.h"
#include "cli/shell_paths.h"
#include "cli/streams.h"
#include "listtools/json_mapping.h"
#include "loader/method_calls.h"

namespace tarvex::standalone {

int importListFile(LoadedXtra& xtra, StandaloneHost& host, const std::string& jsonPath, const std::string& listPath,
                   const std::string& key, std::istream& in, std::ostream& errors, const std::string& shown) {
    const std::string shownJson = jsonPath == "-" ? "standard input" : jsonPath;
    std::string text;
    // Reading the JSON, forming the name and checking the value all come before tvWriteList, so a
    // failure in one of them leaves the list file as it was.
    if (!readAll(jsonPath, in, text)) {
        errors << "tarvex import: cannot read " << shownJson << '\n';
        return 1;
    }
    std::string name;
    std::string message;
    if (!libraryName(listPath, name, message)) {
        errors << "tarvex import: " << message << '\n';
        return 1;
    }
    ScriptValue value{};
    JsonError error;
    if (!jsonToValue(host, text, value, error)) {
        // Printed as NAME:LINE:COLUMN, for instance "standard input:3:7: " and the reason, the
        // form many editors can jump to.
        errors << "tarvex import: " << shownJson << ':' << error.line << ':' << error.column << ": " << error.reason
               << '\n';
        return 1;
    }
    std::vector<ScriptValue> arguments = {host.makeString(name), value};
    // An empty key is not passed at all: tvWriteList then gets two arguments, not a third that is
    // an empty text.
    if (!key.empty()) arguments.push_back(host.makeString(key));
    int32_t code = 0;
    // False means that the call itself did not go through, and message says why; a call that went
    // through but could not write gives a nonzero code, handled below.
    if (!callForInteger(xtra, host, "tvWriteList", arguments, code, message)) {
        errors << "tarvex import: " << message << '\n';
        return 1;
    }
    if (code != 0) {
        errors << "tarvex import: cannot write " << (shown.empty() ? listPath : shown) << " (tvWriteList code " << code
               << ")\n";
        return 1;
    }
    return 0;
}

// A LISTFILE of "-" is standard output: tvWriteList writes a private file,
// which is then copied there.
int importCommand(const CommandLine& line, const char* argv0) {
    Session session;
    if (!openSession(line, argv0, session)) return exitUsage;
    FileOperand listFile;
    // Operand 1 is the list file to write and operand 0 the JSON to read; only the list file needs
    // preparing, as readAll handles a JSON name of "-" itself.
    if (!listFile.prepare(line.operand(1), FileOperand::Use::written, "tarvex import")) return exitScriptError;
    const int status = importListFile(*session.xtra, *session.host, line.operand(0), listFile.path(),
                                      line.value("--key"), std::cin, std::cerr, listFile.shown());
    session.xtra->close();
    // finish is reached only after a write that succeeded, so a failed one copies nothing to
    // standard output. When finish fails, the status turns from exitOk into exitScriptError.
    return status == exitOk && !listFile.finish("tarvex import") ? exitScriptError : status;
}

}  // namespace tarvex::standalone
