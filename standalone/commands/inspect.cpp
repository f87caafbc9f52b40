// `tarvex inspect`. A FILE that is no file as the shell names it is read
// through the library, as a script's tvGetFile and tvReadBin would read it,
// so that the library alone says where a script's name leads.
#include "commands/commands.h"

#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "cli/session.h"
#include "cli/streams.h"
#include "listtools/list_view.h"
#include "loader/method_calls.h"

namespace tarvex::standalone {

namespace {

// The bytes tvReadBin reads at a time.
constexpr int32_t chunkBytes = 1 << 20;

// The bytes of the file that `name` leads a script to, read through the
// library: false with the code tvGetFile or tvReadBin stored, or with the
// message of a call that did not go through (code 0).
bool readAsScript(Session& session, const std::string& name, std::string& bytes, int32_t& code, std::string& message) {
    LoadedXtra& xtra = *session.xtra;
    StandaloneHost& host = *session.host;
    code = 0;
    std::vector<ScriptValue> none;
    std::vector<ScriptValue> open = {host.makeString(name), host.makeString("r")};
    int32_t file = 0;
    if (!callForInteger(xtra, host, "tvGetFile", open, file, message)) return false;
    if (file <= 0) {
        callForInteger(xtra, host, "tvFileResult", none, code, message);
        return false;
    }
    bool called = true;
    for (int32_t count = chunkBytes; called && count == chunkBytes;) {
        std::vector<ScriptValue> read = {host.makeInteger(file), host.makeInteger(chunkBytes)};
        ScriptValue list{};
        called = callMethod(xtra, host, "tvReadBin", read, list, message);
        for (ScriptValue& argument : read) host.release(argument);
        if (!called) break;
        count = host.countOf(list);
        for (int32_t i = 1; i <= count; ++i) bytes += static_cast<char>(host.integerOf(host.itemAt(list, i)));
        host.release(list);
    }
    if (called) called = callForInteger(xtra, host, "tvFileResult", none, code, message);
    std::vector<ScriptValue> close = {host.makeInteger(file)};
    ScriptValue closed{};
    if (callMethod(xtra, host, "tvCloseFile", close, closed, message)) host.release(closed);
    host.release(close[0]);
    return called && code == 0;
}

// The status of a tree that was printed, or 1 when standard output took
// not all of it.
int printed(int status) { return standardOutputWritten("tarvex inspect") ? status : exitScriptError; }

}  // namespace

int inspectCommand(const CommandLine& line, const char* argv0) {
    const std::string& name = line.operand(0);
    const std::string key = line.value("--key");
    std::string bytes;
    if (name == "-") {
        if (!readAll("-", std::cin, bytes)) return fail("inspect: standard input cannot be read");
        return printed(inspectListBytes(bytes, key, std::cout));
    }
    std::error_code error;
    if (std::filesystem::is_regular_file(name, error)) return printed(inspectListFile(name, key, std::cout, std::cerr));
    Session session;
    if (!openSession(line, argv0, session)) return exitUsage;
    int32_t code = 0;
    std::string message;
    const bool read = readAsScript(session, name, bytes, code, message);
    session.xtra->close();
    if (read) return printed(inspectListBytes(bytes, key, std::cout));
    if (code == 2)
        return fail("inspect: no file " + name + ", neither as the shell names it nor where a script's " + name +
                    " leads (tvGetFile code 2)");
    std::cerr << "tarvex inspect: cannot read " << name << " where a script's " << name
              << " leads: " << (message.empty() ? "code " + std::to_string(code) : message) << '\n';
    return exitScriptError;
}

}  // namespace tarvex::standalone
