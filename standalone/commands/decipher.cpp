// `tarvex decipher`: an enciphered text file read by the library's
// tvReadFile. The key goes to the library and nowhere else.
#include "commands/commands.h"

#include <iostream>
#include <ostream>
#include <vector>

#include "cli/file_codes.h"
#include "cli/private_folder.h"
#include "cli/session.h"
#include "cli/shell_paths.h"
#include "cli/streams.h"
#include "loader/method_calls.h"

namespace tarvex::standalone {

int decipherFile(LoadedXtra& xtra, StandaloneHost& host, const std::string& path, const std::string& key,
                 std::ostream& out, std::ostream& errors, const std::string& shown) {
    std::string name;
    std::string message;
    if (!libraryName(path, name, message)) {
        errors << "tarvex decipher: " << message << '\n';
        return 1;
    }
    std::vector<ScriptValue> arguments = {host.makeString(name), host.makeString(key)};
    ScriptValue text{};
    int32_t result = 0;
    bool called = callMethod(xtra, host, "tvReadFile", arguments, text, message);
    for (ScriptValue& argument : arguments) host.release(argument);
    if (called) {
        std::vector<ScriptValue> none;
        called = callForInteger(xtra, host, "tvFileResult", none, result, message);
    }
    // The text goes out from where it lies, not copied first.
    int status = 0;
    if (!called) {
        errors << "tarvex decipher: " << message << '\n';
        status = 1;
    } else if (result != 0) {
        errors << "tarvex decipher: cannot read " << (shown.empty() ? path : shown) << ": " << codeText(result)
               << " (tvReadFile code " << result << ")\n";
        status = 1;
    } else if (!writeOutput(out, host.textView(text), "tarvex decipher", errors)) {
        status = 1;
    }
    host.release(text);
    return status;
}

// A FILE of "-" is standard input, held in a private file for tvReadFile.
int decipherCommand(const CommandLine& line, const char* argv0) {
    Session session;
    if (!openSession(line, argv0, session)) return exitUsage;
    FileOperand file;
    if (!file.prepare(line.operand(0), FileOperand::Use::read, "tarvex decipher")) return exitScriptError;
    const int status = decipherFile(*session.xtra, *session.host, file.path(), line.value("--key"), std::cout,
                                    std::cerr, file.shown());
    session.xtra->close();
    return status;
}

}  // namespace tarvex::standalone
