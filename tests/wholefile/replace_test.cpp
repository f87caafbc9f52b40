// What a whole-file replace leaves, seen from outside: tvWriteFile,
// tvWriteBinFile and tvWriteList keep the old file's permission bits, turn a
// link at the name into a file of its own, leave nothing but the file in its
// folder, and, where no file can be made beside it, write in place with the
// size reserved first, so that a full disk leaves the old content whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/result_codes.h"
#include "platform/platform.h"
#include "whole_file_fixture.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using testing::WholeFiles;

// The fault seam armed for a scope.
class ScopedFaults {
public:
    explicit ScopedFaults(const platform::FaultPlan& plan) { platform::setFaults(plan); }
    ~ScopedFaults() { platform::clearFaults(); }
    ScopedFaults(const ScopedFaults&) = delete;
    ScopedFaults& operator=(const ScopedFaults&) = delete;
};

class Replace : public WholeFiles {
protected:
    // The three methods that replace a file whole, each writing `bytes`
    // (tvWriteList: a list of that text) to `name`; each gives its code.
    struct Writer {
        const char* name;
        std::function<int32_t(Replace&, const std::string& path, const std::string& bytes)> write;
    };
    static std::vector<Writer> writers() {
        return {
            {"tvWriteFile",
             [](Replace& t, const std::string& p, const std::string& b) {
                 return t.codeOf(t.call(tvWriteFile, {t.text(p), t.text(b)}));
             }},
            {"tvWriteFile with a key",
             [](Replace& t, const std::string& p, const std::string& b) {
                 return t.codeOf(t.call(tvWriteFile, {t.text(p), t.text(b), t.text("key")}));
             }},
            {"tvWriteBinFile",
             [](Replace& t, const std::string& p, const std::string& b) {
                 const ScriptValue bytes = t.list();
                 for (const char c : b) t.host().append(bytes, t.integer(static_cast<uint8_t>(c)));
                 return t.codeOf(t.call(tvWriteBinFile, {t.text(p), bytes}));
             }},
            {"tvWriteList",
             [](Replace& t, const std::string& p, const std::string& b) {
                 return t.host().integerOf(t.call(tvWriteList, {t.text(p), t.list({t.text(b)})}).result);
             }},
        };
    }
    // The names in the test's folder.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder())) found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
};

using Names = std::vector<std::string>;

// A link at the name is replaced by a file of its own; what it led to keeps
// its bytes. Nothing is left beside the file. (The win32 build's runtime
// makes no symbolic links, so there only hard links are tried.)
TEST_F(Replace, ALinkAtTheNameBecomesAFileOfItsOwn) {
#if defined(_WIN32)
    const bool kinds[] = {false};
#else
    const bool kinds[] = {true, false};
#endif
    for (const Writer& w : writers()) {
        for (const bool symbolic : kinds) {
            SCOPED_TRACE(std::string(w.name) + (symbolic ? ", symbolic link" : ", hard link"));
            for (const auto& entry : fs::directory_iterator(folder())) fs::remove(entry.path());
            writeFileBytes(path("other.txt"), "other content");
            std::error_code error;
            if (symbolic)
                fs::create_symlink("other.txt", path("save.txt"), error);
            else
                fs::create_hard_link(path("other.txt"), path("save.txt"), error);
            ASSERT_FALSE(error) << error.message();
            EXPECT_EQ(w.write(*this, path("save.txt"), "new"), 0);
            EXPECT_FALSE(fs::is_symlink(path("save.txt")));
            EXPECT_EQ(fs::hard_link_count(path("save.txt")), 1u);
            EXPECT_EQ(readFileBytes(path("other.txt")), "other content");
            EXPECT_EQ(fs::hard_link_count(path("other.txt")), 1u);
            EXPECT_EQ(names(), (Names{"other.txt", "save.txt"}));
        }
    }
}

#if !defined(_WIN32)
// The file's mode before a replace, after it.
TEST_F(Replace, KeepsTheOldFilesPermissionBits) {
    for (const Writer& w : writers()) {
        for (const mode_t mode : {0600, 0640, 0751, 0604}) {
            SCOPED_TRACE(std::string(w.name) + ", mode " + std::to_string(mode));
            writeFileBytes(path("save.txt"), "old");
            ASSERT_EQ(::chmod(path("save.txt").c_str(), mode), 0);
            EXPECT_EQ(w.write(*this, path("save.txt"), "new"), 0);
            struct stat status {};
            ASSERT_EQ(::stat(path("save.txt").c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, mode);
            EXPECT_EQ(names(), (Names{"save.txt"}));
        }
    }
}

// Takes away, for a scope, the right to make files in the test's folder while
// its file stays writable: a folder of mode 555, and a process that is not
// root (root makes files anywhere), so this one drops to the user nobody
// until the scope ends.
class NoNewFiles {
public:
    NoNewFiles(const std::string& folder, const std::string& file) : folder_(folder) {
        EXPECT_EQ(::chmod(file.c_str(), 0666), 0);
        EXPECT_EQ(::chmod(folder.c_str(), 0555), 0);
        if (::geteuid() == 0) dropped_ = ::seteuid(65534) == 0;
        EXPECT_NE(::geteuid(), 0u) << "no user to drop to";
    }
    ~NoNewFiles() {
        if (dropped_) {
            EXPECT_EQ(::seteuid(0), 0);
        }
        ::chmod(folder_.c_str(), 0755);
    }
    NoNewFiles(const NoNewFiles&) = delete;
    NoNewFiles& operator=(const NoNewFiles&) = delete;

private:
    std::string folder_;
    bool dropped_ = false;
};

ino_t inodeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// No file can be made beside the target: the new content goes into the file
// itself, which is the same file afterwards, cut to the new length.
TEST_F(Replace, WithoutRoomForANewFileTheContentGoesInPlace) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        writeFileBytes(path("save.txt"), std::string(5000, 'o'));
        const ino_t inode = inodeOf(path("save.txt"));
        {
            const NoNewFiles refusing(folder(), path("save.txt"));
            EXPECT_EQ(w.write(*this, path("save.txt"), "new"), 0);
        }
        EXPECT_EQ(inodeOf(path("save.txt")), inode) << "written in place";
        EXPECT_EQ(names(), (Names{"save.txt"}));
        // Read back by the method's own reader.
        if (std::string(w.name) == "tvWriteList")
            EXPECT_EQ(show(call(tvReadList, {text(path("save.txt"))}).result), "[\"new\"]");
        else if (std::string(w.name) == "tvWriteFile with a key")
            EXPECT_EQ(textOf(call(tvReadFile, {text(path("save.txt")), text("key")})), "new");
        else
            EXPECT_EQ(readFileBytes(path("save.txt")), "new");
    }
}

// In place, a disk that fills part of the way through fails the write before
// the old content is touched: the size is reserved first. Every way of
// writing is tried, the one byte at a time of a binary file without memory
// for its block and the list file's records written a buffer at a time
// included.
TEST_F(Replace, InPlaceAFullDiskLeavesTheOldContentWhole) {
    const std::string longer(200000, 'n');
    struct Case {
        const char* name;
        size_t oldBytes;  // more than the first writes of the new content take
        std::function<int32_t()> write;
    };
    const Case cases[] = {
        {"tvWriteFile", 3000,
         [&] {
             return codeOf(call(tvWriteFile, {text(path("save.txt")), text(longer)}));
         }},
        {"tvWriteFile with a key", 3000,
         [&] {
             return codeOf(call(tvWriteFile, {text(path("save.txt")), text(longer), text("key")}));
         }},
        {"tvWriteBinFile without memory for its block", 3000,
         [&] {
             const ScriptValue bytes = list();
             for (int i = 0; i < 20000; ++i) host().append(bytes, integer(i & 0xFF));
             host().failAllocation(1);
             const int32_t code = codeOf(call(tvWriteBinFile, {text(path("save.txt")), bytes}));
             host().failAllocation(0);
             return code;
         }},
        {"tvWriteList of many records", size_t{2} << 20,
         [&] {
             const ScriptValue entries = list();
             for (int i = 0; i < 20000; ++i) host().append(entries, integer(i));
             return host().integerOf(call(tvWriteList, {text(path("save.txt")), entries}).result);
         }},
    };
    for (const Case& c : cases) {
        const std::string old(c.oldBytes, 'o');
        for (const uint64_t room : {0u, 10u, 5000u}) {
            SCOPED_TRACE(std::string(c.name) + ", room for " + std::to_string(room) + " bytes");
            writeFileBytes(path("save.txt"), old);
            int32_t code = 0;
            {
                const NoNewFiles refusing(folder(), path("save.txt"));
                platform::FaultPlan plan;
                plan.spaceBytes = room;
                const ScopedFaults full(plan);
                code = c.write();
            }
            EXPECT_EQ(code, resultWriteFailed);
            EXPECT_TRUE(readFileBytes(path("save.txt")) == old) << "the old content is not whole";
            EXPECT_EQ(names(), (Names{"save.txt"}));
        }
    }
}
#endif

}  // namespace
}  // namespace tarvex
