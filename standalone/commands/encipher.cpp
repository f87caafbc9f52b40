// `tarvex encipher`: standard input written by the library's tvWriteFile.
// The key goes to the library and nowhere else.
#include "commands/commands.h"

#include <cstring>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/file_codes.h"
#include "cli/private_folder.h"
#include "cli/session.h"
#include "cli/shell_paths.h"
#include "loader/method_calls.h"
#include "memory/system_blocks.h"

namespace tarvex::standalone {

namespace {

// Blocks of the size the host takes straight from the system: from the
// first block on the text lies in a block of its own that grows in place.
constexpr size_t blockBytes = systemBytes;

// Standard input as a host text, a block at a time onto the text's own end,
// which the host grows in place: the bytes are copied once, not into a
// string first and into the text after. False, with the message, when it
// cannot be read, holds a zero byte or does not fit in memory.
bool readText(std::istream& in, StandaloneHost& host, ScriptValue& text, std::string& message) {
    text = host.makeString("");
    const std::unique_ptr<char[]> buffer(new char[blockBytes]);
    size_t offset = 0;
    while (in.read(buffer.get(), static_cast<std::streamsize>(blockBytes)), in.gcount() > 0) {
        const size_t got = static_cast<size_t>(in.gcount());
        if (const void* zero = std::memchr(buffer.get(), 0, got)) {
            message = "standard input holds a zero byte at offset " +
                      std::to_string(offset + static_cast<size_t>(static_cast<const char*>(zero) - buffer.get())) +
                      "; a text ends at its first zero byte, so it cannot be enciphered whole";
            return false;
        }
        if (!host.appendInPlace(text, std::string_view(buffer.get(), got))) {
            message = "standard input does not fit in memory";
            return false;
        }
        offset += got;
    }
    if (!in.bad()) return true;
    message = "cannot read standard input";
    return false;
}

}  // namespace

int encipherFile(LoadedXtra& xtra, StandaloneHost& host, const std::string& path, const std::string& key,
                 std::istream& in, std::ostream& errors, const std::string& shown) {
    std::string name;
    std::string message;
    if (!libraryName(path, name, message)) {
        errors << "tarvex encipher: " << message << '\n';
        return 1;
    }
    ScriptValue text{};
    const bool read = readText(in, host, text, message);
    if (!read) {
        host.release(text);
        errors << "tarvex encipher: " << message << '\n';
        return 1;
    }
    std::vector<ScriptValue> arguments = {host.makeString(name), text, host.makeString(key)};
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
