// The one command-line table of `tarvex`: every command with its operands and
// what its exit statuses mean, and every option with the commands that take
// it. The parser, `--help`, `tarvex help COMMAND` and the manual page's
// synopsis, commands, options and exit statuses all come from these rows.
//
// A new option is one row of `optionRows`: the parser then takes it after the
// commands the row names, their usage shows it, and a command reads it by
// name, as `line.given("--echo")` or `line.value("--xtra")`, where a name
// that is no row does not compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace tarvex::standalone {

// Each value is a bit number in commandBit, so the values must stay distinct and below 32. Their
// order need not follow commandRows, because a row is found by its `command` field. A new command
// needs a value here, a row in commandRows and one more bit in everyCommand; without a row,
// commandRow would hand back the first one, run's.
enum class Command : uint8_t { interactive, run, methods, inspect, exportList, importList, decipher, encipher, help };

// decipher is 6, so its bit is 0x40. The cast is needed because a scoped enumeration does not
// convert to a number by itself.
constexpr uint32_t commandBit(Command command) { return uint32_t{1} << static_cast<unsigned>(command); }

constexpr uint32_t scriptCommands = commandBit(Command::run) | commandBit(Command::interactive);
// Nine low bits, one for each value of Command from 0 to 8. The mask is written out by hand, so a
// tenth command makes it 0x3FF; left as it is, the rows of --help and --version would not name the
// new command.
constexpr uint32_t everyCommand = 0x1FF;

// What an operand is, and so what "-" means for it.
enum class Operand : uint8_t {
    // Also the default kind: a slot left out of a CommandRow gets this value, and the operand
    // counts pass over it.
    none,         // no operand here
    inputFile,    // a file read; "-" is standard input
    outputFile,   // a file written; "-" is standard output
    commandName,  // a command's name
};

struct OperandRow {
    std::string_view name;  // as the usage shows it: SCRIPT, FILE, ...
    Operand kind = Operand::none;
    // Lowers the least number of operands but not the most: help takes 0 or 1. An optional operand
    // that is given is checked like any other, so it may not be empty. It has to stand after the
    // required ones, since operands are matched by position.
    bool optional = false;
};

struct CommandRow {
    Command command;
    std::string_view name;  // as typed; empty for the interactive mode
    // Two slots are the most a command can have, used from the front: import fills both, run one,
    // methods none. checkOperands uses one index for the argument and its slot, so a gap before a
    // filled slot would pair an argument with the wrong description.
    OperandRow operands[2];
    std::string_view summary;     // one line for the overview
    std::string_view details;     // what the command's own usage adds
    std::string_view exitStatus;  // what its exit statuses mean
};

// How an option's value is checked.
enum class ValueCheck : uint8_t {
    // The value is taken as typed; an empty one passes too, unless requiredBy names the command.
    none,
    // checkOptions accepts one to nine digits that are not all zero, so 1 to 999999999.
    ordinal,  // a whole number from 1
    path,     // a folder or a file to load: "-" (a standard stream) is none
};

// A row's position is the option's slot in CommandLine::options. The fields are filled by
// position; `elsewhere` and `defaultValue` may be left out, but a row that sets only the default
// writes `{}` for the other, as --product and --charset do.
struct OptionRow {
    std::string_view name;       // --name
    std::string_view shortName;  // -x, or empty
    // This text decides whether the parser takes a value. When it is empty, `--echo=x` is refused
    // and a following argument is left alone; otherwise the value comes from after "=" or from the
    // next argument.
    std::string_view value;      // what the value is called; empty for a flag
    // A command whose bit is missing here is refused the option, with `elsewhere` added when the
    // row has it: `run --key K S` gives "run takes no --key; a script passes its key to the method
    // it calls".
    uint32_t commands;           // the commands that take it (commandBit)
    // Must be a subset of `commands`: a command named only here could never pass, being refused
    // both with the option and without it. For --key, `commands` is 0xF8 (inspect to encipher) and
    // this is 0xC0 (decipher and encipher).
    uint32_t requiredBy;         // the commands that need it, with a value that is not empty
    ValueCheck check;
    std::string_view help;
    // Said when a command that does not take the option is given it.
    std::string_view elsewhere = {};
    // Used by CommandLine::value when the option is absent; given() stays false then, so a default
    // can be told from the same text typed by the user. checkOptions does not look at it.
    std::string_view defaultValue = {};
};

// The first row doubles as commandRow's fallback. Names must be unique, since findCommand returns
// the first match. The table lasts as long as the program, so the pointers and references those
// two functions hand out stay valid.
inline constexpr CommandRow commandRows[] = {
    {Command::run,
     "run",
     {{"SCRIPT", Operand::inputFile}},
     "run a script",
     "Runs SCRIPT, a script in the non-graphical part of Director's Lingo, with Director's meaning (docs/lingo.md "
     "tells it all, and what is left out). A script of handlers only is a movie script: its startMovie runs, then "
     "its stopMovie. An error ends the whole top-level statement, every handler on the way up. Every method of the "
     "library's method table is called by its name. put prints a value as "
     "Director's message window does (-- 5, -- 2.5000, -- \"text\", -- [1, #a], -- [#a: 1]); a RETURN in a text "
     "starts a new line, and a byte that would move the terminal's cursor or change its state shows as \\xHH. The "
     "lines of a script that do not parse are reported, a screenful at most, and without --keep-going nothing of "
     "it runs.",
     "0 when the script ran to its end; 1 on a script error (a line that does not parse, an unknown name, a method "
     "that answered a host status), reported on standard error as SCRIPT:LINE: message, or when standard output "
     "could not be written; 2 when the command line, the script file or the library is unusable."},
    {Command::interactive,
     "",
     {},
     "statements from standard input, one at a time",
     "Reads statements from standard input line by line; a block runs once its end is read, and errors never stop "
     "the session (an error ends the statement it stands in); quit or the end of the input ends it. Ctrl-C stops "
     "the statement that runs and returns to the prompt; at the prompt it drops what is being typed, and a second "
     "Ctrl-C in a row leaves. On a terminal it shows a banner and a prompt (\"tarvex> \", and \"...> \" inside a "
     "block), edits lines and keeps a history in tarvex/history of the user's data folder, saved after every entry "
     "(the native build, through libedit).",
     "0 unless the last statement failed, then 1, or standard output could not be written; 2 when the command line "
     "or the library is unusable."},
    {Command::methods,
     "methods",
     {},
     "print the method table the library registered",
     "Prints the method table text the library registered, unchanged.",
     "0 when the table was printed; 1 when standard output could not be written; 2 when the command line or the "
     "library is unusable."},
    {Command::inspect,
     "inspect",
     {{"FILE", Operand::inputFile}},
     "show a list file's records as an indented tree",
     "Shows the records of a list file as an indented tree, a line each, and says where a record is bad. FILE is "
     "first taken as the shell names it; a name that is no file there is read through the library, where a "
     "script's tvGetFile(FILE, \"r\") would find it: a bare name in the application-data folder, @/NAME in the "
     "movie's folder.",
     "0 when every record was good; 1 when a record is bad, the file cannot be read or standard output could not "
     "be written; 2 when the command line is unusable or no FILE was found."},
    {Command::exportList,
     "export",
     {{"LISTFILE", Operand::inputFile}},
     "print a list file's value as JSON",
     "Prints the value of LISTFILE, a file tvWriteList wrote, as JSON, read with the library's own record walk and "
     "cipher (docs/json.md has the mapping).",
     "0 when the JSON was printed; 1 when the file does not read as a list, with the reason and tvReadList's code, or "
     "standard output could not be written; 2 for a mistake on the command line."},
    {Command::importList,
     "import",
     {{"JSONFILE", Operand::inputFile}, {"LISTFILE", Operand::outputFile}},
     "write JSON as the list file tvWriteList writes for it",
     "Writes the value of JSONFILE to LISTFILE exactly as tvWriteList writes it, so that import of an export gives "
     "the file back byte for byte. Invalid JSON, or a value a list file cannot hold whole, is refused with its line "
     "and column, and LISTFILE is left untouched.",
     "0 when LISTFILE was written; 1 when the JSON is refused or the write fails; 2 for a mistake on the command "
     "line or a library that cannot be loaded."},
    {Command::decipher,
     "decipher",
     {{"FILE", Operand::inputFile}},
     "print the text tvReadFile(FILE, KEY) gives",
     "Prints exactly the text tvReadFile(FILE, KEY) gives for an enciphered text file. The key goes to the library "
     "and is never shown.",
     "0 when the text was printed; 1 when the file cannot be read (the reason and tvReadFile's code on standard "
     "error) or standard output could not be written; 2 for a mistake on the command line or a library that cannot "
     "be loaded."},
    {Command::encipher,
     "encipher",
     {{"FILE", Operand::outputFile}},
     "write standard input to FILE as tvWriteFile(FILE, text, KEY) does",
     "Writes all of standard input to FILE as tvWriteFile(FILE, text, KEY) does. An input holding a zero byte, "
     "where a text ends, is refused and FILE is left untouched. The key goes to the library and is never shown.",
     "0 when FILE was written; 1 when the input is refused or the write fails; 2 for a mistake on the command line "
     "or a library that cannot be loaded."},
    {Command::help,
     "help",
     {{"COMMAND", Operand::commandName, true}},
     "print the usage of every command, or of one",
     "Prints the usage of COMMAND, as tarvex COMMAND --help does; without COMMAND, the usage of every command.",
     "0; 2 for a command that does not exist."},
};

// The order here is the order in which checkOptions looks for mistakes, and it numbers the slots
// of CommandLine::options. Code names an option by its text and the position is worked out at
// compile time, so rows can be moved or added without touching the callers. Long and short names
// must all differ, as the first match wins.
inline constexpr OptionRow optionRows[] = {
    {"--appdata", "", "DIR", scriptCommands | commandBit(Command::inspect), 0, ValueCheck::path,
     "The folder that bare file names (no \\, / or :) land in; otherwise the per-user application-data folder "
     "($XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share). A DIR that is not there yet is made "
     "on the first write, as for a new user. POSIX builds only: the Windows library asks the Windows shell for "
     "that folder, which a program cannot redirect for itself, so there the option is refused; name files "
     "\"@/NAME\" and use --movie-path instead."},
    {"--movie-path", "", "DIR", scriptCommands | commandBit(Command::inspect), 0, ValueCheck::path,
     "The movie's folder, what the host answers for \"@\": names starting with \"@/\" resolve inside DIR. Without "
     "it a script stands where a movie would: \"@\" is the script's own folder (the current folder for a script "
     "from standard input or typed in)."},
    {"--product",
     "",
     "NAME",
     scriptCommands | commandBit(Command::inspect),
     0,
     ValueCheck::none,
     "The product name the host reports (default \"Director\"); \"@\" is expanded only for \"Director\", in any "
     "letter case.",
     {},
     "Director"},
    {"--xtra", "", "PATH",
     scriptCommands | commandBit(Command::methods) | commandBit(Command::inspect) | commandBit(Command::importList) |
         commandBit(Command::decipher) | commandBit(Command::encipher),
     0, ValueCheck::path, "The library to load (default: the one built beside this program)."},
    {"--key", "", "KEY",
     commandBit(Command::inspect) | commandBit(Command::exportList) | commandBit(Command::importList) |
         commandBit(Command::decipher) | commandBit(Command::encipher),
     commandBit(Command::decipher) | commandBit(Command::encipher), ValueCheck::none,
     "The key the file is enciphered with, as a script passes it to tvReadFile, tvWriteFile, tvReadList and "
     "tvWriteList; without it a list file is plain. The key is never shown.",
     "a script passes its key to the method it calls"},
    {"--keep-going", "", "", commandBit(Command::run), 0, ValueCheck::none,
     "Report a script error and go on with the next top-level statement; without it a script with a line that "
     "does not parse does not run at all, and the first error at run time stops it."},
    {"--echo", "", "", scriptCommands, 0, ValueCheck::none,
     "Print each statement as it stands in the script, trimmed at both ends, before its output, so that a run reads "
     "like a message-window transcript."},
    {"--charset",
     "",
     "NAME",
     scriptCommands,
     0,
     ValueCheck::none,
     "What a text is: utf-8 (the default), Unicode characters as Director 11 and later hold them, handed to the "
     "library as UTF-8; windows-1252 or mac-roman, bytes of that set as Director 10 and earlier hold them (a UTF-8 "
     "script's literals become those bytes). put shows texts as UTF-8 either way.",
     {},
     "utf-8"},
    {"--seed", "", "N", scriptCommands, 0, ValueCheck::none,
     "random() starts from the whole number N, so that a run can be repeated; without it, from a seed of the "
     "moment."},
    {"--fail-allocation", "", "N", scriptCommands, 0, ValueCheck::ordinal,
     "From the script's first statement on, the Nth block of memory the library asks for is refused, every other "
     "one given, to try a script under a memory shortage."},
    {"--fail-io", "", "N", scriptCommands, 0, ValueCheck::ordinal,
     "From the script's first statement on, the Nth operation the library asks of the OS (open, read, write, "
     "reserve, pointer move, cut, folder creation, replace, permissions, flush) fails, as a failing disk would; "
     "docs/write-failures.md "
     "tells what a script then sees."},
    {"--trace-io", "", "", scriptCommands, 0, ValueCheck::none,
     "List on standard error each operation the library asks of the OS from the script's first statement on, as "
     "\"[io N] operation, line L\", numbered as --fail-io counts them, so that --fail-io N can be aimed at one of "
     "them; the one that --fail-io fails is marked \": fails (--fail-io N)\"."},
    {"--help", "-h", "", everyCommand, 0, ValueCheck::none, "Print the usage of the command it follows and exit."},
    {"--version", "-V", "", everyCommand, 0, ValueCheck::none,
     "Print the program's version and the one the library it would load carries (--xtra before it names "
     "another), and exit."},
};

// Counted from the table, 14 rows, and used to size CommandLine::options, so a new row gets its
// slot by itself.
constexpr size_t optionCount = std::size(optionRows);

// The row of an option's name, where a name that is no row fails to compile.
consteval size_t optionIndex(std::string_view name) {
    // Only full names are compared: "-h" does not compile as an OptionName, though a user may type
    // it.
    for (size_t i = 0; i < optionCount; ++i)
        if (optionRows[i].name == name) return i;
    // Never thrown at run time: the compiler evaluates a consteval function, and reaching a throw
    // there means the call is no constant expression, which is an error.
    throw "no option of that name in optionRows";
}

struct OptionName {
    // Not explicit, so a literal passed to given() or value() converts by itself. The parameter is
    // `const char*` because a string_view would need two user-defined conversions from a literal,
    // which C++ does not chain.
    consteval OptionName(const char* name) : index(optionIndex(name)) {}
    // Below optionCount whenever the constructor set it, so given() and value() index with it
    // unchecked. For "--product" it is 2.
    size_t index;
};

}  // namespace tarvex::standalone
