// `tarvex` with a standard output that takes nothing (/dev/full): every
// command that prints says so and exits 1 instead of reporting success.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// Runs the real tarvex program with a standard output that refuses what is written, and checks
// that each listed command reports this on standard error and exits with 1. runToFullDevice starts
// the program in a child process, collects its error text through a pipe and returns both results
// as an Ended. The status stays -1 when no exit status came back, as after a failed fork or an end
// by signal.
struct Ended {
    int status = -1;
    std::string errors;
};

// Runs tarvex with `args`, standard input from `input`, standard output to
// /dev/full.
Ended runToFullDevice(const std::vector<std::string>& args, const std::string& input) {
    const std::string program = (fs::path(TARVEX_XTRA_PATH).parent_path() / "tarvex").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    if (pipe(pipeEnds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        const int full = open("/dev/full", O_WRONLY);
        const int in = open(input.c_str(), O_RDONLY);
        // Statuses 126 and 127 tell a failed preparation and a failed start apart from the 1 the
        // test expects.
        if (full < 0 || in < 0) _exit(126);
        close(pipeEnds[0]);
        dup2(in, 0);
        dup2(full, 1);
        dup2(pipeEnds[1], 2);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent has to give up its own write end, or the loop below would never see the end of
    // the pipe.
    close(pipeEnds[1]);
    Ended ended;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        ended.errors.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    // The wait comes after the pipe is read to its end, so a child with more to say than a pipe
    // holds cannot block for ever.
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) ended.status = WEXITSTATUS(status);
    return ended;
}

TEST(FullOutput, EveryCommandThatPrintsFails) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const tarvex::testing::ScratchFolder folder("tarvex-full-");
    const std::string script = folder.file("print.ls");
    std::ofstream(script) << "put \"a line\"\n";
    const std::string commands = std::string(TARVEX_SOURCE_DIR) + "/tests/scripts/commands/";
    const std::string xtra = TARVEX_XTRA_PATH;
    const struct {
        const char* name;
        std::vector<std::string> args;
        // inspect - and the interactive mode read their standard input. The other rows get the
        // script only because the child needs a file it can open.
        std::string input;
        const char* message;
    } kCommands[] = {
        {"run", {"run", script, "--xtra", xtra}, script, "tarvex run: cannot write standard output\n"},
        {"interactive", {"--xtra", xtra}, script, "tarvex: cannot write standard output\n"},
        {"methods", {"methods", "--xtra", xtra}, script, "tarvex methods: cannot write standard output\n"},
        {"inspect", {"inspect", "-"}, commands + "data.lst", "tarvex inspect: cannot write standard output\n"},
        {"export", {"export", commands + "data.lst"}, script, "tarvex export: cannot write standard output\n"},
        {"decipher",
         {"decipher", commands + "note.enc", "--key", "pw", "--xtra", xtra},
         script,
         "tarvex decipher: cannot write standard output\n"},
    };
    for (const auto& c : kCommands) {
        SCOPED_TRACE(c.name);
        const Ended ended = runToFullDevice(c.args, c.input);
        EXPECT_EQ(ended.status, 1);
        EXPECT_EQ(ended.errors, c.message);
    }
}

}  // namespace

#endif
