// Helpers for the file-access tests: opening test files and running this test
// binary again as a second process.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "fileaccess/open_file.h"
#include "platform/platform.h"
#include "process_state.h"

namespace tarvex::testing {

// Runs the tests named by `filter` in a new process of this binary, with the
// environment variable `name` set to `value`; gives its exit status. The
// tests of a second process are disabled in the usual run and enabled here.
inline int runSelf(const std::string& filter, const char* name, const std::string& value) {
    const ScopedEnvironment setting(name, value);
    const std::string self = ::testing::internal::GetArgvs().front();
    std::string command = "\"" + self + "\" --gtest_also_run_disabled_tests --gtest_filter=" + filter;
#if defined(_WIN32)
    command = "\"" + command + "\"";  // cmd /c strips one pair of quotes
#endif
    return std::system(command.c_str());
}

// Opens a file that the test made, for reading and writing.
inline FileHandle openForTest(const std::string& path, uint32_t flags = openRead | openWrite | openOrCreate) {
    FileHandle file = noFile;
    EXPECT_EQ(openFile(path.c_str(), flags, file), 0) << path;
    return file;
}

// The bytes of an open file, read through its own handle (another open would
// be refused while it is held); the pointer stays where it was.
inline std::string contentOf(FileHandle file) {
    uint64_t pointer = 0;
    uint64_t ignored = 0;
    std::string bytes;
    if (!platform::seekHandle(file, 0, platform::Origin::current, pointer).ok) return bytes;
    platform::seekHandle(file, 0, platform::Origin::start, ignored);
    char buffer[4096];
    uint32_t got = 0;
    while (platform::readHandle(file, buffer, sizeof buffer, got).ok && got > 0) bytes.append(buffer, got);
    platform::seekHandle(file, static_cast<int64_t>(pointer), platform::Origin::start, ignored);
    return bytes;
}

// Closes the file at the end of a scope.
class ScopedFile {
public:
    explicit ScopedFile(FileHandle file) : file_(file) {}
    ~ScopedFile() {
        if (file_ != noFile) closeFile(file_);
    }
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;
    FileHandle get() const { return file_; }
    operator FileHandle() const { return file_; }

private:
    FileHandle file_;
};

}  // namespace tarvex::testing
