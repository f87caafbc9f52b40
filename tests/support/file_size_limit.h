// Write-failure tests: a child process whose files may not grow past a limit.
#pragma once

#if !defined(_WIN32)

#include <cstdint>
#include <functional>

namespace tarvex::testing {

// Runs `body` in a child process that may not make a file larger than
// `limitBytes` (a write past it fails instead of raising a signal); gives the
// child's exit status, which is what `body` returned, or -1 when the child
// could not run or did not exit.
int withFileSizeLimit(uint64_t limitBytes, const std::function<int()>& body);

}  // namespace tarvex::testing

#endif
