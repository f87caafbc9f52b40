// The OS layer: sharing, dispositions, sizes and the pointer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/platform.h"
#include "test_files.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tarvex::platform {
namespace {

namespace fs = std::filesystem;
using tarvex::testing::readFileBytes;
using tarvex::testing::writeFileBytes;

// Runs the platform functions on real files in a scratch folder and checks what opening, sharing,
// moving, sizing and removing do, and how planned faults show up. open() wraps openHandle so that
// a test can compare the handle with noFile; the tests that need the PlatformResult itself call
// openHandle directly. A handle is closed before its file is read back by name. A plan given to
// setFaults stays in force until clearFaults, so it has to be cleared before ordinary checks go
// on.
class Platform : public ::testing::Test {
protected:
    std::string path(const char* name) const { return folder_.file(name); }
    // Starts file at noFile and checks that success and a real handle go together: a refused open
    // must leave noFile, and a successful one must give something else. Callers can then test the
    // handle alone. Access defaults to readWrite, so a test that wants several shared readers
    // names Access::read.
    static FileHandle open(const std::string& path, Disposition disposition, Sharing sharing,
                           Access access = Access::readWrite) {
        FileHandle file = noFile;
        const PlatformResult result = openHandle(path.c_str(), access, disposition, sharing, file);
        EXPECT_EQ(result.ok, file != noFile);
        return file;
    }

    tarvex::testing::ScratchFolder folder_{"tarvex-platform-"};
};

TEST_F(Platform, ExclusiveUseExcludesEveryOtherOpen) {
    const std::string name = path("held.txt");
    writeFileBytes(name, "content");
    const FileHandle held = open(name, Disposition::openExisting, Sharing::exclusive);
    ASSERT_NE(held, noFile);
    const struct {
        const char* name;
        Disposition disposition;
        Sharing sharing;
    } others[] = {
        {"exclusive", Disposition::openExisting, Sharing::exclusive},
        {"shared", Disposition::openExisting, Sharing::shared},
        {"emptying", Disposition::createAlways, Sharing::exclusive},
        {"open always", Disposition::openAlways, Sharing::exclusive},
    };
    for (const auto& o : others) {
        SCOPED_TRACE(o.name);
        EXPECT_EQ(open(name, o.disposition, o.sharing), noFile);
    }
    closeHandle(held);
    // createAlways would lose the content if the open emptied the file before finding that it is
    // held, so the content is checked once the holder has closed.
    EXPECT_EQ(readFileBytes(name), "content") << "a refused open empties nothing";

    // Two shared readers may hold the file together, but an exclusive open still fails while they
    // do. The exclusion therefore works in both directions.
    const FileHandle reader = open(name, Disposition::openExisting, Sharing::shared, Access::read);
    const FileHandle second = open(name, Disposition::openExisting, Sharing::shared, Access::read);
    EXPECT_NE(reader, noFile);
    EXPECT_NE(second, noFile);
    EXPECT_EQ(open(name, Disposition::openExisting, Sharing::exclusive), noFile);
    closeHandle(reader);
    closeHandle(second);
}

TEST_F(Platform, DispositionsCreateKeepOrEmpty) {
    const std::string name = path("d.txt");
    EXPECT_EQ(open(name, Disposition::openExisting, Sharing::exclusive), noFile);
    EXPECT_FALSE(fs::exists(name));
    FileHandle f = open(name, Disposition::openAlways, Sharing::exclusive);
    ASSERT_NE(f, noFile);
    ASSERT_TRUE(writeHandle(f, "abc", 3).ok);
    closeHandle(f);
    f = open(name, Disposition::openAlways, Sharing::exclusive);
    closeHandle(f);
    EXPECT_EQ(readFileBytes(name), "abc");
    f = open(name, Disposition::createAlways, Sharing::exclusive);
    closeHandle(f);
    EXPECT_EQ(readFileBytes(name), "");
    // A folder is never opened as a file.
    EXPECT_EQ(open(folder_.path().string(), Disposition::openAlways, Sharing::exclusive), noFile);
    // On POSIX systems a folder can be opened for reading, so read access is the case where
    // openHandle has to refuse by itself. The call above also asks to write, which the system
    // refuses.
    EXPECT_EQ(open(folder_.path().string(), Disposition::openExisting, Sharing::shared, Access::read), noFile);
}

TEST_F(Platform, PointerSizesAndLengths) {
    const FileHandle f = open(path("p.bin"), Disposition::createAlways, Sharing::exclusive);
    ASSERT_NE(f, noFile);
    ASSERT_TRUE(writeHandle(f, "0123456789", 10).ok);
    uint64_t position = 0;
    // The file is ten bytes long, so eleven back from the end would be position -1. The move
    // fails, and the query that follows, a move of 0 from the current place, still reads 10.
    EXPECT_FALSE(seekHandle(f, -11, Origin::end, position).ok);
    EXPECT_TRUE(seekHandle(f, 0, Origin::current, position).ok);
    EXPECT_EQ(position, 10u) << "a refused move leaves the pointer";
    ASSERT_TRUE(seekHandle(f, 4, Origin::start, position).ok);
    // Reserving extends with zero bytes and leaves the pointer; a smaller
    // size changes nothing.
    EXPECT_TRUE(reserveSize(f, 16).ok);
    EXPECT_TRUE(reserveSize(f, 8).ok);
    uint64_t size = 0;
    EXPECT_TRUE(handleSize(f, size).ok);
    EXPECT_EQ(size, 16u);
    EXPECT_TRUE(seekHandle(f, 0, Origin::current, position).ok);
    EXPECT_EQ(position, 4u);
    // The pointer is still at 4 here. Setting the size to 12 shortens the 16 bytes, and
    // truncateAtPointer then cuts at 4, so of the ten digits only 0123 remain.
    EXPECT_TRUE(setHandleSize(f, 12).ok);
    EXPECT_TRUE(truncateAtPointer(f).ok);
    char buffer[16] = {};
    uint32_t got = 0;
    ASSERT_TRUE(seekHandle(f, 0, Origin::start, position).ok);
    EXPECT_TRUE(readHandle(f, buffer, sizeof buffer, got).ok);
    EXPECT_EQ(std::string(buffer, got), "0123");
    closeHandle(f);
    EXPECT_EQ(readFileBytes(path("p.bin")), "0123");
}

TEST_F(Platform, NoFileNeverReachesTheSystem) {
    char buffer[4] = {};
    // got starts at 7 so that the 0 checked below must have been written by the refused read.
    uint32_t got = 7;
    uint64_t value = 7;
    EXPECT_FALSE(readHandle(noFile, buffer, 4, got).ok);
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(writeHandle(noFile, buffer, 0).ok);
    EXPECT_FALSE(seekHandle(noFile, 0, Origin::current, value).ok);
    EXPECT_FALSE(truncateAtPointer(noFile).ok);
    EXPECT_FALSE(reserveSize(noFile, 1).ok);
    EXPECT_FALSE(handleSize(noFile, value).ok);
    closeHandle(noFile);
}

TEST_F(Platform, StatusFoldersAndTheApplicationDataFolder) {
    writeFileBytes(path("file"), "x");
    EXPECT_EQ(fileStatus(path("file").c_str()), FileKind::regular);
    EXPECT_EQ(fileStatus(folder_.path().string().c_str()), FileKind::folder);
    EXPECT_EQ(fileStatus(path("missing").c_str()), FileKind::missing);
    EXPECT_TRUE(makeFolder(path("new").c_str()));
    EXPECT_FALSE(makeFolder(path("new").c_str()));
    EXPECT_EQ(fileStatus(path("new").c_str()), FileKind::folder);
    char out[1025] = {};
    EXPECT_TRUE(userDataFolder(out, sizeof out));
    EXPECT_NE(out[0], '\0');
    // Two bytes have room for one character and the closing zero, too little for a folder path, so
    // the call must fail rather than hand back a cut path.
    char tiny[2] = {'q', 0};
    EXPECT_FALSE(userDataFolder(tiny, sizeof tiny));
}

// The native numbers the seam's errors stand for.
#if defined(_WIN32)
constexpr int nativeDiskFull = ERROR_DISK_FULL;
constexpr int nativeDenied = ERROR_ACCESS_DENIED;
#else
constexpr int nativeDiskFull = ENOSPC;
constexpr int nativeDenied = EACCES;
#endif

// Each operation, counted alone, fails at the chosen ordinal with the chosen
// error and before the system is asked; the ones before and after it succeed.
TEST_F(Platform, TheSeamFailsTheNthOperationWithTheChosenError) {
    const std::string name = path("seam.bin");
    writeFileBytes(name, "0123456789");
    const std::string other = path("other.bin");
    const struct {
        const char* name;
        Operation operation;
        // Each run does one counted operation, on the handle of seam.bin or on files of its own.
        // All rows share that handle in order, so a row starts from the pointer and length the
        // earlier ones left.
        std::function<PlatformResult(FileHandle)> run;
    } operations[] = {
        {"open", Operation::open,
         [&](FileHandle) {
             FileHandle f = noFile;
             const PlatformResult r =
                 openHandle(other.c_str(), Access::read, Disposition::openAlways, Sharing::shared, f);
             closeHandle(f);
             return r;
         }},
        {"read", Operation::read,
         [](FileHandle f) {
             char b[2];
             uint32_t got = 0;
             return readHandle(f, b, 2, got);
         }},
        {"write", Operation::write, [](FileHandle f) { return writeHandle(f, "ab", 2); }},
        {"reserve", Operation::reserve, [](FileHandle f) { return reserveSize(f, 64); }},
        {"move", Operation::move,
         [](FileHandle f) {
             uint64_t at = 0;
             return seekHandle(f, 1, Origin::start, at);
         }},
        {"cut", Operation::cut, [](FileHandle f) { return truncateAtPointer(f); }},
        {"cut to a length", Operation::cut, [](FileHandle f) { return setHandleSize(f, 10); }},
        {"folder", Operation::makeFolder,
         [&](FileHandle) {
             // The folder left by the run before would make makeFolder fail for a reason of its
             // own, so it is removed first. makeFolder gives only true or false, hence the 0 for
             // osError, which the loop below does not compare for this operation.
             const std::string made = path("made");
             fs::remove(made);
             return PlatformResult{makeFolder(made.c_str()), 0};
         }},
        {"replace", Operation::replace,
         [&](FileHandle) {
             // The target is written and opened afresh on each run, because the run before may
             // have replaced it. Opening and writing are not replace operations and leave the
             // count alone.
             const std::string replaced = path("replaced.bin");
             writeFileBytes(replaced, "old");
             FileHandle old = open(replaced, Disposition::openExisting, Sharing::exclusive);
             BesideFile beside;
             makeBesideFile((replaced + ".tarvex-").c_str(), beside);
             return placeBesideFile(beside, replaced.c_str(), old);
         }},
        {"permissions", Operation::permissions,
         [&](FileHandle f) {
             BesideFile beside;
             makeBesideFile(path("p.tarvex-").c_str(), beside);
             const PlatformResult r = takePermissions(f, beside);
             discardBesideFile(beside);
             return r;
         }},
        {"flush", Operation::flush, [](FileHandle f) { return flushHandle(f); }},
        {"flush a folder", Operation::flush, [&](FileHandle) { return flushFolderOf(path("any").c_str()); }},
    };
    const FileHandle f = open(name, Disposition::openExisting, Sharing::exclusive);
    ASSERT_NE(f, noFile);
    for (const auto& o : operations) {
        SCOPED_TRACE(o.name);
        FaultPlan plan;
        plan.operations = static_cast<uint32_t>(o.operation);
        // Run one counts to 1 and passes, run two reaches 2 and fails, run three passes again and
        // leaves the count at 3. The failed operation is counted too.
        plan.failAt = 2;
        plan.error = FaultError::denied;
        // A named beside file, so that a replace is one operation.
        plan.unnamedFiles = false;
        setFaults(plan);
        EXPECT_TRUE(o.run(f).ok);
        const PlatformResult failed = o.run(f);
        EXPECT_FALSE(failed.ok);
        if (o.operation != Operation::makeFolder) {
            EXPECT_EQ(failed.osError, nativeDenied);
        }
        EXPECT_TRUE(o.run(f).ok) << "only the nth fails";
        EXPECT_EQ(countedOperations(), 3u);
        clearFaults();
    }
    closeHandle(f);
    // Uncounted operations do not move the count; andAfter fails the rest.
    FaultPlan plan;
    plan.operations = static_cast<uint32_t>(Operation::write);
    plan.failAt = 1;
    plan.andAfter = true;
    setFaults(plan);
    // An open is not in this plan, so it succeeds and does not count. Both writes fail, the first
    // as number 1 and the second through andAfter, and the count is 2.
    const FileHandle g = open(other, Disposition::createAlways, Sharing::exclusive);
    EXPECT_NE(g, noFile);
    EXPECT_FALSE(writeHandle(g, "a", 1).ok);
    EXPECT_FALSE(writeHandle(g, "a", 1).ok);
    EXPECT_EQ(countedOperations(), 2u);
    clearFaults();
    closeHandle(g);
}

// A disk that fills after K bytes: a write that crosses it leaves the bytes
// that fit and fails, a reservation past it fails whole, and rewriting bytes
// the file already has takes no space.
TEST_F(Platform, TheSeamFillsTheDiskAfterKBytes) {
    FaultPlan plan;
    // Of the six bytes the first write takes four. The second has room for two of its own, so the
    // file holds 012345 and the call reports a full disk.
    plan.spaceBytes = 6;
    setFaults(plan);
    const FileHandle f = open(path("full.bin"), Disposition::createAlways, Sharing::exclusive);
    ASSERT_NE(f, noFile);
    EXPECT_TRUE(writeHandle(f, "0123", 4).ok);
    const PlatformResult crossing = writeHandle(f, "4567", 4);
    EXPECT_FALSE(crossing.ok);
    EXPECT_EQ(crossing.osError, nativeDiskFull);
    uint64_t at = 0;
    ASSERT_TRUE(seekHandle(f, 0, Origin::start, at).ok);
    // These two bytes lie inside the file and need no space. Reserving 7 would need a seventh byte
    // and fails, while 6 is the length already reached.
    EXPECT_TRUE(writeHandle(f, "ab", 2).ok);
    EXPECT_FALSE(reserveSize(f, 7).ok);
    EXPECT_TRUE(reserveSize(f, 6).ok);
    clearFaults();
    closeHandle(f);
    EXPECT_EQ(readFileBytes(path("full.bin")), "ab2345");
}

TEST_F(Platform, RemoveFileRemovesOnlyWhatIsThere) {
    writeFileBytes(path("old"), "old content");
    EXPECT_TRUE(removeFile(path("old").c_str()));
    EXPECT_FALSE(removeFile(path("old").c_str()));
}

#if !defined(_WIN32)
// With standard input closed the system hands out descriptor 0, which is
// never a file number.
TEST_F(Platform, ZeroIsNeverAFileNumber) {
    const std::string name = path("zero.txt");
    writeFileBytes(name, "z");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(0);
        // POSIX gives a new descriptor the lowest free number, here 0. openHandle has to succeed
        // all the same and give something other than noFile.
        FileHandle file = noFile;
        const bool ok = openHandle(name.c_str(), Access::read, Disposition::openExisting, Sharing::exclusive, file).ok;
        // The child is a copy of the test program, so it leaves through _exit, which runs no exit
        // handlers and flushes no copied output. Its answer reaches the parent as the exit status.
        _exit(ok && file != noFile ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
#endif

}  // namespace
}  // namespace tarvex::platform
