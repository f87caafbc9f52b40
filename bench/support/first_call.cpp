// Starting the benchmark again as a fresh process for each first call, and
// the child's side: one timed call, its outcome left in a file of the run's
// folder for the parent to read.
#include "first_call.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "test_files.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace tarvex::bench {

namespace {

constexpr const char* childSwitch = "--first-call";

// The parent's folder, in a child; empty in the parent.
std::string& givenFolder() {
    // The folder lives in a function-local static: firstCallOf() sets it through this reference,
    // and runFolder() and firstCallChild() read it.
    static std::string folder;
    return folder;
}

// Parent and child arrive at the same path, since the child's runFolder() is the folder the parent
// passed it. One name is enough because children run one at a time.
std::string resultFile() { return (std::filesystem::path(runFolder()) / "first-call-result.txt").string(); }

// This program's own path, to start it again.
std::string ownProgram() {
#if defined(_WIN32)
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, length);
#else
    // With an error code given, a failed lookup yields an empty path instead of throwing; no child
    // can then be started, and its pass counts as wrong.
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
#endif
}

// Runs `program` with the arguments and waits for it; true when it ran and
// exited with status 0.
bool runChild(const std::string& program, const std::vector<std::string>& arguments) {
#if defined(_WIN32)
    // Windows takes one command line, so each part is quoted to keep a path with spaces a single
    // argument.
    std::string line = "\"" + program + "\"";
    for (const std::string& a : arguments) line += " \"" + a + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    // Starts as a failure, so an exit code that can't be fetched is not taken for success.
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status == 0;
#else
    std::vector<char*> argv;
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // The pointers go into the strings of `all`, so they are taken only once it is complete: a
    // later insertion could move the strings.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    // A wait interrupted by a signal is taken up again; any other error counts as a failed child.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

}  // namespace

const std::string& runFolder() {
    if (!givenFolder().empty()) return givenFolder();
    // Reached only while no folder was given, so a child must call firstCallOf() before anything
    // that asks for the folder, or it would make a scratch folder of its own. The path is static
    // too, because a reference to it is returned.
    static const std::unique_ptr<testing::ScratchFolder> folder =
        std::make_unique<testing::ScratchFolder>("tarvex-bench-");
    static const std::string path = folder->path().string();
    return path;
}

bool firstCallChild() { return !givenFolder().empty(); }

const char* firstCallOf(int argc, char** argv) {
    // Exactly the program, the switch, the name and the folder. An empty folder is refused because
    // firstCallChild() takes empty to mean the parent.
    if (argc != 4 || std::strcmp(argv[1], childSwitch) != 0 || !argv[3][0]) return nullptr;
    givenFolder() = argv[3];
    return argv[2];
}

int reportFirstCall(double seconds, bool right) {
    // One line such as "0.0125 right", which timeFirstCalls() reads back as a number and a word.
    // The temporary stream closes at the end of the statement, so the file is written before the
    // process exits.
    std::ofstream(resultFile()) << seconds << (right ? " right\n" : " wrong\n");
    return right ? 0 : 1;
}

int runFirstCall(const char* name, std::span<const Workload> workloads, void (*prepare)()) {
    const auto w = std::find_if(workloads.begin(), workloads.end(),
                                [&](const Workload& each) { return std::strcmp(each.name, name) == 0; });
    if (w == workloads.end()) return reportFirstCall(0, false);
    if (prepare) prepare();
    using clock = std::chrono::steady_clock;
    const auto begin = clock::now();
    bool right = w->run();
    const double seconds = std::chrono::duration<double>(clock::now() - begin).count();
    // Checked after the clock has stopped, with 1 as the number of passes made in this process.
    // The check comes first in the expression, so it runs even when the call itself failed.
    if (w->check) right = w->check(1) && right;
    return reportFirstCall(seconds, right);
}

int firstCallPasses() { return runOnce() ? 1 : 5; }

std::map<std::string, Speed> timeFirstCalls(std::span<const char* const> names, int passes) {
    const std::string program = ownProgram();
    std::map<std::string, std::vector<double>> seconds;
    std::map<std::string, bool> right;
    for (const char* name : names) right[name] = true;
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t k = 0; k < names.size(); ++k) {
            // With three names, pass 0 runs them as 0, 1, 2 and pass 1 as 1, 2, 0.
            const char* name = names[(k + static_cast<size_t>(pass)) % names.size()];
            std::error_code ignored;
            // Without this, a child that ended before reporting would leave the previous child's
            // result to be read as its own.
            std::filesystem::remove(resultFile(), ignored);
            const bool ran = runChild(program, {childSwitch, name, runFolder()});
            double taken = 0;
            std::string verdict;
            std::ifstream(resultFile()) >> taken >> verdict;
            // A missing file leaves the verdict empty, which lands here as well. One bad pass
            // marks the name wrong for the whole run, whatever its other passes gave.
            if (!ran || verdict != "right") {
                right[name] = false;
                continue;
            }
            seconds[name].push_back(taken);
        }
    }
    std::map<std::string, Speed> speeds;
    std::printf("\nFirst calls, each in a fresh process (%d of each, in turn): fastest / median / slowest\n", passes);
    for (const char* name : names) {
        std::vector<double>& s = seconds[name];
        if (!right[name] || s.empty()) {
            noteWrong(std::string(name) + " first call");
            continue;
        }
        std::sort(s.begin(), s.end());
        // The middle of the sorted times: index 2 of five. An even count takes the upper of the
        // two middle ones.
        const double median = s[s.size() / 2];
        std::printf("%-24s %10.3f ms %10.3f ms %10.3f ms\n", name, s.front() * 1e3, median * 1e3, s.back() * 1e3);
        // Only passes per second are filled in, so 0.02 s becomes 50. A median of zero gets no
        // entry, which avoids dividing by it.
        if (median > 0) speeds[std::string(name) + " first call"] = Speed{0, 1 / median};
    }
    return speeds;
}

}  // namespace tarvex::bench
