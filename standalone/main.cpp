// `tarvex`: the stand-alone host. It reads its command line with the command
// table and runs the command it names, each of which loads the built library
// through its exports: scripts run against it, its method table printed,
// list files shown as a tree or carried to JSON and back, enciphered texts
// read and written.
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/environment.h"
#include "cli/usage.h"
#include "commands/commands.h"
#include "lingo/interpreter.h"

namespace {

using namespace tarvex::standalone;

int runCommandOf(const CommandLine& line, const char* argv0) {
    switch (line.command) {
        case Command::run:
            return runCommand(line, argv0);
        case Command::interactive:
            return interactiveCommand(line, argv0);
        case Command::methods:
            return methodsCommand(line, argv0);
        case Command::inspect:
            return inspectCommand(line, argv0);
        case Command::exportList:
            return exportCommand(line, argv0);
        case Command::importList:
            return importCommand(line, argv0);
        case Command::decipher:
            return decipherCommand(line, argv0);
        case Command::encipher:
            return encipherCommand(line, argv0);
        case Command::help: {
            const CommandRow* topic = findCommand(line.operand(0));
            std::cout << (topic ? commandUsage(topic->command) : overviewUsage());
            return exitOk;
        }
    }
    return exitUsage;
}

// The commands that carry data out of and into files say 1 for an input they
// could not take, the others 2.
bool isDataCommand(Command command) {
    return command == Command::exportList || command == Command::importList || command == Command::decipher ||
           command == Command::encipher;
}

}  // namespace

int main(int argc, char** argv) {
    environment::useBinaryStreams();
    environment::ignoreFileSizeSignal();
    CommandLine line;
    std::string message;
    if (!parseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), line, message)) {
        const std::string name(commandRow(line.command).name);
        std::cerr << "tarvex: " << tarvex::lingo::visibleText(message, false) << " (tarvex "
                  << (name.empty() ? name : name + " ") << "--help tells more)\n";
        return exitUsage;
    }
    if (line.action == CommandLine::Action::help) {
        const bool one = line.command != Command::interactive && line.command != Command::help;
        std::cout << (one ? commandUsage(line.command) : overviewUsage());
        return exitOk;
    }
    const char* argv0 = argc > 0 ? argv[0] : nullptr;
    try {
        if (line.action == CommandLine::Action::version) return versionCommand(line, argv0);
        return runCommandOf(line, argv0);
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        std::cerr << "tarvex: out of memory\n";
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "tarvex: " << tarvex::lingo::visibleText(e.what(), false) << '\n';
    }
    return isDataCommand(line.command) ? exitScriptError : exitUsage;
}
