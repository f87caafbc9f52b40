// Whole binary files through the script methods: bytes to and from lists,
// reading in blocks, the shared open, the byte-by-byte paths for low memory
// and the failures of each method.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "fileaccess/open_file.h"
#include "host/xtra_state.h"
#include "platform/platform.h"
#include "refusing_lists.h"
#include "whole_file_fixture.h"

#if defined(__linux__)
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace {
// While a test sets it, every read at or past this file offset fails with
// EIO, as on a disk with a bad sector: a read that starts before it stops
// short there, and the next one fails.
long long failingReadOffset = -1;
}  // namespace

// Takes the place of the C library's read in this test program, the
// library's own calls included.
extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    // Limits a read to the bytes before the failing offset. With the offset at 5000, a read of
    // 16384 bytes from 0 is cut to 5000, and the next one starts at 5000 and fails. Where lseek
    // gives -1, as on a pipe, neither branch applies and the read goes through unchanged.
    if (failingReadOffset >= 0) {
        const long long at = static_cast<long long>(::lseek(fd, 0, SEEK_CUR));
        if (at >= failingReadOffset) {
            errno = EIO;
            return -1;
        }
        if (at >= 0 && static_cast<long long>(count) > failingReadOffset - at)
            count = static_cast<size_t>(failingReadOffset - at);
    }
    // The system call is made directly, since calling read here would come back to this function.
    return static_cast<ssize_t>(::syscall(SYS_read, fd, buffer, count));
}
#endif

namespace tarvex {
namespace {

using namespace testing;  // the method numbers
using BinaryFiles = WholeFiles;

TEST_F(BinaryFiles, ListsBecomeTheirLowEightBitsAndComeBackUnsigned) {
    const std::string file = path("bytes.bin");
    // 256 is 0x100 and leaves 0, -1 leaves 0xFF, and 300 is 0x12C and leaves 0x2C, which reads
    // back as 44.
    EXPECT_EQ(codeOf(call(tvWriteBinFile, {text(file), byteList({65, 256, -1, 300})})), 0);
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    EXPECT_EQ(readFileBytes(file), std::string("\x41\x00\xFF\x2C", 4));
    // A failure code is stored first, so the 0 checked below must come from the read itself.
    storeResult(resultFileNotFound);
    EXPECT_EQ(show(call(tvReadBinFile, {text(file)}).result), "[65, 0, 255, 44]");
    EXPECT_EQ(lastResult(), 0);
}

TEST_F(BinaryFiles, ReadingGivesEveryByteOfFilesLargerThanOneRead) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(9);
    std::string bytes(40000, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    writeFileBytes(path("large.bin"), bytes);
    const Call read = call(tvReadBinFile, {text(path("large.bin"))});
    ASSERT_EQ(host().countOf(read.result), 40000);
    // List positions start at 1, while the bytes count from 0. The cast to uint8_t matters where
    // char is signed: byte 0xFF would otherwise compare as -1 with 255.
    for (int32_t i = 0; i < 40000; ++i)
        ASSERT_EQ(host().integerOf(host().itemAt(read.result, i + 1)),
                  static_cast<uint8_t>(bytes[static_cast<size_t>(i)]))
            << i;
    EXPECT_EQ(lastResult(), 0);
}

TEST_F(BinaryFiles, AByteTheListCannotTakeFailsTheReadWithTheListAsFarAsItGot) {
    std::string bytes(40000, '\0');
    // Keeps the low eight bits of i * 7, so neighbouring bytes differ and a lost or doubled byte
    // shows up; the pattern repeats after 256 bytes.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    writeFileBytes(path("large.bin"), bytes);
    // The append with this number is the first one refused: 1 leaves the list empty, 16385 leaves
    // 16384 values, and 40000 loses just the last byte.
    for (const uint32_t takes : {1u, 2u, 16385u, 40000u}) {
        SCOPED_TRACE(takes);
        storeResult(resultOk);
        Call read{};
        {
            // The block ends the refusal before the checks, so the host's own list operations are
            // back in place by then.
            testing::RefusingLists refusing(takes);
            read = call(tvReadBinFile, {text(path("large.bin"))});
        }
        EXPECT_EQ(lastResult(), resultReadFailed);
        ASSERT_EQ(host().countOf(read.result), static_cast<int32_t>(takes - 1));
        for (int32_t i = 0; i < host().countOf(read.result); ++i)
            ASSERT_EQ(host().integerOf(host().itemAt(read.result, i + 1)),
                      static_cast<uint8_t>(bytes[static_cast<size_t>(i)]))
                << i;
    }
}

TEST_F(BinaryFiles, EmptyAndMissingFiles) {
    writeFileBytes(path("empty.bin"), "");
    // Starting from a failure code shows that reading an empty file counts as success and not as a
    // read that did nothing.
    storeResult(resultFileNotFound);
    EXPECT_EQ(show(call(tvReadBinFile, {text(path("empty.bin"))}).result), "[]");
    EXPECT_EQ(lastResult(), 0);
    EXPECT_EQ(show(call(tvReadBinFile, {text(path("missing.bin"))}).result), "[]");
    // An empty list alone does not tell a missing file from an empty one; the last result does.
    EXPECT_EQ(lastResult(), resultReadFailed);
    EXPECT_FALSE(exists(path("missing.bin"))) << "reading creates nothing";
    std::filesystem::create_directory(path("folder"));
    // Reset to success, because the missing file has just left the same code that the folder must
    // give.
    storeResult(resultOk);
    EXPECT_EQ(show(call(tvReadBinFile, {text(path("folder"))}).result), "[]");
    EXPECT_EQ(lastResult(), resultReadFailed);

    EXPECT_EQ(codeOf(call(tvWriteBinFile, {text(nested("made/empty.bin")), list()})), 0);
    EXPECT_TRUE(exists(nested("made/empty.bin")));
    EXPECT_EQ(content("made/empty.bin"), "");
}

TEST_F(BinaryFiles, InsertAndAppend) {
    writeFileBytes(path("ins.bin"), "\x03\x04");
    // Inserting puts the new bytes in front of the old ones: 1, 2 and then 3, 4.
    EXPECT_EQ(codeOf(call(tvInsertBinFile, {text(path("ins.bin")), byteList({1, 2})})), 0);
    EXPECT_EQ(readFileBytes(path("ins.bin")), "\x01\x02\x03\x04");
    EXPECT_EQ(codeOf(call(tvInsertBinFile, {text(nested("new/ins.bin")), byteList({0, 9})})), 0);
    EXPECT_EQ(content("new/ins.bin"), std::string("\x00\x09", 2));

    // The first append has no file to add to and creates it; the second goes on at its end.
    EXPECT_EQ(codeOf(call(tvAppendBinFile, {text(nested("more/app.bin")), byteList({5})})), 0);
    EXPECT_EQ(codeOf(call(tvAppendBinFile, {text(nested("more/app.bin")), byteList({6, 7})})), 0);
    EXPECT_EQ(content("more/app.bin"), "\x05\x06\x07");
}

TEST_F(BinaryFiles, OpenFailuresGiveTheirCodes) {
    const std::string file = path("held.bin");
    writeFileBytes(file, "\x01\x02");
    const int32_t fileNum = openScriptFile(file.c_str(), "rw");
    ASSERT_NE(fileNum, 0);
    // Held exclusively: the shared open of the reader fails too.
    EXPECT_EQ(show(call(tvReadBinFile, {text(file)}).result), "[]");
    EXPECT_EQ(lastResult(), resultReadFailed);
    // Writers tell a file that cannot be opened apart by its own code, and the check after closing
    // shows that none of them changed the two bytes.
    for (const int32_t method : {tvWriteBinFile, tvAppendBinFile, tvInsertBinFile})
        EXPECT_EQ(codeOf(call(method, {text(file), byteList({9})})), resultOpenFailed) << method;
    closeScriptFile(fileNum);
    EXPECT_EQ(readFileBytes(file), "\x01\x02");

    // A plain file stands where the path needs a folder, so the folder cannot be made and the
    // method gives the folder code, not the open code.
    writeFileBytes(path("plainfile"), "x");
    for (const int32_t method : {tvWriteBinFile, tvAppendBinFile, tvInsertBinFile})
        EXPECT_EQ(codeOf(call(method, {text(nested("plainfile/sub/x.bin")), byteList({9})})), resultFolderFailed)
            << method;
}

TEST_F(BinaryFiles, TheReaderSharesTheFileWithOtherSharedOpens) {
    const std::string file = path("shared.bin");
    writeFileBytes(file, "\x07\x08");
    platform::FileHandle other = platform::noFile;
    ASSERT_TRUE(platform::openHandle(file.c_str(), platform::Access::readWrite, platform::Disposition::openExisting,
                                     platform::Sharing::shared, other)
                    .ok);
    // The other handle can also write and is still open here, so the read succeeds only because
    // both opens are shared.
    EXPECT_EQ(show(call(tvReadBinFile, {text(file)}).result), "[7, 8]");
    EXPECT_EQ(lastResult(), 0);
    platform::closeHandle(other);
}

#if defined(__linux__)
// The file is read in blocks, yet a read that fails part of the way into a
// block still leaves every byte before the failure in the list.
TEST_F(BinaryFiles, AReadThatFailsMidwayKeepsTheBytesBeforeIt) {
    std::string bytes(40000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    writeFileBytes(path("bad.bin"), bytes);
    {
        // Only where this program's read replaces the library's.
        platform::FileHandle probe = platform::noFile;
        ASSERT_TRUE(platform::openHandle(path("bad.bin").c_str(), platform::Access::read,
                                         platform::Disposition::openExisting, platform::Sharing::shared, probe)
                        .ok);
        char byte = 0;
        uint32_t got = 0;
        // Offset 0 makes even a first read fail. If the probe still succeeds, the library's reads
        // do not pass through the replacement and the test would prove nothing.
        failingReadOffset = 0;
        const bool failed = !platform::readHandle(probe, &byte, 1, got).ok;
        failingReadOffset = -1;
        platform::closeHandle(probe);
        if (!failed) GTEST_SKIP() << "read cannot be replaced here";
    }
    // The offsets cover a failure before the first byte, one after a single byte, and others
    // further in; the offset is also the number of bytes that must survive.
    for (const long long failAt : {0LL, 1LL, 5000LL, 16384LL, 20000LL}) {
        SCOPED_TRACE(failAt);
        storeResult(resultOk);
        failingReadOffset = failAt;
        const Call read = call(tvReadBinFile, {text(path("bad.bin"))});
        // The replacement acts on reads in the whole process, so it is switched off before
        // anything else reads a file.
        failingReadOffset = -1;
        EXPECT_EQ(lastResult(), resultReadFailed);
        ASSERT_EQ(host().countOf(read.result), failAt);
        for (int32_t i = 0; i < static_cast<int32_t>(failAt); ++i)
            ASSERT_EQ(host().integerOf(host().itemAt(read.result, i + 1)),
                      static_cast<uint8_t>(bytes[static_cast<size_t>(i)]))
                << i;
    }
}
#endif

// Without memory for the block, writing and appending still deliver every
// byte, one at a time; inserting gives 6 and touches nothing. Nothing leaks.
TEST_F(BinaryFiles, NoMemoryWritesByteByByteOrGivesCodeSix) {
    const std::string file = path("low.bin");
    writeFileBytes(file, "old");
    // Makes the next request for host memory fail; it is set again before each call that has to do
    // without its block.
    host().failAllocation(1);
    EXPECT_EQ(codeOf(call(tvWriteBinFile, {text(file), byteList({65, 256, -1, 300, 66})})), 0);
    EXPECT_EQ(readFileBytes(file), std::string("\x41\x00\xFF\x2C\x42", 5));

    host().failAllocation(1);
    EXPECT_EQ(codeOf(call(tvAppendBinFile, {text(file), byteList({1, 2})})), 0);
    EXPECT_EQ(readFileBytes(file), std::string("\x41\x00\xFF\x2C\x42\x01\x02", 7));

    host().failAllocation(1);
    // The path without a block must also create a file that is not there yet.
    EXPECT_EQ(codeOf(call(tvAppendBinFile, {text(nested("fresh/low.bin")), byteList({3})})), 0);
    EXPECT_EQ(content("fresh/low.bin"), "\x03");

    host().failAllocation(1);
    // Unlike writing and appending, inserting has no way to go on without the block. The file
    // keeps its 7 bytes: 5 written and 2 appended.
    EXPECT_EQ(codeOf(call(tvInsertBinFile, {text(file), byteList({9})})), resultOutOfMemory);
    EXPECT_EQ(readFileBytes(file).size(), 7u);
    // With the block, the old content needs no memory to move.
    host().failAllocation(2);
    // Here the first request is granted and the second would fail, so success shows that the
    // insert does not depend on a second one. The new byte goes in front of the 7 old ones.
    EXPECT_EQ(codeOf(call(tvInsertBinFile, {text(file), byteList({9})})), resultOk);
    EXPECT_EQ(readFileBytes(file), std::string("\x09\x41\x00\xFF\x2C\x42\x01\x02", 8));

    // No block and no file to write to byte by byte.
    const int32_t fileNum = openScriptFile(file.c_str(), "rw");
    ASSERT_NE(fileNum, 0);
    for (const int32_t method : {tvWriteBinFile, tvAppendBinFile}) {
        host().failAllocation(1);
        // With memory to spare, a held file gives the open code, as in OpenFailuresGiveTheirCodes;
        // when the block is refused as well, the memory code is the one reported.
        EXPECT_EQ(codeOf(call(method, {text(file), byteList({9})})), resultOutOfMemory) << method;
    }
    closeScriptFile(fileNum);
    EXPECT_EQ(readFileBytes(file).size(), 8u);
    host().failAllocation(0);
}

TEST_F(BinaryFiles, ElementsThatAreNoNumberWriteZero) {
    const std::string file = path("mixed.bin");
    // Text, a symbol and a list each write one zero byte and are not skipped, so the file has as
    // many bytes as the list has elements.
    EXPECT_EQ(codeOf(call(tvWriteBinFile, {text(file), list({integer(1), text("x"), symbol("s"), list()})})), 0);
    EXPECT_EQ(readFileBytes(file), std::string("\x01\x00\x00\x00", 4));
    host().failAllocation(1);
    // The path without a block must treat such elements in the same way.
    EXPECT_EQ(codeOf(call(tvWriteBinFile, {text(file), list({integer(2), text("x")})})), 0);
    EXPECT_EQ(readFileBytes(file), std::string("\x02\x00", 2));
}

#if !defined(_WIN32)
TEST_F(BinaryFiles, FailedWritesGiveCodeFourAndAFailedInsertKeepsTheOldContent) {
    const std::string file = path("limited.bin");
    const std::string old(64, '\x11');
    writeFileBytes(file, old);
    // Runs one method with ten new bytes in a child under the limit, and gives the method's code
    // as the child's exit status. A failing allocation of 0 leaves memory alone; 1 forces the path
    // that writes byte by byte.
    const auto run = [&](int32_t method, uint64_t limit, uint32_t failingAllocation) {
        return withFileSizeLimit(limit, [&] {
            host().failAllocation(failingAllocation);
            // This list is not kept for release: it exists only in the child's copy of the host,
            // which ends with the child, so the parent's leak check never sees it.
            std::vector<ScriptValue> args = {text(file), host().makeList()};
            for (int i = 0; i < 10; ++i) {
                // The new bytes differ from the old 0x11, so a partly written file would show in
                // the comparison.
                const ScriptValue v = host().makeInteger(0x22);
                host().append(args[1], v);
                host().release(v);
            }
            return host().integerOf(call(method, args).result);
        });
    };
    // 64 old and 10 new bytes make 74, past the limit of 70, so the insert runs out of room and
    // must leave the old content whole.
    EXPECT_EQ(run(tvInsertBinFile, 70, 0), resultWriteFailed);
    EXPECT_EQ(readFileBytes(file), old);
    // Ten bytes do not fit into 5. The file is compared in the parent, where no limit holds, and
    // must still have all 64 old bytes.
    EXPECT_EQ(run(tvWriteBinFile, 5, 0), resultWriteFailed);
    EXPECT_EQ(readFileBytes(file), old);
    // Byte by byte: a failed write changes nothing either.
    EXPECT_EQ(run(tvWriteBinFile, 5, 1), resultWriteFailed);
    EXPECT_EQ(readFileBytes(file), old);
    // The append has room for 6 of its 10 bytes before it reaches 70; those must not stay behind
    // when it fails.
    EXPECT_EQ(run(tvAppendBinFile, 70, 1), resultWriteFailed);
    EXPECT_EQ(readFileBytes(file), old);
}
#endif

}  // namespace
}  // namespace tarvex
