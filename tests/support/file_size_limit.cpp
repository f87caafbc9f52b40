/*
 * The limit is set in a forked child so that the test process keeps its own, and the body's result
 * comes back as the child's exit status.
 */
#include "file_size_limit.h"

#if !defined(_WIN32)

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvex::testing {

int withFileSizeLimit(uint64_t limitBytes, const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit skips the exit handlers and stream buffers copied from the parent; the parent gets
        // just the low eight bits of the result.
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace tarvex::testing

#endif
