// The command line: the options of every command, how they are read, and
// the usage text and exit statuses the program gives.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarvex::standalone {

constexpr int exitOk = 0;
constexpr int exitScriptError = 1;
constexpr int exitUsage = 2;

// What `tarvex --help` prints.
extern const char usageText[];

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
    bool traceIo = false;
};

// Parses the command line of the script commands (run, methods, inspect and
// the interactive mode); false with a message on a mistake. Options may
// stand anywhere, as --name VALUE or --name=VALUE; "--" ends them.
bool parseCommandLine(int argc, char** argv, Options& options, std::string& message);

// The command line of the data commands: export, import, decipher, encipher.
struct DataOptions {
    std::vector<std::string> files;
    std::string key;
    bool haveKey = false;
    std::string xtra;
};

// True for "export", "import", "decipher" and "encipher".
bool isDataCommand(const std::string& word);

// Parses what follows a data command's name in `args` (its name first), which
// takes `fileCount` files; false with a message.
bool parseDataOptions(const std::vector<std::string>& args, size_t fileCount, DataOptions& options,
                      std::string& message);

// Prints "tarvex: MESSAGE" on standard error, after what standard output
// holds, and gives the status of an unusable command line or library.
int fail(const std::string& message);

}  // namespace tarvex::standalone
