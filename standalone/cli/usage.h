// The usage texts of `tarvex`, made from the command table: `--help` for
// every command, `tarvex COMMAND --help` for one, and the manual page's
// generated part.
#pragma once

#include <string>
#include <string_view>

#include "cli/command_table.h"

namespace tarvex::standalone {

// What `tarvex --help` and `tarvex help` print.
std::string overviewUsage();

// What `tarvex COMMAND --help` and `tarvex help COMMAND` print.
std::string commandUsage(Command command);

// How a command is invoked: "tarvex decipher FILE --key KEY [OPTIONS]".
std::string synopsis(Command command);

// The manual page's sections SYNOPSIS, COMMANDS, OPTIONS and EXIT STATUS,
// in troff, as docs/tarvex.1 holds them between its two marker lines.
std::string manPageSections();

// The marker lines around the generated part of docs/tarvex.1.
inline constexpr std::string_view manPageBegin = ".\\\" The command table's part begins here.\n";
inline constexpr std::string_view manPageEnd = ".\\\" The command table's part ends here.\n";

}  // namespace tarvex::standalone
