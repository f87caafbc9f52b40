// A fixture for the methods that work on an open file: a small file the test
// builds, opened as tvGetFile would open it, and its bytes read back after
// closing it (an exclusive open keeps other readers out on Windows).
#pragma once

#include <string>
#include <string_view>

#include "fileaccess/file_pointer.h"
#include "fileaccess/open_file.h"
#include "test_host.h"

namespace tarvex::testing {

class OpenFileFixture : public HostFixture {
protected:
    void TearDown() override {
        if (fileNum_ != 0) closeScriptFile(fileNum_);
        fileNum_ = 0;
        HostFixture::TearDown();
    }

    // Writes `bytes` into the test's file and opens it with `mode` ("w" to
    // write, "r" to read only); the pointer is at `pointer`. Gives the fileNum.
    int32_t open(std::string_view bytes, const char* mode = "w", uint32_t pointer = 0) {
        if (fileNum_ != 0) closeScriptFile(fileNum_);
        writeFileBytes(filePath(), bytes);
        fileNum_ = openScriptFile(filePath().c_str(), mode);
        EXPECT_NE(fileNum_, 0) << "could not open " << filePath();
        if (pointer != 0) {
            EXPECT_TRUE(seekFrom(scriptFile(fileNum_), static_cast<int32_t>(pointer), "s"));
        }
        return fileNum_;
    }
    ScriptValue file() { return integer(fileNum_); }
    uint32_t pointer() const { return currentPosition(scriptFile(fileNum_)); }
    // Closes the file and gives its bytes.
    std::string closeAndRead() {
        closeScriptFile(fileNum_);
        fileNum_ = 0;
        return readFileBytes(filePath());
    }
    std::string filePath() const { return path("data.bin"); }
    // A number that names no open file.
    ScriptValue noOpenFile() { return integer(0x7FFF0001); }

private:
    int32_t fileNum_ = 0;
};

}  // namespace tarvex::testing
