// `tarvex encipher`: standard input written by the library's tvWriteFile.
// The key goes to the library and nowhere else.
#include "commands/commands.h"

#include <ostream>
#include <vector>

#include "cli/file_codes.h"
#include "cli/shell_paths.h"
#include "cli/streams.h"
#include "loader/method_calls.h"

namespace tarvex::standalone {

int encipherFile(LoadedXtra& xtra, StandaloneHost& host, const std::string& path, const std::string& key,
                 std::istream& in, std::ostream& errors) {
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
        errors << "tarvex encipher: cannot write " << path << ": " << codeText(result) << " (tvWriteFile code "
               << result << ")\n";
        return 1;
    }
    return 0;
}

}  // namespace tarvex::standalone
