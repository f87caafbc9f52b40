// `tarvex export` and `tarvex import`. Export reads the file with the
// library's own record walk, which keeps the kind of every property name;
// import checks the whole JSON before the library's tvWriteList is asked to
// write anything.
#include "json_export.h"

#include <cstdio>
#include <iostream>
#include <ostream>
#include <vector>

#include "data_commands.h"
#include "listtools/json_mapping.h"
#include "loader/method_calls.h"
#include "shell_paths.h"

namespace tarvex::standalone {

// The whole JSON text is built in memory before any of it is written, so a list that fails to read
// leaves `out` empty.
int exportListFile(const std::string& path, const std::string& key, std::ostream& out, std::ostream& errors) {
    std::string bytes;
    // "-" is refused here, before readAll could turn to standard input as importListFile lets it;
    // an export needs a named file.
    if (path == "-" || !readAll(path, std::cin, bytes)) {
        errors << "tarvex export: cannot open " << path << " (tvReadList code 2)\n";
        return 1;
    }
    std::string json;
    ExportFailure failure;
    if (!listBytesToJson(bytes, key, json, failure)) {
        errors << "tarvex export: " << path << " does not read as a list: " << failure.reason << ", at byte "
               << failure.offset << " (tvReadList code " << failure.code << ")\n";
        return 1;
    }
    // A failed write of finished JSON also ends in 1, with writeOutput given the command's name
    // and `errors` for its message.
    return writeOutput(out, json, "tarvex export", errors) ? 0 : 1;
}

int importListFile(LoadedXtra& xtra, StandaloneHost& host, const std::string& jsonPath, const std::string& listPath,
                   const std::string& key, std::istream& in, std::ostream& errors) {
    const std::string shownJson = jsonPath == "-" ? "standard input" : jsonPath;
    std::string text;
    if (!readAll(jsonPath, in, text)) {
        errors << "tarvex import: cannot read " << shownJson << '\n';
        return 1;
    }
    std::string name;
    std::string message;
    // The target's name is settled before the JSON is parsed, so a bad list path is reported first
    // and the library is not called.
    if (!libraryName(listPath, name, message)) {
        errors << "tarvex import: " << message << '\n';
        return 1;
    }
    ScriptValue value{};
    JsonError error;
    if (!jsonToValue(host, text, value, error)) {
        errors << "tarvex import: " << shownJson << ':' << error.line << ':' << error.column << ": " << error.reason
               << '\n';
        return 1;
    }
    // The order is the one tvWriteList is called with: name, value, then key. An empty key is left
    // out, not passed as an empty string.
    std::vector<ScriptValue> arguments = {host.makeString(name), value};
    if (!key.empty()) arguments.push_back(host.makeString(key));
    int32_t code = 0;
    // There are two failures to tell apart: the call itself not completing, described by
    // `message`, and a completed call that returns a nonzero code.
    if (!callForInteger(xtra, host, "tvWriteList", arguments, code, message)) {
        errors << "tarvex import: " << message << '\n';
        return 1;
    }
    if (code != 0) {
        errors << "tarvex import: cannot write " << listPath << " (tvWriteList code " << code << ")\n";
        return 1;
    }
    return 0;
}

}  // namespace tarvex::standalone
