// `tarvex methods`.
#include "commands/commands.h"

#include <iostream>
#include <string>

#include "cli/session.h"
#include "cli/streams.h"

namespace tarvex::standalone {

int methodsCommand(const CommandLine& line, const char* argv0) {
    Session session;
    if (!openSession(line, argv0, session)) return exitUsage;
    const std::string& table = session.xtra->methodTable();
    std::cout.write(table.data(), static_cast<std::streamsize>(table.size()));
    session.xtra->close();
    return standardOutputWritten("tarvex methods") ? exitOk : exitScriptError;
}

}  // namespace tarvex::standalone
