// Reading the command line with the command table.
#include "cli/command_line.h"

#include <iostream>

#include "cli/shell_paths.h"
#include "lingo/interpreter.h"

namespace tarvex::standalone {

namespace {

// How a command is named in messages.
std::string commandName(Command command) {
    const CommandRow& row = commandRow(command);
    return row.name.empty() ? std::string("the interactive mode") : std::string(row.name);
}

// The row's position goes out through `index`, which is also the option's slot in
// CommandLine::options. When no row matches, `index` is left at optionCount, one past the last
// slot, so it may be used only with a non-null result.
const OptionRow* findOption(std::string_view name, size_t& index) {
    for (index = 0; index < optionCount; ++index) {
        const OptionRow& row = optionRows[index];
        if (row.name == name || (!row.shortName.empty() && row.shortName == name)) return &row;
    }
    return nullptr;
}

// Slots a row leaves unfilled are Operand::none and do not count: import gives 2, run 1, and help
// 0, since its COMMAND is optional.
size_t requiredOperands(const CommandRow& row) {
    size_t count = 0;
    for (const OperandRow& operand : row.operands)
        if (operand.kind != Operand::none && !operand.optional) ++count;
    return count;
}

size_t mostOperands(const CommandRow& row) {
    size_t count = 0;
    for (const OperandRow& operand : row.operands)
        if (operand.kind != Operand::none) ++count;
    return count;
}

// "a SCRIPT (or - for standard input)", and so on, joined with "and".
std::string operandList(const CommandRow& row, bool withDash) {
    std::string out;
    for (const OperandRow& operand : row.operands) {
        if (operand.kind == Operand::none || operand.optional) continue;
        if (!out.empty()) out += " and ";
        out += "a " + std::string(operand.name);
        if (withDash && operand.kind == Operand::inputFile) out += " (or - for standard input)";
        if (withDash && operand.kind == Operand::outputFile) out += " (or - for standard output)";
    }
    return out;
}

// At most nine digits keeps the number at 999999999 or less, which fits 32 bits. "007" passes;
// "0", "000", "+5", an empty text and ten digits do not.
bool isOrdinal(const std::string& text) {
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos &&
           text.find_first_not_of('0') != std::string::npos;
}

// What the command named may not be given, or must be.
bool checkOptions(const CommandLine& line, std::string& message) {
    const uint32_t bit = commandBit(line.command);
    // Rows are checked in table order, so with two mistakes the message is about the earlier row,
    // not the earlier argument.
    for (size_t i = 0; i < optionCount; ++i) {
        const OptionRow& row = optionRows[i];
        const std::optional<std::string>& given = line.options[i];
        if (given && !(row.commands & bit)) {
            message = commandName(line.command) + " takes no " + std::string(row.name);
            if (!row.elsewhere.empty()) message += "; " + std::string(row.elsewhere);
            return false;
        }
        // This stands before the skip of options not given, since a missing one is a mistake here.
        // `--key=` is refused for decipher but passes for export, which does not require the key.
        if ((row.requiredBy & bit) && (!given || given->empty())) {
            message = commandName(line.command) + " needs " + std::string(row.name) + " " + std::string(row.value) +
                      ", and a " + std::string(row.value) + " that is not empty";
            return false;
        }
        if (!given) continue;
        if (row.check == ValueCheck::ordinal && !isOrdinal(*given)) {
            message = std::string(row.name) + " needs a whole number from 1, not " + *given;
            return false;
        }
        if (row.check == ValueCheck::path && *given == "-") {
            message = std::string(row.name) + " - names standard input or output, not a " + std::string(row.value) +
                      " (./- names a file called -)";
            return false;
        }
    }
    return true;
}

bool checkOperands(const CommandLine& line, std::string& message) {
    const CommandRow& row = commandRow(line.command);
    const std::string name = commandName(line.command);
    if (line.operands.size() < requiredOperands(row)) {
        message = name + " needs " + operandList(row, true);
        return false;
    }
    if (line.operands.size() > mostOperands(row)) {
        const std::string takes = operandList(row, false);
        message = name + " takes " + (takes.empty() ? std::string("no operand") : takes) + "; an argument is left over";
        return false;
    }
    // The count check above keeps `i` within the operands the row describes, so its two-element
    // array is not overrun.
    for (size_t i = 0; i < line.operands.size(); ++i) {
        const OperandRow& operand = row.operands[i];
        if (line.operands[i].empty()) {
            message = name + ": an empty " + std::string(operand.name) + " names nothing";
            return false;
        }
        const bool file = operand.kind == Operand::inputFile || operand.kind == Operand::outputFile;
        const std::string device = file && devicesByName ? deviceNamed(line.operands[i]) : std::string();
        if (!device.empty()) {
            message = name + ": the " + std::string(operand.name) + " " + line.operands[i] + " names the device " +
                      device + ", which Windows opens in every folder, not a file";
            return false;
        }
        if (operand.kind == Operand::commandName && !findCommand(line.operands[i])) {
            message = "unknown command " + line.operands[i];
            return false;
        }
    }
    return true;
}

}  // namespace

const CommandRow& commandRow(Command command) {
    for (const CommandRow& row : commandRows)
        if (row.command == command) return row;
    // Every Command has a row, so this is reached only by a value outside the enumeration; the
    // first row stands in because a reference must be returned.
    return commandRows[0];
}

const CommandRow* findCommand(std::string_view name) {
    // Without this an empty argument would match the interactive row, whose name is empty.
    if (name.empty()) return nullptr;
    for (const CommandRow& row : commandRows)
        if (row.name == name) return &row;
    return nullptr;
}

std::string CommandLine::value(OptionName name) const {
    const std::optional<std::string>& given = options[name.index];
    // An option given with an empty value counts as given: `--product=` yields an empty text, not
    // "Director".
    return given ? *given : std::string(optionRows[name.index].defaultValue);
}

const std::string& CommandLine::operand(size_t index) const {
    static const std::string none;
    return index < operands.size() ? operands[index] : none;
}

bool parseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& message) {
    bool optionsEnded = false;
    bool commandNamed = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only the first "--" is dropped; a second is taken as a command or operand like any other
        // word.
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is no option: after the command it becomes an operand, which can name a
        // standard stream.
        if (!optionsEnded && a.size() > 1 && a[0] == '-') {
            // Only a long option is cut at "=", and at the first one, so `--key=a=b` has the value
            // "a=b". `-h=x` is looked up whole and found unknown.
            const size_t equals = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
            const std::string name = a.substr(0, equals);
            size_t index = 0;
            const OptionRow* row = findOption(name, index);
            if (!row) {
                message = "unknown option " + name;
                return false;
            }
            // Reading stops here with neither final check run, so `decipher --help` needs no key
            // and later arguments go unread. `line` keeps what came before, such as an earlier
            // --xtra.
            if (row->name == "--help" || row->name == "--version") {
                line.action = row->name == "--help" ? CommandLine::Action::help : CommandLine::Action::version;
                return true;
            }
            if (row->value.empty()) {
                if (equals != std::string::npos) {
                    message = name + " takes no value";
                    return false;
                }
                line.options[index] = std::string();
            } else if (equals != std::string::npos) {
                line.options[index] = a.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is the value whatever it looks like, even with a leading dash:
                // `--key -x` gives "-x". The increment keeps it from being read again as an
                // argument of its own.
                line.options[index] = args[++i];
            } else {
                message = name + " needs a value";
                return false;
            }
            continue;
        }
        if (!commandNamed) {
            const CommandRow* command = findCommand(a);
            if (!command) {
                message = "unknown command " + a + "; to run a script: tarvex run " + a;
                return false;
            }
            line.command = command->command;
            commandNamed = true;
            continue;
        }
        line.operands.push_back(a);
    }
    // Both checks wait until all arguments are read, since an option may stand before the command
    // that decides whether it is allowed. With no command named, `line.command` keeps the value it
    // came with, interactive by default.
    return checkOptions(line, message) && checkOperands(line, message);
}

int fail(const std::string& message) {
    std::cout.flush();
    std::cerr << "tarvex: " << lingo::visibleText(message, false) << '\n';
    return exitUsage;
}

}  // namespace tarvex::standalone
