// `tarvex decipher` and `tarvex encipher`, through the loaded library.
#include "cipher_commands.h"

#include <ostream>
#include <vector>

#include "data_commands.h"
#include "loader/method_calls.h"
#include "shell_paths.h"

namespace tarvex::standalone {
namespace {

// What tvReadFile's and tvWriteFile's codes say.
const char* codeText(int32_t code) {
    // Both callers test for 0 before they ask, so a success never comes here. They print the
    // number beside the text, so a code outside 1 to 6 still shows in the message though it reads
    // only "failed".
    switch (code) {
        case 1:
            return "no such file";
        case 2:
            return "the file could not be read";
        case 3:
            return "the file could not be opened or created";
        case 4:
            return "a write failed";
        case 5:
            return "a folder on its path could not be created";
        case 6:
            return "out of memory";
        default:
            return "failed";
    }
}

}  // namespace

int decipherFile(LoadedXtra& xtra, StandaloneHost& host, const std::string& path, const std::string& key,
                 std::ostream& out, std::ostream& errors) {
    std::string name;
    std::string message;
    if (!libraryName(path, name, message)) {
        errors << "tarvex decipher: " << message << '\n';
        return 1;
    }
    std::vector<ScriptValue> arguments = {host.makeString(name), host.makeString(key)};
    ScriptValue text{};
    std::string bytes;
    int32_t result = 0;
    bool called = callMethod(xtra, host, "tvReadFile", arguments, text, message);
    // The argument values are given back whether or not the call worked, which is why the outcome
    // is kept in `called` and acted on only below.
    for (ScriptValue& argument : arguments) host.release(argument);
    if (called) {
        // `text` is released only after a call that worked, and only once its bytes are copied
        // out.
        bytes = host.textOf(text);
        host.release(text);
        std::vector<ScriptValue> none;
        // tvReadFile answers with the text, so its code needs this second call, made before
        // anything else is asked of the library.
        called = callForInteger(xtra, host, "tvFileResult", none, result, message);
    }
    // Either call may have failed. `message` is then from the one that did, since the second is
    // skipped after a failure of the first.
    if (!called) {
        errors << "tarvex decipher: " << message << '\n';
        return 1;
    }
    if (result != 0) {
        errors << "tarvex decipher: cannot read " << path << ": " << codeText(result) << " (tvReadFile code " << result
               << ")\n";
        return 1;
    }
    return writeOutput(out, bytes, "tarvex decipher", errors) ? 0 : 1;
}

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
    // An input of "ab", a zero byte and "c" gives offset 2 and ends here, before the library is
    // called.
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        errors << "tarvex encipher: standard input holds a zero byte at offset " << zero
               << "; a text ends at its first zero byte, so it cannot be enciphered whole\n";
        return 1;
    }
    std::vector<ScriptValue> arguments = {host.makeString(name), host.makeString(text), host.makeString(key)};
    int32_t result = 0;
    // tvWriteFile answers with its code, so unlike the read this needs no second call.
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
