// The interactive `tarvex` on a terminal of its own: Ctrl-C stops the running
// statement and returns to the prompt, a second Ctrl-C in a row at the prompt
// leaves, and the history is saved after every entry.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// A program on the far side of a pseudo-terminal.
class Terminal {
public:
    Terminal(const std::string& program, const std::string& dataFolder) {
        child_ = forkpty(&fd_, nullptr, nullptr, nullptr);
        if (child_ == 0) {
            setenv("XDG_DATA_HOME", dataFolder.c_str(), 1);
            execl(program.c_str(), program.c_str(), "--xtra", TARVEX_XTRA_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Terminal() {
        if (child_ > 0 && !ended_) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    bool started() const { return child_ > 0; }
    void type(const std::string& keys) {
        ASSERT_EQ(write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // Reads until `wanted` has appeared after what earlier waits consumed;
    // false after 30 seconds without it.
    bool waitFor(const std::string& wanted) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            const size_t at = seen_.find(wanted, consumed_);
            if (at != std::string::npos) {
                consumed_ = at + wanted.size();
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[512];
            const ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got <= 0) return false;
            seen_.append(buffer, static_cast<size_t>(got));
        }
    }
    // The exit status, or -1 when the program has not ended within 30 seconds.
    int exitStatus() {
        for (int i = 0; i < 300; ++i) {
            int status = 0;
            if (waitpid(child_, &status, WNOHANG) == child_) {
                ended_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            pollfd p{fd_, POLLIN, 0};
            char buffer[512];
            if (poll(&p, 1, 100) > 0 && read(fd_, buffer, sizeof buffer) > 0) continue;
        }
        return -1;
    }
    const std::string& seen() const { return seen_; }

private:
    int fd_ = -1;
    pid_t child_ = -1;
    bool ended_ = false;
    std::string seen_;
    size_t consumed_ = 0;
};

std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TerminalSession, CtrlCStopsTheStatementAndASecondOneLeaves) {
    const tarvex::testing::ScratchFolder folder("tarvex-terminal-");
    const std::string program = (fs::path(TARVEX_XTRA_PATH).parent_path() / "tarvex").string();
    Terminal terminal(program, folder.path().string());
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitFor("tarvex> ")) << terminal.seen();
    terminal.type("repeat while TRUE\r");
    ASSERT_TRUE(terminal.waitFor("...> ")) << terminal.seen();
    // Ctrl-C once the line is read: the loop runs, or is about to.
    terminal.type("end repeat\r");
    ASSERT_TRUE(terminal.waitFor("end repeat\r\n")) << terminal.seen();
    terminal.type("\x03");
    ASSERT_TRUE(terminal.waitFor("stdin:1: interrupted (Ctrl-C)")) << terminal.seen();
    ASSERT_TRUE(terminal.waitFor("tarvex> ")) << terminal.seen();
    terminal.type("put 1 + 1\r");
    ASSERT_TRUE(terminal.waitFor("-- 2")) << terminal.seen();
    ASSERT_TRUE(terminal.waitFor("tarvex> ")) << terminal.seen();
    // Saved after every entry, while the session goes on.
    const std::string history = fileText(folder.path() / "tarvex" / "history");
    EXPECT_NE(history.find("end\\040repeat"), std::string::npos) << history;
    EXPECT_NE(history.find("put\\0401\\040+\\0401"), std::string::npos) << history;
    // A Ctrl-C at the prompt drops the line being typed; a second one leaves.
    terminal.type("put 3");
    ASSERT_TRUE(terminal.waitFor("put 3")) << terminal.seen();
    terminal.type("\x03");
    ASSERT_TRUE(terminal.waitFor("(Ctrl-C again or Ctrl-D leaves)")) << terminal.seen();
    ASSERT_TRUE(terminal.waitFor("tarvex> ")) << terminal.seen();
    terminal.type("\x03");
    EXPECT_EQ(terminal.exitStatus(), 0) << terminal.seen();
    EXPECT_EQ(terminal.seen().find("-- 3"), std::string::npos) << terminal.seen();
}

}  // namespace

#endif
