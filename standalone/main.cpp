// `tarvex`: the stand-alone host. It loads the built library through its
// exports and runs scripts against it, prints the method table it registered,
// and shows list files as a tree.
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "lingo/interpreter.h"
#include "lingo/syntax.h"
#include "listtools/list_view.h"
#include "loader/loader.h"
#include "services/host_services.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif
#if defined(TARVEX_HAVE_LIBEDIT)
#include <editline/readline.h>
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
// A write past a file-size limit then fails with a code the script sees,
// instead of the signal ending the program with the file half written.
void ignoreFileSizeSignal() {
#if !defined(_WIN32)
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool setAppDataFolder(const std::string& folder, std::string& message) {
#if defined(_WIN32)
    (void)folder;
    message =
        "--appdata is not available in the Windows build: the library asks the Windows shell for the "
        "application-data folder; name files \"@/NAME\" and use --movie-path instead";
    return false;
#else
    std::error_code error;
    // A folder that is not there yet is made by the library on the first
    // write, as for a new user; only something else of that name is refused.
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

bool standardInputIsTerminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

// The per-user application-data folder, as the library finds it on this
// system; empty when there is none.
std::string userDataFolder() {
#if defined(_WIN32)
    const char* folder = std::getenv("APPDATA");
    return folder ? folder : "";
#else
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data) return data;
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.local/share" : std::string();
#endif
}

// Where the interactive history is kept: tarvex/history in the user's data
// folder; empty when there is no such folder.
std::string historyPath() {
    const std::string folder = userDataFolder();
    if (folder.empty()) return {};
    return (fs::path(folder) / "tarvex" / "history").string();
}

// Lines from standard input: on a terminal with a prompt, line editing and
// a history where the build has a line editor; otherwise plain lines.
class LineReader {
public:
    LineReader(bool terminal, std::string historyFile) : terminal_(terminal), historyFile_(std::move(historyFile)) {
#if defined(TARVEX_HAVE_LIBEDIT)
        if (terminal_ && !historyFile_.empty()) read_history(historyFile_.c_str());
#endif
    }
    ~LineReader() {
#if defined(TARVEX_HAVE_LIBEDIT)
        if (terminal_ && !historyFile_.empty() && remembered_) {
            std::error_code error;
            fs::create_directories(fs::path(historyFile_).parent_path(), error);
            stifle_history(1000);
            write_history(historyFile_.c_str());
        }
#endif
    }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool read(const char* prompt, std::string& line) {
#if defined(TARVEX_HAVE_LIBEDIT)
        if (terminal_) {
            char* got = readline(prompt);
            if (!got) return false;
            line = got;
            std::free(got);
            return true;
        }
#endif
        if (terminal_) {
            std::cout << prompt;
            std::cout.flush();
        }
        return static_cast<bool>(std::getline(std::cin, line));
    }
    // A whole statement, once read, goes into the history.
    void remember(const std::string& statement) {
#if defined(TARVEX_HAVE_LIBEDIT)
        if (!terminal_) return;
        std::string entry = statement;
        while (!entry.empty() && (entry.back() == '\n' || entry.back() == '\r')) entry.pop_back();
        if (entry.empty()) return;
        add_history(entry.c_str());
        remembered_ = true;
#else
        (void)statement;
#endif
    }

private:
    bool terminal_;
    std::string historyFile_;
    bool remembered_ = false;
};

}  // namespace environment

struct Options {
    std::string command;  // "run", "interactive", "methods", "inspect", "help", "version"
    std::string target;   // the script or the list file
    std::string appData;
    std::string moviePath;
    std::string product = "Director";
    std::string xtra;
    std::string key;
    bool keepGoing = false;
    bool echo = false;
    std::string failAllocation;  // an ordinal from 1, or empty
    std::string failIo;
};

bool isCommand(const std::string& word) { return word == "run" || word == "methods" || word == "inspect"; }

// Parses the command line; false with a message on a mistake. Options may
// stand anywhere, as --name VALUE or --name=VALUE; "--" ends them.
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

// Reads the whole script; false with the system's reason when it cannot be read.
bool readScript(const std::string& name, std::string& text, std::string& reason) {
    if (name == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        reason = "standard input cannot be read";
        return !std::cin.bad();
    }
    std::error_code error;
    if (fs::is_directory(name, error)) {
        reason = "it is a folder";
        return false;
    }
    errno = 0;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) {
        reason = errno != 0 ? std::strerror(errno) : "it cannot be opened";
        return false;
    }
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    if (failed) reason = errno != 0 ? std::strerror(errno) : "a read failed";
    std::fclose(file);
    return !failed;
}

// The loaded library's methods, as the interpreter calls them.
class XtraMethods : public tarvex::lingo::ScriptMethods {
public:
    explicit XtraMethods(LoadedXtra& xtra) : xtra_(xtra) {}
    const tarvex::standalone::MethodInfo* find(const std::string& name) const override { return xtra_.find(name); }
    tarvex::HostStatus call(int32_t number, std::vector<tarvex::ScriptValue>& arguments,
                            tarvex::ScriptValue& result) override {
        return xtra_.call(number, arguments, result);
    }
    std::vector<std::string> names() const override {
        std::vector<std::string> out;
        for (const auto& method : xtra_.methods()) out.push_back(method.name);
        return out;
    }

private:
    LoadedXtra& xtra_;
};

// Reads statements line by line; a statement that opens a block runs once
// its block is complete. Errors never end the session; `quit` or the end of
// the input does. True unless the last statement failed.
bool runInteractive(tarvex::lingo::Interpreter& interpreter, environment::LineReader& reader) {
    std::string pending;
    int pendingFirstLine = 1;
    int lineNumber = 0;
    std::string line;
    while (reader.read(pending.empty() ? "tarvex> " : "...> ", line)) {
        ++lineNumber;
        if (pending.empty()) pendingFirstLine = lineNumber;
        pending += line;
        pending += '\n';
        const tarvex::lingo::Program program = tarvex::lingo::parseScript(pending, pendingFirstLine);
        if (program.incomplete) continue;
        reader.remember(pending);
        interpreter.run(program);
        std::cout.flush();
        pending.clear();
        if (interpreter.quitRequested()) break;
    }
    if (!pending.empty()) interpreter.run(tarvex::lingo::parseScript(pending, pendingFirstLine));
    return !interpreter.lastFailed();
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
    std::cerr << "tarvex: " << tarvex::lingo::visibleText(message, false) << '\n';
    return exitUsage;
}

// tarvex inspect: standard input, a file as named, or a name resolved as a
// script's would be; otherwise an error that says where it looked.
int inspect(const Options& options) {
    if (options.target == "-") {
        const std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        if (std::cin.bad()) return fail("inspect: standard input cannot be read");
        return tarvex::standalone::inspectListBytes(bytes, options.key, std::cout);
    }
    const std::string& name = options.target;
    std::vector<fs::path> places{fs::path(name)};
    const bool bare = name.find_first_of("/\\:") == std::string::npos;
    if (bare) {
        const std::string folder = options.appData.empty() ? environment::userDataFolder() : options.appData;
        if (!folder.empty()) places.push_back(fs::path(folder) / name);
    } else if (name.rfind("@/", 0) == 0 || name.rfind("@\\", 0) == 0) {
        std::error_code error;
        const fs::path movie = options.moviePath.empty() ? fs::current_path(error) : fs::path(options.moviePath);
        places.push_back(movie / name.substr(2));
    }
    std::string looked;
    for (const fs::path& place : places) {
        std::error_code error;
        if (fs::is_regular_file(place, error))
            return tarvex::standalone::inspectListFile(place.string(), options.key, std::cout, std::cerr);
        if (!looked.empty()) looked += ", ";
        looked += place.string();
    }
    return fail("inspect: no file " + name + " (looked at " + looked + ")");
}

int runProgram(const Options& options, const char* argv0) {
    std::string script;
    std::string reason;
    if (options.command == "run" && !readScript(options.target, script, reason))
        return fail("cannot read the script " + options.target + ": " + reason);
    // The history lives in the user's own data folder, wherever --appdata
    // points the library.
    const std::string historyFile = environment::historyPath();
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
        tarvex::lingo::Interpreter interpreter(host, &methods, std::cout, std::cerr, name,
                                               options.keepGoing || !fromFile);
        interpreter.setEcho(options.echo);
        // The failure switches count from the script's first statement on.
        if (!options.failAllocation.empty())
            host.failAllocation(static_cast<uint32_t>(std::stoul(options.failAllocation)));
        if (!options.failIo.empty() && !xtra->failIo(static_cast<uint32_t>(std::stoul(options.failIo))))
            return fail("--fail-io: the library " + xtraPath + " has no fault switch");
        if (fromFile) {
            ok = interpreter.run(tarvex::lingo::parseScript(script), true);
        } else {
            const bool terminal = environment::standardInputIsTerminal();
            environment::LineReader reader(terminal, historyFile);
            if (terminal)
                std::cout << "tarvex " << TARVEX_VERSION << ", a Lingo workbench on " << xtraPath << "\n"
                          << "Type Lingo statements; put shows a value. quit or Ctrl-D ends.\n";
            ok = runInteractive(interpreter, reader);
            if (terminal) std::cout << '\n';
        }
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
        std::cerr << "tarvex: " << tarvex::lingo::visibleText(message, false) << " (tarvex --help tells more)\n";
        return exitUsage;
    }
    if (options.command == "help") {
        std::cout << usageText;
        return exitOk;
    }
    if (options.command == "version") {
        std::cout << "tarvex " << TARVEX_VERSION << '\n';
        return exitOk;
    }
    try {
        if (options.command == "inspect") return inspect(options);
        return runProgram(options, argc > 0 ? argv[0] : nullptr);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
