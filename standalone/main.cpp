// `tarvex`: the stand-alone host. It reads its command line and runs the
// command it names, each of which loads the built library through its exports:
// scripts run against it, its method table printed, list files shown as a
// tree or carried to JSON and back, enciphered texts read and written.
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/environment.h"
#include "commands/commands.h"
#include "lingo/interpreter.h"
#include "loader/loader.h"
#include "services/host_services.h"

namespace {

using namespace tarvex::standalone;

int runParsed(const std::string& command, const DataOptions& options, const std::string& defaultXtraPath,
              std::istream& in, std::ostream& out, std::ostream& errors) {
    if (command == "export") return exportListFile(options.files[0], options.key, out, errors);
    StandaloneHost host;
    const std::string path = options.xtra.empty() ? defaultXtraPath : options.xtra;
    std::string error;
    std::unique_ptr<LoadedXtra> xtra = LoadedXtra::load(path, host, error);
    if (!xtra) {
        errors << "tarvex: " << (error.empty() ? "cannot load the library " + path : error) << '\n';
        return 2;
    }
    int status = 1;
    if (command == "import")
        status = importListFile(*xtra, host, options.files[0], options.files[1], options.key, in, errors);
    else if (command == "decipher")
        status = decipherFile(*xtra, host, options.files[0], options.key, out, errors);
    else
        status = encipherFile(*xtra, host, options.files[0], options.key, in, errors);
    xtra->close();
    return status;
}

// Runs the data command in `args` (its name first): 0 done, 1 when the file or
// the input was refused, 2 for a mistake on the command line or a library that
// cannot be loaded.
int runDataCommand(const std::vector<std::string>& args, const std::string& defaultXtraPath, std::istream& in,
                   std::ostream& out, std::ostream& errors) {
    DataOptions options;
    std::string message;
    if (!parseDataOptions(args, args[0] == "import" ? 2 : 1, options, message)) {
        errors << "tarvex: " << message << " (tarvex --help tells more)\n";
        return 2;
    }
    try {
        return runParsed(args[0], options, defaultXtraPath, in, out, errors);
    } catch (const std::bad_alloc&) {
        errors << "tarvex: out of memory\n";
    } catch (const std::exception& e) {
        errors << "tarvex: " << e.what() << '\n';
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    environment::useBinaryStreams();
    environment::ignoreFileSizeSignal();
    if (argc > 1 && isDataCommand(argv[1]))
        return runDataCommand(std::vector<std::string>(argv + 1, argv + argc), environment::defaultXtraPath(argv[0]),
                              std::cin, std::cout, std::cerr);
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
    const char* argv0 = argc > 0 ? argv[0] : nullptr;
    try {
        if (options.command == "version") return versionCommand(options, argv0);
        if (options.command == "inspect") return inspectCommand(options);
        if (options.command == "run") return runCommand(options, argv0);
        if (options.command == "methods") return methodsCommand(options, argv0);
        return interactiveCommand(options, argv0);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
