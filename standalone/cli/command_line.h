// The command line, read with the command table: the command named, its
// operands and the options given; and the exit statuses of the program.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_table.h"

namespace tarvex::standalone {

constexpr int exitOk = 0;
constexpr int exitScriptError = 1;
constexpr int exitUsage = 2;

const CommandRow& commandRow(Command command);
// The command of that name; null when there is none.
const CommandRow* findCommand(std::string_view name);

struct CommandLine {
    enum class Action { run, help, version };
    Action action = Action::run;
    Command command = Command::interactive;
    std::vector<std::string> operands;
    std::array<std::optional<std::string>, optionCount> options;

    bool given(OptionName name) const { return options[name.index].has_value(); }
    // The value given, else the option's default (empty when it has none).
    std::string value(OptionName name) const;
    // The operand at `index`; empty when there is none.
    const std::string& operand(size_t index) const;
};

// Reads the arguments that follow the program's name. Options may stand
// anywhere, as --name VALUE or --name=VALUE; "--" ends them; --help and
// --version end the reading. False with a message on a mistake; `line` then
// says as much of the command as was read. No message repeats an argument
// that is neither an option nor the first word, since a key typed without
// --key would be shown.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& message);

// Prints "tarvex: MESSAGE" on standard error, after what standard output
// holds, and gives the status of an unusable command line or library.
int fail(const std::string& message);

}  // namespace tarvex::standalone
