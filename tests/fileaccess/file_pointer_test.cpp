// The pointer, tail and insertion primitives on files this test makes.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "file_helpers.h"
#include "file_size_limit.h"
#include "fileaccess/file_calls.h"
#include "fileaccess/file_pointer.h"
#include "host/host_adapter.h"
#include "host/xtra_state.h"
#include "test_host.h"

namespace tarvex {
namespace {

using testing::openForTest;
using testing::ScopedFile;

class FilePointer : public testing::HostFixture {
protected:
    // A file of the given bytes, open for reading and writing.
    FileHandle make(const std::string& bytes, const std::string& name = "f.bin") {
        writeFileBytes(path(name), bytes);
        return openForTest(path(name));
    }
    std::string content(const std::string& name = "f.bin") { return readFileBytes(path(name)); }
    // readBlock's text, freed.
    std::string block(FileHandle file, int32_t count, bool& given) {
        uint32_t got = 0;
        char* bytes = readBlock(file, count, got);
        given = bytes != nullptr;
        std::string text = bytes ? std::string(bytes, got) : std::string();
        if (bytes) {
            EXPECT_EQ(bytes[got], '\0');
        }
        host::freeMemory(bytes);
        return text;
    }
};

TEST_F(FilePointer, OriginWordsAndMoves) {
    ScopedFile f(make("0123456789"));
    const struct {
        const char* word;
        int32_t distance;
        bool moved;
        uint32_t position;
    } moves[] = {
        {"Begin", 2, true, 2},       {"beginning", 3, true, 3}, {"Start", 1, true, 1}, {"s", 4, true, 4},
        {"current", 2, true, 6},     {"middle", -1, true, 5},   {"1", 1, true, 6},     {"", 1, true, 7},
        {"End", -3, true, 7},        {"e", 0, true, 10},        {"end", 10, true, 20}, {"start", -1, false, 20},
        {"current", -21, false, 20},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(std::string(m.word) + " " + std::to_string(m.distance));
        EXPECT_EQ(seekFrom(f, m.distance, m.word), m.moved);
        EXPECT_EQ(currentPosition(f), m.position);
    }
    // Past the end nothing remains, and asking does not move the pointer.
    EXPECT_EQ(remainingLength(f), 0u);
    EXPECT_EQ(currentPosition(f), 20u);
    endFile(f);
    uint32_t size = 0;
    EXPECT_TRUE(fileSize(f, size));
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(testing::contentOf(f).substr(0, 10), "0123456789");
    EXPECT_TRUE(seekToPosition(f, 4));
    EXPECT_EQ(remainingLength(f), 16u);
    endFile(f);
    EXPECT_EQ(testing::contentOf(f), "0123");
    EXPECT_EQ(currentPosition(f), 4u);
    clearFile(f);
    EXPECT_EQ(testing::contentOf(f), "");
    EXPECT_EQ(currentPosition(f), 0u);
}

TEST_F(FilePointer, ReadBlockReadsWhatRemainsAndRecordsItsCode) {
    ScopedFile f(make("abcde"));
    bool given = false;
    const struct {
        const char* name;
        uint32_t from;
        int32_t count;
        bool given;
        std::string text;
        int32_t code;  // -1: lastResult unchanged
        uint32_t after;
    } reads[] = {
        {"some", 1, 2, true, "bc", 0, 3},
        {"more than remains", 3, 10, true, "de", 0, 5},
        {"huge count", 2, INT32_MAX, true, "cde", 0, 5},
        {"the rest", 1, -1, true, "bcde", 0, 5},
        {"at the end", 5, 4, true, "", 0, 5},
        {"past the end", 9, 4, true, "", 0, 9},
        {"nothing asked", 1, 0, false, "", -1, 1},
        {"the rest at the end", 5, -1, false, "", -1, 5},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.name);
        xtraState.lastResult = resultBadRecord;
        ASSERT_TRUE(seekToPosition(f, r.from));
        EXPECT_EQ(block(f, r.count, given), r.text);
        EXPECT_EQ(given, r.given);
        EXPECT_EQ(lastResult(), r.code < 0 ? 7 : r.code);
        EXPECT_EQ(currentPosition(f), r.after);
    }
    // Without memory there is no block and no code.
    seekToPosition(f, 0);
    host().failAllocation(1);
    EXPECT_EQ(block(f, 3, given), "");
    EXPECT_FALSE(given);
    EXPECT_EQ(lastResult(), 7);
    EXPECT_EQ(currentPosition(f), 0u);
}

TEST_F(FilePointer, WritesOverwriteOrInsert) {
    ScopedFile f(make("0123456789"));
    // In the middle: the tail moves behind the new bytes, the pointer goes to the end.
    seekToPosition(f, 4);
    xtraState.lastResult = resultBadRecord;
    EXPECT_TRUE(writeBlock(f, "abc", 3, writeInsert));
    EXPECT_EQ(testing::contentOf(f), "0123abc456789");
    EXPECT_EQ(currentPosition(f), 13u);
    EXPECT_EQ(lastResult(), 0);
    // At the end an insert is a plain write and records nothing.
    xtraState.lastResult = resultBadRecord;
    EXPECT_TRUE(writeBlock(f, "Z", 1, writeInsert));
    EXPECT_EQ(testing::contentOf(f), "0123abc456789Z");
    EXPECT_EQ(lastResult(), 7);
    // A plain write overwrites and extends.
    seekToPosition(f, 12);
    EXPECT_TRUE(writeBlock(f, "xyz", 3, writePlain));
    EXPECT_EQ(testing::contentOf(f), "0123abc45678xyz");
    EXPECT_EQ(currentPosition(f), 15u);
    // One byte: the low 8 bits, at the pointer, at the end, or inserted.
    seekToPosition(f, 0);
    EXPECT_TRUE(writeOneByte(f, 0x141, writePlain));
    EXPECT_EQ(currentPosition(f), 1u);
    EXPECT_TRUE(writeOneByte(f, '!', writeAtEnd));
    EXPECT_EQ(currentPosition(f), 16u);
    seekToPosition(f, 1);
    EXPECT_TRUE(writeOneByte(f, '-', writeInsert));
    EXPECT_EQ(testing::contentOf(f), "A-123abc45678xyz!");
    EXPECT_EQ(currentPosition(f), 17u);
    // Empty texts are written as nothing, successfully.
    EXPECT_TRUE(writeBlock(f, "", 0, writePlain));
    seekToPosition(f, 3);
    EXPECT_TRUE(writeBlock(f, "", 0, writeInsert));
    EXPECT_EQ(testing::contentOf(f), "A-123abc45678xyz!");
}

// The tail moves through a block of fixed size, on the stack when the host
// has no memory: an insert never fails for want of memory.
TEST_F(FilePointer, AnInsertNeedsNoMemoryForTheTail) {
    ScopedFile f(make("0123456789"));
    seekToPosition(f, 4);
    xtraState.lastResult = resultBadRecord;
    host().failAllocation(1, true);
    EXPECT_TRUE(writeBlock(f, "abc", 3, writeInsert));
    EXPECT_EQ(currentPosition(f), 13u);
    EXPECT_EQ(lastResult(), resultOk);
    seekToPosition(f, 1);
    EXPECT_TRUE(writeOneByte(f, 'x', writeInsert));
    host().failAllocation(0);
    EXPECT_EQ(testing::contentOf(f), "0x123abc456789");
}

// A tail of several blocks moves back block by block; every OS operation of
// the insert failed in turn, and a disk that fills part of the way, leave the
// old bytes and the pointer as they were, and a run without a fault gives
// the bytes inserted.
TEST_F(FilePointer, AnInsertOfSeveralBlocksFailsWholeOrNotAtAll) {
    std::string old(insertBlockBytes * 2 + insertBlockBytes / 2 + 7, '\0');
    for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>('a' + (i * 7) % 26);
    ScopedFile f(make(old));
    const std::string inserted = "0123456789";
    std::string after = old;
    after.insert(5, inserted);
    const auto restore = [&] {
        platform::setHandleSize(f, old.size());
        seekToPosition(f, 0);
        writeBlock(f, old.data(), static_cast<uint32_t>(old.size()), writePlain);
        seekToPosition(f, 5);
    };
    const auto insertOnce = [&] {
        return writeBlock(f, inserted.data(), static_cast<uint32_t>(inserted.size()), writeInsert);
    };
    restore();
    uint32_t n = 1;
    for (;; ++n) {
        SCOPED_TRACE(n);
        platform::FaultPlan plan;
        plan.failAt = n;
        platform::setFaults(plan);
        const bool written = insertOnce();
        const bool reached = platform::countedOperations() >= n;
        platform::clearFaults();
        if (written) {
            ASSERT_TRUE(testing::contentOf(f) == after);
            if (!reached) break;
        } else {
            ASSERT_EQ(currentPosition(f), 5u);
            ASSERT_TRUE(testing::contentOf(f) == old);
        }
        restore();
    }
    EXPECT_GT(n, 6u) << "every block read and written is a fault point";

    // Without host memory the tail moves through a smaller block of its own.
    restore();
    host().failAllocation(1, true);
    EXPECT_TRUE(insertOnce());
    host().failAllocation(0);
    EXPECT_TRUE(testing::contentOf(f) == after);

    restore();
    platform::FaultPlan full;
    full.spaceBytes = 3;
    platform::setFaults(full);
    EXPECT_FALSE(insertOnce());
    platform::clearFaults();
    EXPECT_EQ(currentPosition(f), 5u);
    EXPECT_TRUE(testing::contentOf(f) == old);
}

// A file open for writing only cannot give its tail back: the insert writes
// nothing rather than overwrite the tail.
TEST_F(FilePointer, AnInsertWhoseTailCannotBeReadWritesNothing) {
    writeFileBytes(path("wo.bin"), "0123456789");
    {
        ScopedFile f(openForTest(path("wo.bin"), openWrite | openOrCreate));
        seekToPosition(f, 4);
        xtraState.lastResult = resultBadRecord;
        EXPECT_FALSE(writeBlock(f, "abc", 3, writeInsert));
        EXPECT_EQ(lastResult(), resultReadFailed);
        EXPECT_EQ(currentPosition(f), 4u);
        EXPECT_FALSE(writeOneByte(f, 'x', writeInsert));
        // At the end there is no tail to read: a plain write.
        seekFrom(f, 0, "e");
        EXPECT_TRUE(writeBlock(f, "!", 1, writeInsert));
    }
    EXPECT_EQ(content("wo.bin"), "0123456789!");
}

// Positions are 32-bit: in a file of 4 GiB or more the bytes behind the
// pointer cannot be held, so an insert writes nothing over them. The file is
// sparse, so it costs no disk space.
TEST_F(FilePointer, AnInsertIntoAFileBeyondFourGiBWritesNothing) {
    const uint64_t size = (uint64_t{5} << 30) + 3;
    ScopedFile f(make("0123456789"));
    if (!platform::setHandleSize(f, size).ok) GTEST_SKIP() << "no room for a sparse file of 5 GiB";
    for (const uint32_t at : {0u, 4u}) {
        SCOPED_TRACE(at);
        seekToPosition(f, at);
        xtraState.lastResult = resultBadRecord;
        EXPECT_FALSE(writeBlock(f, "abc", 3, writeInsert));
        EXPECT_EQ(lastResult(), resultReadFailed);
        EXPECT_FALSE(writeOneByte(f, 'x', writeInsert));
        uint64_t now = 0;
        EXPECT_TRUE(platform::handleSize(f, now).ok);
        EXPECT_EQ(now, size);
        seekToPosition(f, 0);
        char head[11] = {};
        uint32_t got = 0;
        EXPECT_TRUE(readBytes(f, head, 10, got));
        EXPECT_STREQ(head, "0123456789");
    }
    // At the very end there is nothing to hold: a plain write.
    uint64_t end = 0;
    ASSERT_TRUE(platform::seekHandle(f, 0, platform::Origin::end, end).ok);
    EXPECT_TRUE(writeBlock(f, "!", 1, writeInsert));
    uint64_t now = 0;
    EXPECT_TRUE(platform::handleSize(f, now).ok);
    EXPECT_EQ(now, size + 1);
}

TEST_F(FilePointer, AFileWithoutWriteAccessRefusesWritesAndCuts) {
    writeFileBytes(path("ro.bin"), "0123456789");
    ScopedFile f(openForTest(path("ro.bin"), openRead));
    seekToPosition(f, 4);
    EXPECT_FALSE(writeBlock(f, "abc", 3, writePlain));
    EXPECT_FALSE(writeBlock(f, "", 0, writePlain));
    EXPECT_FALSE(writeBlock(f, "abc", 3, writeInsert));
    EXPECT_FALSE(writeOneByte(f, 1, writeAtEnd));
    endFile(f);
    clearFile(f);
    EXPECT_EQ(currentPosition(f), 0u) << "the move of clearFile still happens";
    EXPECT_EQ(testing::contentOf(f), "0123456789");
}

TEST_F(FilePointer, NoFileFailsEverywhere) {
    xtraState.lastResult = resultBadRecord;
    EXPECT_FALSE(seekFrom(noFile, 0, "s"));
    EXPECT_EQ(currentPosition(noFile), noPosition);
    EXPECT_EQ(remainingLength(noFile), 0u);
    uint32_t size = 1;
    EXPECT_FALSE(fileSize(noFile, size));
    EXPECT_EQ(size, 0u);
    bool given = true;
    block(noFile, -1, given);
    EXPECT_FALSE(given);
    EXPECT_EQ(lastResult(), 7);
    block(noFile, 5, given);
    EXPECT_FALSE(given);
    EXPECT_EQ(lastResult(), resultReadFailed);
    EXPECT_FALSE(writeBlock(noFile, "a", 1, writePlain));
    EXPECT_FALSE(writeBlock(noFile, "a", 1, writeInsert));
    EXPECT_FALSE(writeOneByte(noFile, 1, writeAtEnd));
    clearFile(noFile);
    endFile(noFile);
}

// Appending to a file a script holds costs one system write a call: its
// pointer and length are known, and storage is reserved ahead of its end,
// which its length never shows.
TEST_F(FilePointer, AppendsToAHeldFileAreOneSystemCallEach) {
    writeFileBytes(path("held.txt"), "first\n");
    const FileHandle file = openScriptFile(path("held.txt").c_str(), "w");
    ASSERT_NE(file, noFile);
    ASSERT_TRUE(seekFrom(file, 0, "e"));
    const uint64_t before = readSideSystemCalls + writeSideSystemCalls;
    std::string expected = "first\n";
    constexpr int lines = 2000;
    for (int i = 0; i < lines; ++i) {
        const std::string line = "line " + std::to_string(i) + "\n";
        ASSERT_TRUE(writeBlock(file, line.data(), static_cast<uint32_t>(line.size()), writePlain));
        expected += line;
    }
    EXPECT_LE(static_cast<double>(readSideSystemCalls + writeSideSystemCalls - before) / lines, 1.05);
#if !defined(_WIN32)
    EXPECT_EQ(std::filesystem::file_size(path("held.txt")), expected.size());
#endif
    EXPECT_EQ(currentPosition(file), expected.size());
    closeScriptFile(file);
    EXPECT_EQ(content("held.txt"), expected);
}

#if !defined(_WIN32)
// A held file reserves ahead of its end, but a write that would pass the
// file-size limit still fails before a byte changes, and one up to the
// limit goes through.
TEST_F(FilePointer, AHeldFileMeetsTheSizeLimitBeforeAByteChanges) {
    const std::string old(1000, 'o');
    writeFileBytes(path("limit.txt"), old);
    const std::string name = path("limit.txt");
    const int status = testing::withFileSizeLimit(1010, [&] {
        const FileHandle file = openScriptFile(name.c_str(), "w");
        if (file == noFile) return 2;
        const bool appended = seekFrom(file, 0, "e") && writeBlock(file, "12345", 5, writePlain);
        const bool refused = seekFrom(file, 1000, "s") && !writeBlock(file, "abcdefghijklmnop", 16, writePlain) &&
                             currentPosition(file) == 1000;
        const bool upToTheLimit = writeBlock(file, "ABCDEFGHIJ", 10, writePlain);
        closeScriptFile(file);
        return !appended ? 3 : !refused ? 4 : !upToTheLimit ? 5 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(content("limit.txt"), old + "ABCDEFGHIJ");
}

// An insert that would pass the file-size limit fails before it moves a
// byte: the old content stays whole.
TEST_F(FilePointer, AFailedInsertLeavesTheOldContentWhole) {
    std::string old;
    for (int i = 0; i < 1000; ++i) old += static_cast<char>('a' + i % 26);
    writeFileBytes(path("limit.bin"), old);
    const std::string name = path("limit.bin");
    const int status = testing::withFileSizeLimit(1010, [&] {
        FileHandle file = noFile;
        if (openFile(name.c_str(), openRead | openWrite, file) != 0) return 2;
        seekToPosition(file, 500);
        const std::string inserted(100, '#');
        const bool written = writeBlock(file, inserted.data(), 100, writeInsert);
        const bool byteWritten = seekToPosition(file, 1000) && writeOneByte(file, 'x', writeInsert) &&
                                 seekToPosition(file, 990) && !writeBlock(file, inserted.data(), 100, writeInsert);
        closeFile(file);
        return written ? 3 : byteWritten ? 0 : 4;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(content("limit.bin"), old + "x");
}
#endif

}  // namespace
}  // namespace tarvex
