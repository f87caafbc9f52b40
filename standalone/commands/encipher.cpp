// `tarvex encipher`: standard input written by the library's tvWriteFile.
// The key goes to the library and nowhere else.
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

int encipherFile(LoadedXtra& xtra, StandaloneHost& host, const std::string& path, const std::string& key,
                 std::istream& in, std::ostream& errors, const std::string& shown) {
    std::string name;
    std::string message;
    if (!libraryName(path, name, message)) {
        errors << "tarvex encipher: " << message << '\n';
        return 1;
    }
    std::string text;
    if (!readAll("-", in, text)) {
        errors << "tarvex encipher: cannot read standard input\n";
        return 1;
    }
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        errors << "tarvex encipher: standard input holds a zero byte at offset " << zero
               << "; a text ends at its first zero byte, so it cannot be enciphered whole\n";
        return 1;
    }
    std::vector<ScriptValue> arguments = {host.makeString(name), host.makeString(text), host.makeString(key)};
    int32_t result = 0;
    if (!callForInteger(xtra, host, "tvWriteFile", arguments, result, message)) {
        errors << "tarvex encipher: " << message << '\n';
        return 1;
    }
    if (result != 0) {
        errors << "tarvex encipher: cannot write " << (shown.empty() ? path : shown) << ": " << codeText(result)
               << " (tvWriteFile code " << result << ")\n";
        return 1;
    }
    return 0;
}

// A FILE of "-" is standard output: tvWriteFile writes a private file, which
// is then copied there.
int encipherCommand(const CommandLine& line, const char* argv0) {
    Session session;
    if (!openSession(line, argv0, session)) return exitUsage;
    FileOperand file;
    if (!file.prepare(line.operand(0), FileOperand::Use::written, "tarvex encipher")) return exitScriptError;
    const int status =
        encipherFile(*session.xtra, *session.host, file.path(), line.value("--key"), std::cin, std::cerr, file.shown());
    session.xtra->close();
    return status == exitOk && !file.finish("tarvex encipher") ? exitScriptError : status;
}

}  // namespace tarvex::standalone
