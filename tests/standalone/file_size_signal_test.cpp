// `tarvex` under a file-size limit: a write past it fails with a code the
// script sees, instead of the signal ending the program.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

TEST(FileSizeSignal, AWritePastTheLimitGivesCodeFour) {
    const tarvex::testing::ScratchFolder folder("tarvex-xfsz-");
    const std::string script = folder.file("limit.ls");
    std::ofstream(script) << "put tvWriteFile(\"@/big.txt\", \"more than eight bytes\")\n"
                             "put tvWriteFile(\"@/small.txt\", \"tiny\")\n";
    const std::string program = (fs::path(TARVEX_XTRA_PATH).parent_path() / "tarvex").string();
    // The output goes through a pipe: a file would be under the limit too.
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The signal's default would end the program; tarvex must set it aside itself.
        signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        close(pipeEnds[0]);
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        execl(program.c_str(), program.c_str(), "run", script.c_str(), "--movie-path", folder.path().c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string printed;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(printed, "-- 4\n-- 0\n");
    EXPECT_EQ(fs::file_size(folder.path() / "big.txt"), 0u);
}

}  // namespace

#endif
