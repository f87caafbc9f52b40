// `tarvex export`: the list file read with the library's own record walk,
// which keeps the kind of every property name.
#include "commands/commands.h"

#include <iostream>
#include <ostream>

#include "cli/streams.h"
#include "listtools/json_mapping.h"

namespace tarvex::standalone {

int exportListFile(const std::string& path, const std::string& key, std::ostream& out, std::ostream& errors) {
    const std::string shown = path == "-" ? "standard input" : path;
    ExportFailure failure;
    // This value stands when readAll fails below, so unreadable standard input is reported just as
    // a file that cannot be opened.
    ExportOutcome outcome = ExportOutcome::unreadable;
    std::string bytes;
    // A named file is left to writeListFileJson to read; standard input is first gathered whole,
    // since writeListBytesJson works on bytes in memory.
    if (path != "-")
        outcome = writeListFileJson(path, key, out, failure);
    else if (readAll(path, std::cin, bytes))
        outcome = writeListBytesJson(bytes, key, out, failure);
    if (outcome == ExportOutcome::unreadable) {
        // The code is fixed here, as this outcome may come from readAll, which fills in no
        // failure; the next branch prints the code that the reader stored.
        errors << "tarvex export: cannot open " << shown << " (tvReadList code 2)\n";
        return 1;
    }
    if (outcome == ExportOutcome::notAList) {
        errors << "tarvex export: " << shown << " does not read as a list: " << failure.reason << ", at byte "
               << failure.offset << " (tvReadList code " << failure.code << ")\n";
        return 1;
    }
    if (outcome == ExportOutcome::unwritable) {
        errors << "tarvex export: cannot write standard output\n";
        return 1;
    }
    return 0;
}

// argv0 goes unused because export opens no session and so loads no library.
int exportCommand(const CommandLine& line, const char*) {
    return exportListFile(line.operand(0), line.value("--key"), std::cout, std::cerr);
}

}  // namespace tarvex::standalone
