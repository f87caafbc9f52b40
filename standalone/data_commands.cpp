// The command line of the data commands, the library they load, and the
// helpers they share.
#include "data_commands.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <memory>
#include <new>
#include <ostream>
#include <sstream>

#include "cipher_commands.h"
#include "json_export.h"

namespace tarvex::standalone {
namespace {

// Takes one data command from its words to an exit status: runDataCommand checks the name,
// parseDataOptions turns the rest into a DataOptions, and runParsed passes that to the function
// that does the work. Export goes there directly; the other three first load the library, with one
// StandaloneHost serving both it and the command. The call helpers pass script values through the
// library and give their references back to that host. A refused command line or a failed load
// ends with 2, an exception with 1.
struct DataOptions {
    std::vector<std::string> files;
    std::string key;
    bool haveKey = false;
    std::string xtra;
};

// Parses what follows the command's name; false with a message. No message
// repeats an argument that is not an option, since a key typed without
// --key would be shown.
bool parseDataOptions(const std::vector<std::string>& args, size_t fileCount, DataOptions& options,
                      std::string& message) {
    const std::string& command = args[0];
    // Export runs without the library, so --xtra is an unknown option for it.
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
            // A lone "-" has size 1 and misses this branch, so it counts as a file; a file name
            // such as "-list" has to be written "./-list".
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
        // The next word is taken as it stands, even with a leading dash: "--key --xtra" makes the
        // key "--xtra". An option given twice keeps its last value.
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
    // An empty key covers both a missing --key and --key "". Import and export go on with an empty
    // key.
    if ((command == "decipher" || command == "encipher") && options.key.empty()) {
        message = command + " needs --key KEY, and a KEY that is not empty";
        return false;
    }
    return true;
}

int runParsed(const std::string& command, const DataOptions& options, const std::string& defaultXtraPath,
              std::istream& in, std::ostream& out, std::ostream& errors) {
    if (command == "export") return exportListFile(options.files[0], options.key, out, errors);
    // Declared before the library so that it is destroyed after it: the library is loaded with a
    // reference to this host.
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

}  // namespace

bool isDataCommand(const std::string& word) {
    return word == "export" || word == "import" || word == "decipher" || word == "encipher";
}

int runDataCommand(const std::vector<std::string>& args, const std::string& defaultXtraPath, std::istream& in,
                   std::ostream& out, std::ostream& errors) {
    // The empty test comes first because args[0] needs an element; this refusal prints nothing.
    if (args.empty() || !isDataCommand(args[0])) return 2;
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

bool writeOutput(std::ostream& out, const std::string& bytes, const char* command, std::ostream& errors) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may fail only when flushed, so the stream is tested after this.
    out.flush();
    if (out) return true;
    errors << command << ": cannot write standard output\n";
    return false;
}

bool readAll(const std::string& path, std::istream& in, std::string& bytes) try {
    if (path == "-") {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !in.bad();
    }
    // A folder opens as a stream on some systems; it holds no bytes to read.
    std::error_code error;
    // With an error code this does not throw; a missing path gives false here and then fails to
    // open below.
    if (std::filesystem::is_directory(path, error)) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream content;
    // An empty file sets the fail bit on content, not on file, so it still reads as success with
    // no bytes.
    content << file.rdbuf();
    if (file.bad()) return false;
    bytes = content.str();
    return true;
} catch (const std::ios_base::failure&) {
    return false;
}

}  // namespace tarvex::standalone
