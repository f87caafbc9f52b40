// Reading the command line.
#include "cli/command_line.h"

#include <iostream>

#include "lingo/interpreter.h"

namespace tarvex::standalone {

const char usageText[] =
    "usage:\n"
    "  tarvex run SCRIPT [OPTIONS]   run a script; SCRIPT may be - for standard input\n"
    "  tarvex [OPTIONS]              interactive: statements from standard input, line by line;\n"
    "                                a block runs once its end is read, and errors never stop it;\n"
    "                                quit or the end of the input ends it\n"
    "  tarvex methods [--xtra PATH]  print the method table text the library registered, unchanged\n"
    "  tarvex inspect FILE [--key KEY]\n"
    "                                show a list file's records as an indented tree; FILE may be -\n"
    "                                for standard input, a bare name is also looked for in the\n"
    "                                application-data folder and @/NAME in the movie's folder\n"
    "  tarvex export LISTFILE [--key KEY]\n"
    "                                print a list file's value as JSON (docs/json.md)\n"
    "  tarvex import JSONFILE LISTFILE [--key KEY] [--xtra PATH]\n"
    "                                write JSON (- for standard input) as that list file\n"
    "  tarvex decipher FILE --key KEY [--xtra PATH]\n"
    "                                print the text tvReadFile(FILE, KEY) gives\n"
    "  tarvex encipher FILE --key KEY [--xtra PATH]\n"
    "                                write standard input to FILE as tvWriteFile(FILE, text, KEY)\n"
    "  tarvex --help, tarvex --version\n"
    "\n"
    "Options may stand anywhere, as --name VALUE or --name=VALUE; -- ends them.\n"
    "  --appdata DIR      the folder that bare file names (no \\, / or :) resolve to; otherwise the\n"
    "                     per-user application-data folder ($XDG_DATA_HOME, else $HOME/.local/share).\n"
    "                     A DIR that is not there yet is made on the first write, as for a new user.\n"
    "                     POSIX builds only: the Windows build's library asks the Windows shell for\n"
    "                     that folder, which a program cannot redirect for itself, so there the\n"
    "                     option is refused; name files \"@/NAME\" and use --movie-path instead.\n"
    "  --movie-path DIR   what the host answers for \"@\", the movie's folder: names starting\n"
    "                     \"@/\" resolve inside DIR; without it, the script's own folder (the\n"
    "                     current folder for a script from standard input or typed in)\n"
    "  --product NAME     the product name the host reports (default \"Director\"); \"@\" is\n"
    "                     expanded only when it is \"Director\", in any letter case\n"
    "  --xtra PATH        the library to load (default: the one built beside this program)\n"
    "  --keep-going       report a script error and go on with the next statement; without it a\n"
    "                     script with a line that does not parse does not run at all\n"
    "  --echo             print each statement as it stands in the script before its output\n"
    "  --fail-allocation N  the Nth memory block the library asks for from the script's first\n"
    "                     statement on is refused (every other is given), to try a script under\n"
    "                     a memory shortage\n"
    "  --fail-io N        the Nth operation the library asks of the OS (open, read, write, reserve,\n"
    "                     pointer move, cut, folder creation, replace) from the script's first\n"
    "                     statement on fails, as a failing disk would\n"
    "  --trace-io         list on standard error each operation the library asks of the OS from the\n"
    "                     script's first statement on, with the number --fail-io N would give it\n"
    "                     and the line of the statement that made it\n"
    "\n"
    "The script language is the part of Lingo that file-handling scripts use: handlers (on NAME\n"
    "ARGS ... end, return, exit, quit), global, put (also put ... into/after/before, delete of a\n"
    "chunk), =, set, if/else if/else, case ... of, repeat with/while/in, exit/next repeat; texts\n"
    "with chunk expressions (char, word, item, line ... of, the number of, the last, the\n"
    "itemDelimiter); lists and property lists with their functions. A script of handlers only is\n"
    "a movie script: its startMovie runs, then its stopMovie. Every method of the library's method\n"
    "table is called by its name. put prints as the message window does (-- 5, -- 2.5000,\n"
    "-- \"text\", -- [1, #a]); a RETURN in a text starts a new line, and bytes that would move the\n"
    "cursor or change the terminal show as \\xHH.\n"
    "docs/lingo.md tells the whole language and where it differs from Director's.\n"
    "\n"
    "Exit status: 0 when the script ran to its end; 1 on a script error (a parse error, an unknown\n"
    "name, a method that returned a non-zero host status), reported on standard error as\n"
    "SCRIPT:LINE: message; 2 when the command line, the script file or the library is unusable.\n"
    "Interactive: 0 unless the last statement failed.\n";

namespace {

bool isCommand(const std::string& word) { return word == "run" || word == "methods" || word == "inspect"; }

}  // namespace

bool parseCommandLine(int argc, char** argv, Options& options, std::string& message) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && a.size() > 1 && a[0] == '-') {
            const size_t equals = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
            const std::string name = a.substr(0, equals);
            const bool hasValue = equals != std::string::npos;
            bool* flag = nullptr;
            if (name == "--help" || name == "-h" || name == "--version" || name == "-V") {
                options.command = name == "--help" || name == "-h" ? "help" : "version";
                return true;
            }
            if (name == "--keep-going")
                flag = &options.keepGoing;
            else if (name == "--echo")
                flag = &options.echo;
            else if (name == "--trace-io")
                flag = &options.traceIo;
            if (flag) {
                if (hasValue) {
                    message = name + " takes no value";
                    return false;
                }
                *flag = true;
                continue;
            }
            std::string* value = nullptr;
            if (name == "--appdata")
                value = &options.appData;
            else if (name == "--movie-path")
                value = &options.moviePath;
            else if (name == "--product")
                value = &options.product;
            else if (name == "--xtra")
                value = &options.xtra;
            else if (name == "--key")
                value = &options.key;
            else if (name == "--fail-allocation")
                value = &options.failAllocation;
            else if (name == "--fail-io")
                value = &options.failIo;
            if (!value) {
                message = "unknown option " + name;
                return false;
            }
            if (hasValue) {
                *value = a.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                *value = args[++i];
            } else {
                message = name + " needs a value";
                return false;
            }
            continue;
        }
        if (options.command.empty() && isCommand(a)) {
            options.command = a;
            continue;
        }
        if ((options.command == "run" || options.command == "inspect") && options.target.empty()) {
            options.target = a;
            continue;
        }
        if (options.command.empty()) {
            message = "unknown command " + a +
                      " (the commands are run, methods, inspect, export, import, decipher and encipher; to run a "
                      "script: tarvex run " +
                      a + ")";
            return false;
        }
        message = "unexpected argument " + a;
        return false;
    }
    if (options.command.empty()) options.command = "interactive";
    if (!options.key.empty() && options.command != "inspect") {
        message = "--key is for inspect; a script passes its key to the method it calls";
        return false;
    }
    for (const std::string* ordinal : {&options.failAllocation, &options.failIo}) {
        const bool digits =
            !ordinal->empty() && ordinal->size() <= 9 && ordinal->find_first_not_of("0123456789") == std::string::npos;
        if (!ordinal->empty() && (!digits || std::stoul(*ordinal) == 0)) {
            message = "--fail-allocation and --fail-io need a whole number from 1, not " + *ordinal;
            return false;
        }
    }
    if ((options.command == "run" || options.command == "inspect") && options.target.empty()) {
        message = options.command == "run" ? "run needs a SCRIPT (or - for standard input)" : "inspect needs a FILE";
        return false;
    }
    return true;
}

// No message repeats an argument that is not an option, since a key typed
// without --key would be shown.
bool parseDataOptions(const std::vector<std::string>& args, size_t fileCount, DataOptions& options,
                      std::string& message) {
    const std::string& command = args[0];
    const bool usesLibrary = command != "export";
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string* value = nullptr;
        if (a == "--key") {
            value = &options.key;
            options.haveKey = true;
        } else if (a == "--xtra" && usesLibrary) {
            value = &options.xtra;
        } else if (a.size() > 1 && a[0] == '-') {
            message = "unknown option " + a + " for " + command;
            return false;
        } else if (options.files.size() < fileCount) {
            options.files.push_back(a);
            continue;
        } else {
            message = command + " takes " + std::to_string(fileCount) + (fileCount == 1 ? " file" : " files") +
                      "; an argument is left over";
            return false;
        }
        if (i + 1 >= args.size()) {
            message = a + " needs a value";
            return false;
        }
        *value = args[++i];
    }
    if (options.files.size() < fileCount) {
        message = command == "import" ? "import needs a JSONFILE (or - for standard input) and a LISTFILE"
                                      : command + " needs a " + (command == "export" ? "LISTFILE" : "FILE");
        return false;
    }
    if ((command == "decipher" || command == "encipher") && options.key.empty()) {
        message = command + " needs --key KEY, and a KEY that is not empty";
        return false;
    }
    return true;
}

bool isDataCommand(const std::string& word) {
    return word == "export" || word == "import" || word == "decipher" || word == "encipher";
}

int fail(const std::string& message) {
    std::cout.flush();
    std::cerr << "tarvex: " << lingo::visibleText(message, false) << '\n';
    return exitUsage;
}

}  // namespace tarvex::standalone
