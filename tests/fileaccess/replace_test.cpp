// Replacing a file whole: the new file beside it leaves nothing behind,
// leftovers of interrupted replaces go and nothing else does, a long name
// still gets a replace, and only a folder that refuses new files makes the
// content go in place. A file's second name (a hard link) tells a replace
// (it keeps the old content) from a write in place (it sees the new).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "methods/method_list.h"
#include "platform/platform.h"
#include "test_host.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tarvex {
namespace {

namespace fs = std::filesystem;

class Replace : public testing::HostFixture {
protected:
    int32_t write(const std::string& name, const std::string& content) {
        const Call c = call(tvWriteFile, {text(path(name)), text(content)});
        EXPECT_EQ(c.status, statusOk);
        return host().integerOf(c.result);
    }
    // The names the folder holds.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder())) found.insert(entry.path().filename().string());
        return found;
    }
    // A file as an interrupted replace leaves it: on Windows it still carries
    // the mark the new file is made with.
    void leaveLeftover(const std::string& name) {
        writeFileBytes(path(name), "half a new content");
#if defined(_WIN32)
        SetFileAttributesA(path(name).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
#endif
    }
};

TEST_F(Replace, NothingStaysBesideTheFileWithOrWithoutUnnamedFiles) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed files" : "no unnamed files");
        writeFileBytes(path("save.txt"), "old");
        platform::FaultPlan plan;
        plan.unnamedFiles = unnamed;
        platform::setFaults(plan);
        EXPECT_EQ(write("save.txt", "new content"), 0);
        EXPECT_EQ(write("fresh.txt", "a new file"), 0);
        platform::clearFaults();
        EXPECT_EQ(readFileBytes(path("save.txt")), "new content");
        EXPECT_EQ(readFileBytes(path("fresh.txt")), "a new file");
        EXPECT_EQ(names(), (std::set<std::string>{"fresh.txt", "save.txt"}));
        fs::remove(path("fresh.txt"));
    }
}

// The next replace of a name removes what interrupted ones left, and nothing
// that merely looks like it.
TEST_F(Replace, LeftoversOfTheNameGoAndNothingElse) {
    writeFileBytes(path("save.txt"), "old");
    leaveLeftover("save.txt.tarvex-0123456789ab");
    leaveLeftover("save.txt.tarvex-zzzzzzzzzzzz");
    const char* kept[] = {
        "save.txt.tarvex-new",            // not the random part of a name
        "save.txt.tarvex-0123456789abc",  // one character too many
        "save.txt.tarvex-0123456789a",    // one too few
        "save.txt.tarvex-0123456789_b",   // a character the names do not use
        "other.txt.tarvex-0123456789ab",  // another file's
    };
    for (const char* name : kept) leaveLeftover(name);
    fs::create_directory(path("save.txt.tarvex-aaaaaaaaaaaa"));
    EXPECT_EQ(write("save.txt", "new"), 0);
    std::set<std::string> expected(std::begin(kept), std::end(kept));
    expected.insert({"save.txt", "save.txt.tarvex-aaaaaaaaaaaa"});
    EXPECT_EQ(names(), expected);
    for (const char* name : kept) EXPECT_EQ(readFileBytes(path(name)), "half a new content") << name;
}

#if !defined(_WIN32)
// A leftover with a second name, or another user's, is not the writer's own.
TEST_F(Replace, ALeftoverWithAnotherNameOrOwnerStays) {
    writeFileBytes(path("save.txt"), "old");
    writeFileBytes(path("mine.bin"), "mine");
    fs::create_hard_link(path("mine.bin"), path("save.txt.tarvex-111111111111"));
    leaveLeftover("save.txt.tarvex-222222222222");
    const bool otherOwner =
        ::geteuid() == 0 && ::chown(path("save.txt.tarvex-222222222222").c_str(), 65534, 65534) == 0;
    EXPECT_EQ(write("save.txt", "new"), 0);
    EXPECT_EQ(readFileBytes(path("save.txt.tarvex-111111111111")), "mine");
    if (otherOwner) {
        EXPECT_TRUE(fs::exists(path("save.txt.tarvex-222222222222")));
    }
}
#endif

// A name whose beside name would pass the system's limits still gets a
// replace, under a shorter beside name; its leftovers are known too.
TEST_F(Replace, ALongNameIsReplacedNotWrittenInPlace) {
    const size_t folderLength = folder().size() + 1;
    size_t longest = platform::longestNamePartBeside(path("any").c_str());
    if (platform::longestPath > 0 && platform::longestPath - folderLength < longest)
        longest = platform::longestPath - folderLength;
    for (const size_t length : {longest, longest - 10}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'n');
        writeFileBytes(path(name), "old");
        fs::create_hard_link(path(name), path("second name"));
        EXPECT_EQ(write(name, "new"), 0);
        EXPECT_EQ(readFileBytes(path(name)), "new");
        EXPECT_EQ(readFileBytes(path("second name")), "old") << "written in place";
        EXPECT_EQ(names(), (std::set<std::string>{name, "second name"}));
        fs::remove(path("second name"));
        fs::remove(path(name));
    }
}

// In place only where the folder refuses the new file; any other failure to
// make it fails the write and keeps the old content.
TEST_F(Replace, OnlyAFolderThatRefusesNewFilesWritesInPlace) {
    const struct {
        const char* name;
        platform::FaultError error;
        int32_t code;
        const char* content;
        const char* secondName;
    } cases[] = {
        {"refused", platform::FaultError::denied, 0, "new", "new"},
        {"disk full", platform::FaultError::diskFull, 4, "old", "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(path("save.txt"), "old");
        fs::create_hard_link(path("save.txt"), path("second name"));
        // Every open from the third on: after the file itself and the look
        // for leftovers.
        platform::FaultPlan plan;
        plan.operations = static_cast<uint32_t>(platform::Operation::open);
        plan.failAt = 3;
        plan.andAfter = true;
        plan.error = c.error;
        platform::setFaults(plan);
        EXPECT_EQ(write("save.txt", "new"), c.code);
        platform::clearFaults();
        EXPECT_EQ(readFileBytes(path("save.txt")), c.content);
        EXPECT_EQ(readFileBytes(path("second name")), c.secondName);
        fs::remove(path("second name"));
    }
}

}  // namespace
}  // namespace tarvex
