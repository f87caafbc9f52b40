// `tarvex`: the stand-alone host. It loads the built library through its
// exports and runs scripts against it, prints the method table it registered,
// and shows list files as a tree.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data_commands.h"
#include "host_services.h"
#include "list_view.h"
#include "loader.h"
#include "script_interpreter.h"
#include "script_syntax.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;
using tarvex::standalone::LoadedXtra;
using tarvex::standalone::StandaloneHost;

constexpr int exitOk = 0;
constexpr int exitScriptError = 1;
constexpr int exitUsage = 2;

const char usageText[] =
    "usage:\n"
    "  tarvex run SCRIPT [OPTIONS]   run a script; SCRIPT may be - for standard input\n"
    "  tarvex [OPTIONS]              interactive: statements from standard input, line by line;\n"
    "                                a block runs once its end is read, and errors never stop it\n"
    "  tarvex methods [--xtra PATH]  print the method table text the library registered, unchanged\n"
    "  tarvex inspect FILE [--key KEY]\n"
    "                                show a list file's records as an indented tree\n"
    "  tarvex export LISTFILE [--key KEY]\n"
    "                                print a list file's value as JSON (docs/json.md)\n"
    "  tarvex import JSONFILE LISTFILE [--key KEY] [--xtra PATH]\n"
    "                                write JSON (- for standard input) as that list file\n"
    "  tarvex decipher FILE --key KEY [--xtra PATH]\n"
    "                                print the text tvReadFile(FILE, KEY) gives\n"
    "  tarvex encipher FILE --key KEY [--xtra PATH]\n"
    "                                write standard input to FILE as tvWriteFile(FILE, text, KEY)\n"
    "  tarvex --help                 this text\n"
    "\n"
    "options:\n"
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
    "  --fail-allocation N  the Nth memory block the library asks for from the script's first\n"
    "                     statement on is refused (every other is given), to try a script under\n"
    "                     a memory shortage\n"
    "  --fail-io N        the Nth operation the library asks of the OS (open, read, write, reserve,\n"
    "                     pointer move, cut, folder creation, replace) from the script's first\n"
    "                     statement on fails, as a failing disk would\n"
    "\n"
    "The script language, a subset of Lingo (names ignore letter case; one statement a line;\n"
    "-- starts a comment):\n"
    "  put EXPR                      prints \"-- \" and the value as the message window does:\n"
    "                                5, 2.5000, \"text\", #name, <Void>, [1, \"a\"], [#a: 1], [:]\n"
    "  NAME = EXPR                   also: set NAME = EXPR, set NAME to EXPR\n"
    "  CALL(ARGS)                    a call as a statement; also CALL ARG, ARG\n"
    "  if EXPR then STATEMENT [else STATEMENT]\n"
    "  if EXPR then / else if EXPR then / else / end if\n"
    "  repeat with NAME = EXPR [down] to EXPR / end repeat\n"
    "  repeat while EXPR / end repeat\n"
    "  exit repeat, next repeat\n"
    "Values: 12, 2.5, \"text\" (no escapes), #symbol, [1, 2], [#a: 1, \"b\": 2], [], [:], and VOID,\n"
    "EMPTY, RETURN (byte 13), QUOTE, TAB, SPACE, TRUE (1), FALSE (0). Operators, loosest first:\n"
    "and or; & && = <> < > <= >=; + -; * / mod; unary - and not; x[i] (from 1). Integers are 32-bit\n"
    "and wrap; an integer and a float give a float; text compares ignoring case. Lists are shared\n"
    "by reference. Built-ins: numToChar charToNum length count getAt append addProp getProp string\n"
    "integer float ilk voidP; ilk gives #integer, #float, #string, #symbol, #list, #propList or\n"
    "#void. Every method of the library's method table is called by its name; one that takes no\n"
    "arguments may omit the parentheses.\n"
    "\n"
    "Exit status: 0 when the script ran to its end; 1 on a script error (a parse error, an unknown\n"
    "name, a method that returned a non-zero host status), reported on standard error as\n"
    "SCRIPT:LINE: message; 2 when the command line, the script file or the library is unusable.\n";

// --- The program's own environment: everything here that speaks to the OS.

namespace environment {

// Byte-exact standard streams, so that output is the same on every build.
void useBinaryStreams() {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
}

// A write past a file-size limit then fails with a code the script sees,
// instead of the signal ending the program with the file half written.
void ignoreFileSizeSignal() {
#if !defined(_WIN32)
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

// The library built beside this program.
std::string defaultXtraPath(const char* argv0) {
#if defined(_WIN32)
    char self[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    const fs::path program = (length > 0 && length < MAX_PATH) ? fs::path(self) : fs::path(argv0 ? argv0 : "");
    return (program.parent_path() / "Tarvex.x32").string();
#else
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) program = fs::path(argv0 ? argv0 : "");
    return (program.parent_path() / "libtarvex.so").string();
#endif
}

// Points the library's application-data folder at `folder`. False with a
// message when that cannot be done.
bool setAppDataFolder(const std::string& folder, std::string& message) {
#if defined(_WIN32)
    (void)folder;
    message =
        "--appdata is not available in the Windows build: the library asks the Windows shell for the "
        "application-data folder; name files \"@/NAME\" and use --movie-path instead";
    return false;
#else
    // A folder that is not there yet is made by the library on the first
    // write, as for a new user; only something else of that name is refused.
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
        message = "--appdata: " + folder + " is not a folder";
        return false;
    }
    const std::string absolute = fs::absolute(folder, error).string();
    if (setenv("XDG_DATA_HOME", absolute.c_str(), 1) != 0) {
        message = "--appdata: cannot set XDG_DATA_HOME";
        return false;
    }
    return true;
#endif
}

}  // namespace environment

struct Options {
    std::string command;  // "run", "interactive", "methods", "inspect", "help"
    std::string target;   // the script or the list file
    std::string appData;
    std::string moviePath;
    std::string product = "Director";
    std::string xtra;
    std::string key;
    bool keepGoing = false;
    std::string failAllocation;  // an ordinal from 1, or empty
    std::string failIo;
};

// Parses the command line; false with a message on a mistake.
bool parseCommandLine(int argc, char** argv, Options& options, std::string& message) {
    std::vector<std::string> args(argv + 1, argv + argc);
    size_t i = 0;
    options.command = "interactive";
    if (i < args.size() && (args[i] == "run" || args[i] == "methods" || args[i] == "inspect"))
        options.command = args[i++];
    const bool wantsTarget = options.command == "run" || options.command == "inspect";
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            options.command = "help";
            return true;
        }
        if (a == "--keep-going") {
            options.keepGoing = true;
            continue;
        }
        std::string* value = nullptr;
        if (a == "--appdata")
            value = &options.appData;
        else if (a == "--movie-path")
            value = &options.moviePath;
        else if (a == "--product")
            value = &options.product;
        else if (a == "--xtra")
            value = &options.xtra;
        else if (a == "--key" && options.command == "inspect")
            value = &options.key;
        else if (a == "--fail-allocation")
            value = &options.failAllocation;
        else if (a == "--fail-io")
            value = &options.failIo;
        if (!value && wantsTarget && options.target.empty() && (a == "-" || a.rfind("-", 0) != 0)) {
            // The script or list file may stand before or after the options.
            options.target = a;
            continue;
        }
        if (!value) {
            message = a.rfind("-", 0) == 0 ? "unknown option " + a : "unexpected argument " + a;
            return false;
        }
        if (i + 1 >= args.size()) {
            message = a + " needs a value";
            return false;
        }
        *value = args[++i];
    }
    for (const std::string* ordinal : {&options.failAllocation, &options.failIo}) {
        const bool digits =
            !ordinal->empty() && ordinal->size() <= 9 && ordinal->find_first_not_of("0123456789") == std::string::npos;
        if (!ordinal->empty() && (!digits || std::stoul(*ordinal) == 0)) {
            message = "--fail-allocation and --fail-io need a whole number from 1, not " + *ordinal;
            return false;
        }
    }
    if (wantsTarget && options.target.empty()) {
        message = options.command == "run" ? "run needs a SCRIPT (or - for standard input)" : "inspect needs a FILE";
        return false;
    }
    return true;
}

// Reads the whole script; false when it cannot be read (a read error makes
// the stream library throw, a folder included).
bool readScript(const std::string& name, std::string& text) try {
    if (name == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return !std::cin.bad();
    }
    std::error_code error;
    if (fs::is_directory(name, error)) return false;
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
} catch (const std::ios_base::failure&) {
    return false;
}

// The loaded library's methods, as the interpreter calls them.
class XtraMethods : public tarvex::script::ScriptMethods {
public:
    explicit XtraMethods(LoadedXtra& xtra) : xtra_(xtra) {}
    const tarvex::standalone::MethodInfo* find(const std::string& name) const override { return xtra_.find(name); }
    tarvex::HostStatus call(int32_t number, std::vector<tarvex::ScriptValue>& arguments,
                            tarvex::ScriptValue& result) override {
        return xtra_.call(number, arguments, result);
    }

private:
    LoadedXtra& xtra_;
};

// Reads statements line by line; a statement that opens a block runs once
// its block is complete. Errors never end the session.
bool runInteractive(tarvex::script::Interpreter& interpreter) {
    std::string pending;
    int pendingFirstLine = 1;
    int lineNumber = 0;
    bool ok = true;
    std::string line;
    while (std::getline(std::cin, line)) {
        ++lineNumber;
        if (pending.empty()) pendingFirstLine = lineNumber;
        pending += line;
        pending += '\n';
        const tarvex::script::Program program = tarvex::script::parseScript(pending, pendingFirstLine);
        if (program.incomplete) continue;
        ok = interpreter.run(program) && ok;
        pending.clear();
    }
    if (!pending.empty()) ok = interpreter.run(tarvex::script::parseScript(pending, pendingFirstLine)) && ok;
    return ok;
}

// Without --movie-path a script stands where a movie would: "@" answers the
// script's own folder, or the current folder for standard input.
std::string defaultMoviePath(const Options& options) {
    std::error_code error;
    const fs::path script = options.command == "run" && options.target != "-" ? fs::path(options.target) : fs::path();
    const fs::path folder = fs::absolute(script.empty() ? fs::current_path(error) : script, error);
    if (error) return std::string();
    return (script.empty() ? folder : folder.parent_path()).string();
}

int fail(const std::string& message) {
    std::cout.flush();
    std::cerr << "tarvex: " << message << '\n';
    return exitUsage;
}

int runProgram(const Options& options, const char* argv0) {
    std::string script;
    if (options.command == "run" && !readScript(options.target, script))
        return fail("cannot read the script " + options.target);
    if (!options.appData.empty()) {
        std::string message;
        if (!environment::setAppDataFolder(options.appData, message)) return fail(message);
    }

    tarvex::standalone::HostSettings settings;
    settings.productName = options.product;
    settings.moviePath = options.moviePath.empty() ? defaultMoviePath(options) : options.moviePath;
    StandaloneHost host(settings);
    const std::string xtraPath = options.xtra.empty() ? environment::defaultXtraPath(argv0) : options.xtra;
    std::string error;
    std::unique_ptr<LoadedXtra> xtra = LoadedXtra::load(xtraPath, host, error);
    if (!xtra) return fail(error.empty() ? "cannot load the library " + xtraPath : error);

    if (options.command == "methods") {
        const std::string& table = xtra->methodTable();
        std::cout.write(table.data(), static_cast<std::streamsize>(table.size()));
        std::cout.flush();
        xtra->close();
        return exitOk;
    }

    bool ok = false;
    {
        XtraMethods methods(*xtra);
        const bool fromFile = options.command == "run";
        const std::string name = fromFile && options.target != "-" ? options.target : "stdin";
        tarvex::script::Interpreter interpreter(host, &methods, std::cout, std::cerr, name,
                                                options.keepGoing || !fromFile);
        // The failure switches count from the script's first statement on.
        if (!options.failAllocation.empty())
            host.failAllocation(static_cast<uint32_t>(std::stoul(options.failAllocation)));
        if (!options.failIo.empty() && !xtra->failIo(static_cast<uint32_t>(std::stoul(options.failIo))))
            return fail("--fail-io: the library " + xtraPath + " has no fault switch");
        ok = fromFile ? interpreter.run(tarvex::script::parseScript(script)) : runInteractive(interpreter);
        std::cout.flush();
    }
    xtra->close();
    return ok ? exitOk : exitScriptError;
}

}  // namespace

int main(int argc, char** argv) {
    environment::useBinaryStreams();
    environment::ignoreFileSizeSignal();
    if (argc > 1 && tarvex::standalone::isDataCommand(argv[1]))
        return tarvex::standalone::runDataCommand(std::vector<std::string>(argv + 1, argv + argc),
                                                  environment::defaultXtraPath(argv[0]), std::cin, std::cout,
                                                  std::cerr);
    Options options;
    std::string message;
    if (!parseCommandLine(argc, argv, options, message)) {
        std::cerr << "tarvex: " << message << " (tarvex --help tells more)\n";
        return exitUsage;
    }
    if (options.command == "help") {
        std::cout << usageText;
        return exitOk;
    }
    if (options.command == "inspect")
        return tarvex::standalone::inspectListFile(options.target, options.key, std::cout, std::cerr);
    try {
        return runProgram(options, argc > 0 ? argv[0] : nullptr);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
