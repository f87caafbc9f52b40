// Usage texts and the manual page's generated part, from the command table.
#include "cli/usage.h"

#include <cstddef>
#include <vector>

#include "cli/command_line.h"

namespace tarvex::standalone {

namespace {

constexpr size_t lineWidth = 100;
// Where the text of an entry starts: after an option, after a command's synopsis.
constexpr size_t optionColumn = 24;
// Wider than optionColumn, since a synopsis carries operands and required options and is mostly
// longer than an option's term.
constexpr size_t commandColumn = 34;

// `text` cut into lines of at most `width` characters at spaces; every line
// after the first starts with `indent` spaces.
std::string wrapped(std::string_view text, size_t indent, size_t width) {
    std::string out;
    // Starts at the indent, not at 0, because the caller has already filled the first line up to
    // there; entry does so with the term and its padding.
    size_t column = indent;
    size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(at, end - at);
        // The 1 is the space before the word. With width 100 and column 95, a word of 4 ends at
        // exactly 100 and stays, while one of 5 moves to the next line. The first word is never
        // moved, and a word wider than the line is not cut but runs over.
        if (!first && column + 1 + word.size() > width) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
        } else if (!first) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        first = false;
        // Steps over one space only. Two spaces in a row give an empty word and so are both kept
        // within a line, and a space at the very end of the text is dropped.
        at = end + 1;
    }
    return out;
}

// A term and its text in two columns, the text wrapped in its column.
std::string entry(const std::string& term, std::string_view text, size_t column = optionColumn) {
    std::string out = "  " + term;
    // At least two blanks must part the term from its text. With column 24, a term of 20
    // characters makes 22 with its margin and just fits; one of 21 stands on a line of its own,
    // and the text starts at the column on the next line.
    if (out.size() + 2 > column) {
        out += '\n';
        out.append(column, ' ');
    } else {
        out.append(column - out.size(), ' ');
    }
    return out + wrapped(text, column, lineWidth) + '\n';
}

bool takes(const OptionRow& option, Command command) { return (option.commands & commandBit(command)) != 0; }

// These two get lines of their own in overviewUsage and do not count as options in takesOptions,
// so a command that takes nothing else shows no [OPTIONS].
bool isStreamOption(const OptionRow& option) { return option.name == "--help" || option.name == "--version"; }

std::string optionTerm(const OptionRow& option) {
    std::string term = option.shortName.empty() ? std::string() : std::string(option.shortName) + ", ";
    term += option.name;
    if (!option.value.empty()) term += " " + std::string(option.value);
    return term;
}

// Whether the command takes options beyond --help and --version.
bool takesOptions(Command command) {
    // An option the command requires counts here as well, so [OPTIONS] can follow it in a
    // synopsis.
    for (const OptionRow& option : optionRows)
        if (!isStreamOption(option) && takes(option, command)) return true;
    return false;
}

// How a command is named in running text.
std::string commandTitle(Command command) {
    const CommandRow& row = commandRow(command);
    // The row with an empty name is the interactive mode, started by a bare "tarvex"; running text
    // needs words for it.
    return row.name.empty() ? std::string("the interactive mode") : std::string(row.name);
}

// "run, the interactive mode and inspect".
std::string commandsTaking(const OptionRow& option) {
    // Holds only when the whole mask is equal; an option that lacks a single command gets the list
    // of names.
    if (option.commands == everyCommand) return "every command";
    std::vector<std::string> names;
    for (const CommandRow& row : commandRows)
        if (takes(option, row.command)) names.push_back(commandTitle(row.command));
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // Of three names, the one at i = 1 gets ", " before it and the last, at i = 2, gets " and
        // "; a single name gets neither.
        if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

// What "-" is for the command's operands: "SCRIPT may be - for standard input."
std::string dashNote(const CommandRow& row) {
    std::string out;
    for (const OperandRow& operand : row.operands) {
        const char* stream = operand.kind == Operand::inputFile    ? "standard input"
                             : operand.kind == Operand::outputFile ? "standard output"
                                                                   : nullptr;
        // Operands that are not files, Operand::none among them, have no stream to stand for and
        // add no sentence.
        if (!stream) continue;
        if (!out.empty()) out += ' ';
        out += std::string(operand.name) + " may be - for " + stream + ".";
    }
    return out;
}

// Text for troff: backslashes and hyphens escaped, no line taken for a request.
std::string troff(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // A backslash starts an escape in troff, so a literal one is written \e. A bare hyphen may
        // be set as a typographic one, while \- keeps the minus sign that a reader can copy into a
        // shell.
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // A line starting with . or ' would be read as a request; the zero-width \& before it prevents
    // that, so ".x" becomes "\&.x". Only the start of the text is looked at, so the text has to be
    // one line.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// The troff lines of a command's synopsis, ending with ".br".
std::string manSynopsis(const CommandRow& row) {
    std::string out = row.name.empty() ? ".B tarvex\n" : ".B tarvex " + troff(row.name) + "\n";
    for (const OperandRow& operand : row.operands) {
        if (operand.kind == Operand::none) continue;
        // .RI sets its arguments in roman and italic by turns and joins them without blanks, so "[
        // FILE ]" prints as [FILE] with only the name in italic.
        out += operand.optional ? ".RI [ " + troff(operand.name) + " ]\n" : ".I " + troff(operand.name) + "\n";
    }
    for (const OptionRow& option : optionRows)
        if (option.requiredBy & commandBit(row.command))
            out += ".B " + troff(option.name) + "\n.I " + troff(option.value) + "\n";
    if (takesOptions(row.command)) out += ".RI [ OPTIONS ]\n";
    // Without the break troff would fill the synopses of all commands into one paragraph.
    return out + ".br\n";
}

}  // namespace

// Builds name, operands, required options and [OPTIONS] in the same order as manSynopsis, which
// adds fonts; a change to one belongs in the other, or the usage and the manual page disagree.
std::string synopsis(Command command) {
    const CommandRow& row = commandRow(command);
    std::string out = "tarvex";
    if (!row.name.empty()) out += " " + std::string(row.name);
    for (const OperandRow& operand : row.operands) {
        if (operand.kind == Operand::none) continue;
        out += operand.optional ? " [" + std::string(operand.name) + "]" : " " + std::string(operand.name);
    }
    for (const OptionRow& option : optionRows)
        if (option.requiredBy & commandBit(command))
            out += " " + std::string(option.name) + " " + std::string(option.value);
    if (takesOptions(command)) out += " [OPTIONS]";
    return out;
}

std::string overviewUsage() {
    std::string out = "usage:\n";
    for (const CommandRow& row : commandRows) out += entry(synopsis(row.command), row.summary, commandColumn);
    out += entry("tarvex --help | --version", "print this usage, or the version", commandColumn);
    out += "\n" +
           wrapped(
               "A file named - is standard input, or standard output where the command writes the file. "
               "Options may stand anywhere, as --name VALUE or --name=VALUE; -- ends them. The options, "
               "and the commands that take them:",
               0, lineWidth) +
           "\n";
    for (const OptionRow& option : optionRows) {
        // Left out here because both are written by hand after the loop, with texts that fit the
        // overview.
        if (isStreamOption(option)) continue;
        out += entry(optionTerm(option), "(" + commandsTaking(option) + ") " + std::string(option.help));
    }
    out += entry("-h, --help", "after a command: that command's usage; tarvex help COMMAND says the same");
    out += entry("-V, --version", "the version");
    out += "\n" +
           wrapped(
               "tarvex help COMMAND tells what a command does and what its exit statuses mean. The script "
               "language is the part of Lingo that file-handling scripts use; docs/lingo.md tells it all.",
               0, lineWidth) +
           "\n";
    return out;
}

std::string commandUsage(Command command) {
    const CommandRow& row = commandRow(command);
    std::string out = "usage: " + synopsis(command) + "\n\n";
    std::string details(row.details);
    const std::string dash = dashNote(row);
    // The note joins the details before the wrapping, so that both flow as one paragraph.
    if (!dash.empty()) details += " " + dash;
    out += wrapped(details, 0, lineWidth) + "\n\nOptions:\n";
    // Unlike overviewUsage, this skips no row: --help and --version are listed too when their rows
    // name the command.
    for (const OptionRow& option : optionRows)
        if (takes(option, command)) out += entry(optionTerm(option), option.help);
    out += "\n" + wrapped("Exit status: " + std::string(row.exitStatus), 0, lineWidth) + "\n";
    return out;
}

// Nothing is wrapped here, since troff fills the lines itself. Table text goes through troff(),
// while the fixed strings carry their escapes already.
std::string manPageSections() {
    std::string out = ".SH SYNOPSIS\n";
    for (const CommandRow& row : commandRows) out += manSynopsis(row);
    out += ".B tarvex \\-\\-help\n|\n.B \\-\\-version\n";
    out += ".SH COMMANDS\n";
    for (const CommandRow& row : commandRows) {
        // .TP takes the next line as the tag and what follows as its indented body, so the
        // synopsis must stay on a single line.
        out += ".TP\n.B " + troff(synopsis(row.command)) + "\n";
        std::string details(row.details);
        const std::string dash = dashNote(row);
        if (!dash.empty()) details += " " + dash;
        out += troff(details) + "\n";
    }
    out +=
        ".SH OPTIONS\nOptions may stand anywhere on the command line, as\n.B \\-\\-name VALUE\nor\n"
        ".BR \\-\\-name=VALUE ;\n.B \\-\\-\nends them.\n";
    for (const OptionRow& option : optionRows) {
        out += ".TP\n";
        std::string term = troff(option.name);
        if (!option.shortName.empty()) term = troff(option.shortName) + ", " + term;
        // .BI sets its arguments in bold and italic by turns without a blank between them. The
        // quotes keep a term such as "-x, --name " together as one argument, and its trailing
        // blank parts it from the value.
        out += option.value.empty() ? ".B " + term + "\n" : ".BI \"" + term + " \" " + troff(option.value) + "\n";
        // Joined before the escaping, so that the hyphens in the help and in the command names are
        // all treated alike.
        out += troff(std::string(option.help) + " For " + commandsTaking(option) + ".") + "\n";
    }
    out += ".SH EXIT STATUS\n";
    for (const CommandRow& row : commandRows)
        out += ".TP\n.B " + troff(synopsis(row.command)) + "\n" + troff(row.exitStatus) + "\n";
    return out;
}

}  // namespace tarvex::standalone
