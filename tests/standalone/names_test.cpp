// The program copies no rule of the library's about names: `inspect` finds a
// list file wherever a script's tvWriteList of the same name put it, and the
// program's data folder is the one the library's OS layer finds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/environment.h"
#include "cli/session.h"
#include "commands/commands.h"
#include "loader/method_calls.h"
#include "platform/platform.h"
#include "test_files.h"
#include "xtra_test_support.h"

namespace tarvex::standalone {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the scope, or unsets it (null); the old
// value comes back.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const char* value) : name_(name) {
        // getenv returns a pointer into the environment, which the set below may overwrite, so the
        // old value is copied first. An unset variable leaves old_ empty, which is not the same as
        // a variable set to an empty string.
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    // Restores by the same route: a variable that was unset before is unset again instead of being
    // left as an empty string.
    ~EnvironmentValue() { set(old_ ? old_->c_str() : nullptr); }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    void set(const char* value) {
#if defined(_WIN32)
        // _putenv_s removes the variable when given an empty string, so null and "" have the same
        // effect here, while the POSIX branch keeps them apart.
        _putenv_s(name_, value ? value : "");
#else
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
#endif
    }
    // Only the pointer is kept and the destructor uses it again, so the name must outlive this
    // object; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

// The current folder changed for the scope.
class InFolder {
public:
    // The initializer reads the current folder before the body changes it; the other way round,
    // the destructor would return to the new folder.
    explicit InFolder(const fs::path& folder) : old_(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(old_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path old_;
};

CommandLine readLine(const std::vector<std::string>& args) {
    CommandLine line;
    std::string message;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. A line that fails to parse is reported and still returned.
    EXPECT_TRUE(parseCommandLine(args, line, message)) << message;
    return line;
}

// What `tarvex inspect` prints for the command line, and its exit status.
int inspect(const CommandLine& line, std::string& printed) {
    std::ostringstream out;
    std::streambuf* const old = std::cout.rdbuf(out.rdbuf());
    const int status = inspectCommand(line, nullptr);
    // The old buffer must be back before out goes out of scope, or std::cout would keep a pointer
    // to a destroyed buffer.
    std::cout.rdbuf(old);
    printed = out.str();
    return status;
}

TEST(Names, InspectFindsWhatAScriptOfTheSameNameWrote) {
    const struct {
        const char* name;
        const char* file;
        const char* product;
        bool posixOnly;  // a bare name lands in the application-data folder
    } kNames[] = {
        {"bare name", "bare.lst", "Director", true},
        {"movie folder", "@/movie.lst", "Director", false},
        {"movie folder, backslash", "@\\back.lst", "Director", false},
        {"movie subfolder", "@/sub/deep.lst", "Director", false},
        {"@ of another product", "@/other.lst", "Authorware", false},
        {"relative with a folder", "rel/here.lst", "Director", false},
    };
    testing::ScratchFolder scratch("tarvex-names-");
    // Two separate folders, so that a name resolved against movie by one side and against current
    // by the other misses the file.
    const fs::path movie = scratch.path() / "movie";
    const fs::path current = scratch.path() / "current";
    // Just these two folders are made; sub and rel, which two of the names go through, are not
    // created here.
    fs::create_directories(movie);
    fs::create_directories(current);
    // Declared after scratch and so destroyed before it: the process has left the folder by the
    // time scratch's own destructor runs.
    InFolder inCurrent(current);
    // A relative $XDG_DATA_HOME is no data folder; $HOME's is.
    EnvironmentValue home("HOME", scratch.file("home").c_str());
    EnvironmentValue dataHome("XDG_DATA_HOME", "relative");
    // Each row has a file name of its own, so a file left by an earlier row cannot satisfy a later
    // one.
    for (const auto& c : kNames) {
        SCOPED_TRACE(c.name);
#if defined(_WIN32)
        if (c.posixOnly) continue;
#endif
        // One parsed line serves both the writing session and inspect, so both get the same movie
        // path and product.
        const CommandLine line = readLine(
            {"inspect", c.file, "--xtra", testing::xtraPath(), "--movie-path", movie.string(), "--product", c.product});
        Session session;
        ASSERT_TRUE(openSession(line, nullptr, session));
        std::vector<ScriptValue> arguments = {session.host->makeString(c.file), session.host->makeList()};
        session.host->append(arguments[1], session.host->makeInteger(7));
        // Starts at -1 so that the check for 0 below cannot pass on a value the call never set.
        int32_t code = -1;
        std::string message;
        ASSERT_TRUE(callForInteger(*session.xtra, *session.host, "tvWriteList", arguments, code, message)) << message;
        ASSERT_EQ(code, 0);
        // The writing session's library is closed before inspect runs, and inspect gets nothing
        // but the line, so the 7 it prints has to come from what was written to disk.
        session.xtra->close();

        std::string printed;
        EXPECT_EQ(inspect(line, printed), exitOk);
        EXPECT_NE(printed.find("integer 7"), std::string::npos) << printed;
    }
}

#if !defined(_WIN32)
TEST(Names, TheDataFolderIsTheOneTheLibraryFinds) {
    const struct {
        const char* name;
        const char* dataHome;
        const char* home;
    } kFolders[] = {
        {"absolute XDG_DATA_HOME", "/data/home", "/home/u"},
        {"relative XDG_DATA_HOME", "data/home", "/home/u"},
        {"empty XDG_DATA_HOME", "", "/home/u"},
        {"no XDG_DATA_HOME", nullptr, "/home/u"},
        {"neither", nullptr, nullptr},
        {"empty HOME", nullptr, ""},
    };
    // The table holds no expected paths: both lookups run under the same two variables, and the
    // test asks for agreement, not for a particular folder.
    for (const auto& c : kFolders) {
        SCOPED_TRACE(c.name);
        EnvironmentValue dataHome("XDG_DATA_HOME", c.dataHome);
        EnvironmentValue home("HOME", c.home);
        char library[1025] = {};
        // A false return counts as an empty string, so where the library finds no folder the
        // program must return an empty one too.
        const std::string expected = platform::userDataFolder(library, sizeof library) ? library : "";
        EXPECT_EQ(environment::userDataFolder(), expected);
    }
}
#endif

}  // namespace
}  // namespace tarvex::standalone
