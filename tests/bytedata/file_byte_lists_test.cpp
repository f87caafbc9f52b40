// tvReadBin, tvWriteBin and tvInsertBin through the dispatcher, on small files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "host/xtra_state.h"
#include "methods/method_list.h"
#include "open_file_fixture.h"
#include "refusing_lists.h"

namespace tarvex {
namespace {

// Bytes 0, 1, 2, ... 255, 0, 1, ...: a file longer than one read of the
// reader, whose every position shows in its byte.
std::string counting(uint32_t size) {
    std::string bytes(size, '\0');
    // The pattern repeats after 256 bytes, so position 300 holds 44. A list that starts a few
    // bytes too early or too late therefore differs from the expected one.
    for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i & 0xFF);
    return bytes;
}

// The literal of a list holding those bytes.
std::string literalOf(const std::string& bytes) {
    std::string out = "[";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ", ";
        // Going through uint8_t prints 0xFF as 255; where char is signed, a direct conversion
        // would give -1.
        out += std::to_string(static_cast<uint8_t>(bytes[i]));
    }
    return out + "]";
}

using ByteListsOnFiles = testing::OpenFileFixture;

TEST_F(ByteListsOnFiles, ReadBinReadsOnUntilTheEndQuietly) {
    open("\x01\x02\x03", "r");
    const struct {
        int32_t bytes;
        const char* list;
        uint32_t pointer;
    } kSteps[] = {{2, "[1, 2]", 2}, {5, "[3]", 3}, {5, "[]", 3}, {-1, "[]", 3}};
    for (const auto& s : kSteps) {
        SCOPED_TRACE(s.list);
        // A different code is stored first, so that finding resultOk afterwards shows that the
        // read stored it, even when it read no byte.
        storeResult(resultBadRecord);
        const auto r = call(tvReadBin, {file(), integer(s.bytes)});
        ASSERT_EQ(r.status, statusOk);
        EXPECT_EQ(show(r.result), s.list);
        EXPECT_EQ(lastResult(), resultOk);
        EXPECT_EQ(pointer(), s.pointer);
    }
}

TEST_F(ByteListsOnFiles, ReadBinLeavesThePointerRightBehindTheBytesAcrossReads) {
    const std::string bytes = counting(20000);
    const struct {
        const char* name;
        uint32_t start;
        int32_t count;
        // The pointer expected afterwards, and the end of the expected bytes: start plus count,
        // cut off at the file's size. From 3, 4097 bytes end at 4100; from 19990, 100000 bytes end
        // at 20000, a list of 10.
        uint32_t end;
    } kCases[] = {
        {"all from the start", 0, -1, 20000}, {"all from the middle", 9000, -5, 20000},
        {"one read exactly", 0, 4096, 4096},  {"a read and a byte", 3, 4097, 4100},
        {"many reads", 1, 12345, 12346},      {"more than remains", 19990, 100000, 20000},
        {"the 0xFF byte", 255, 1, 256},       {"all of an exact multiple", 20000 - 8192, -1, 20000},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        open(bytes, "r", c.start);
        const auto r = call(tvReadBin, {file(), integer(c.count)});
        ASSERT_EQ(r.status, statusOk);
        EXPECT_EQ(show(r.result), literalOf(bytes.substr(c.start, c.end - c.start)));
        EXPECT_EQ(lastResult(), resultOk);
        EXPECT_EQ(pointer(), c.end);
    }
}

TEST_F(ByteListsOnFiles, AByteTheListCannotTakeFailsTheReadAndThePointerStaysOnIt) {
    const std::string bytes = counting(20000);
    // The number of the append that is refused, so one byte fewer is listed: 1 leaves the list
    // empty, and 5000 lists 4999 bytes, which takes the failure beyond the first 4096 bytes.
    for (const uint32_t takes : {1u, 2u, 5000u}) {
        SCOPED_TRACE(takes);
        open(bytes, "r", 3);
        storeResult(resultOk);
        // Declared outside the block so that the result outlives the refusing object, whose scope
        // holds the one call under test.
        Call r{};
        {
            testing::RefusingLists refusing(takes);
            r = call(tvReadBin, {file(), integer(-1)});
        }
        EXPECT_EQ(show(r.result), literalOf(bytes.substr(3, takes - 1)));
        EXPECT_EQ(lastResult(), resultReadFailed);
        // With 5000 the listed bytes lie at positions 3 to 5001, so the pointer must be 5002, even
        // if the reader had already fetched more from the file.
        EXPECT_EQ(pointer(), 3 + takes - 1) << "the next read starts at the byte not listed";
    }
}

TEST_F(ByteListsOnFiles, ReadBinOfNoBytesOrOnNoOpenFileGivesAnEmptyListAndTwo) {
    open("\x01\x02", "r", 1);
    const auto zero = call(tvReadBin, {file(), integer(0)});
    EXPECT_EQ(show(zero.result), "[]");
    EXPECT_EQ(lastResult(), resultReadFailed);
    EXPECT_EQ(pointer(), 1u) << "a count of 0 consumes no byte";

    // The call before left resultReadFailed behind; without this reset the last check would pass
    // even if this call stored nothing.
    storeResult(resultOk);
    const auto none = call(tvReadBin, {noOpenFile(), integer(5)});
    EXPECT_EQ(none.status, statusOk);
    EXPECT_EQ(show(none.result), "[]");
    EXPECT_EQ(lastResult(), resultReadFailed);
}

#if defined(__linux__)
// A read that fails after some bytes came: this process's memory read as a
// file, at the last bytes of a page that no mapped page follows. The bytes
// that came are in the list, and the pointer stands right behind them.
TEST_F(ByteListsOnFiles, ReadBinKeepsTheBytesThatCameBeforeAFailedRead) {
    // In /proc/self/mem a position is an address, so the page has to lie low enough for a 32-bit
    // file position.
    constexpr uintptr_t pageAt = 0x20000000;
    constexpr size_t page = 4096;
    void* mapped = mmap(reinterpret_cast<void*>(pageAt), 2 * page, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    // Compared with the wanted address and not just with MAP_FAILED, because a kernel that does
    // not know MAP_FIXED_NOREPLACE takes the address as a hint and may map elsewhere.
    if (mapped != reinterpret_cast<void*>(pageAt)) GTEST_SKIP() << "no room for the page";
    auto* bytes = static_cast<char*>(mapped);
    // Mapping two pages and giving the second back makes sure that the address right behind the
    // first is unmapped, which is what makes the read fail there.
    munmap(bytes + page, page);
    std::memcpy(bytes + page - 3, "\x07\x08\x09", 3);
    const int32_t fileNum = openScriptFile("/proc/self/mem", "r");
    if (fileNum == 0) {
        // GTEST_SKIP returns from the test, so the page has to be given back before it.
        munmap(bytes, page);
        GTEST_SKIP() << "this process's memory cannot be opened";
    }
    const uint32_t start = static_cast<uint32_t>(pageAt + page - 3);
    // Both counts reach past the three readable bytes: -1 by asking for the rest, 100 by asking
    // for more than there is.
    for (const int32_t count : {-1, 100}) {
        SCOPED_TRACE(count);
        // The round before left the pointer behind the three bytes, so it is set back to the first
        // of them.
        ASSERT_TRUE(seekToPosition(scriptFile(fileNum), start));
        storeResult(resultOk);
        const auto r = call(tvReadBin, {integer(fileNum), integer(count)});
        EXPECT_EQ(show(r.result), "[7, 8, 9]");
        EXPECT_EQ(lastResult(), resultReadFailed);
        EXPECT_EQ(currentPosition(scriptFile(fileNum)), start + 3);
    }
    closeScriptFile(fileNum);
    munmap(bytes, page);
}
#endif

TEST_F(ByteListsOnFiles, WriteBinOverwritesAtThePointerAndStoresNothing) {
    const struct {
        const char* name;
        std::string before;
        uint32_t at;
        std::initializer_list<int32_t> data;
        std::string after;
    } kCases[] = {
        {"over the start", "abcde", 0, {72, 105}, "Hicde"},
        {"low 8 bits",
         "abcde",
         1,
         {256, -1, 300},
         std::string("a\0\xFF\x2C"
                     "e",
                     5)},
        {"past the end", "abc", 2, {1, 2, 3}, "ab\x01\x02\x03"},
        {"into an empty file", "", 0, {0, 255}, std::string("\0\xFF", 2)},
        {"an empty list", "abc", 1, {}, "abc"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        open(c.before, "w", c.at);
        storeResult(resultBadRecord);
        const auto r = call(tvWriteBin, {file(), byteList(c.data)});
        ASSERT_EQ(r.status, statusOk);
        EXPECT_EQ(host().integerOf(r.result), 1);
        EXPECT_EQ(lastResult(), resultBadRecord);
        // The pointer ends behind the written bytes, not at the file's end: two bytes over the
        // start of "abcde" leave it at 2, and an empty list leaves it where it was.
        EXPECT_EQ(pointer(), c.at + c.data.size());
        EXPECT_EQ(closeAndRead(), c.after);
    }
}

// Without memory for the list's bytes nothing is written, over the old bytes
// or past the end: a failed write changes nothing. Once memory is there
// again the same call writes them all.
TEST_F(ByteListsOnFiles, WriteBinWithoutMemoryWritesNothing) {
    // An element that is no integer does not fail the call: the text is written as a zero byte,
    // between 0xFF for -1 and 0x2C for 300.
    const ScriptValue data = list({integer(65), integer(-1), text("x"), integer(300), integer(66)});
    open("abcde", "w", 1);
    storeResult(resultBadRecord);
    host().failAllocation(1, true);
    const auto r = call(tvWriteBin, {file(), data});
    host().failAllocation(0);
    EXPECT_EQ(host().integerOf(r.result), 0);
    EXPECT_EQ(lastResult(), resultBadRecord);
    EXPECT_EQ(pointer(), 1u);
    // The same list is written from the unmoved pointer: five bytes from position 1 replace "bcde"
    // and make the file one byte longer.
    EXPECT_EQ(host().integerOf(call(tvWriteBin, {file(), data}).result), 1);
    EXPECT_EQ(pointer(), 6u);
    EXPECT_EQ(closeAndRead(), std::string("aA\xFF\0\x2C\x42", 6));
}

TEST_F(ByteListsOnFiles, WriteBinThatTheSystemRefusesGivesZero) {
    for (const bool noMemory : {false, true}) {
        SCOPED_TRACE(noMemory ? "no memory" : "one block");
        open("abc", "r");
        storeResult(resultBadRecord);
        if (noMemory) host().failAllocation(1, true);
        EXPECT_EQ(host().integerOf(call(tvWriteBin, {file(), byteList({1, 2})}).result), 0);
        EXPECT_EQ(host().integerOf(call(tvWriteBin, {noOpenFile(), byteList({1, 2})}).result), 0);
        // Allocations work again before the file is read back and the next round opens its own.
        host().failAllocation(0);
        EXPECT_EQ(lastResult(), resultBadRecord);
        EXPECT_EQ(closeAndRead(), "abc");
    }
    // The system is asked even for no bytes, so a file without write access
    // refuses an empty list too.
    open("abc", "r");
    EXPECT_EQ(host().integerOf(call(tvWriteBin, {file(), list()}).result), 0);
}

TEST_F(ByteListsOnFiles, InsertBinPushesTheRestBackAndEndsAtTheEnd) {
    const struct {
        const char* name;
        std::string before;
        uint32_t at;
        std::initializer_list<int32_t> data;
        std::string after;
        int32_t stored;  // 0 after reading a tail; unchanged (7) without one
    } kCases[] = {
        {"at the start", "\x0A\x0B\x0C", 0, {1, 2}, "\x01\x02\x0A\x0B\x0C", resultOk},
        {"in the middle", "\x0A\x0B\x0C", 1, {1, 2}, "\x0A\x01\x02\x0B\x0C", resultOk},
        {"at the end", "\x0A\x0B\x0C", 3, {1, 2}, "\x0A\x0B\x0C\x01\x02", resultBadRecord},
        {"low 8 bits",
         "ab",
         1,
         {256, -1, 300},
         std::string("a\0\xFF\x2C"
                     "b",
                     5),
         resultOk},
        {"an empty list", "ab", 1, {}, "ab", resultOk},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        open(c.before, "w", c.at);
        storeResult(resultBadRecord);
        const auto r = call(tvInsertBin, {file(), byteList(c.data)});
        ASSERT_EQ(r.status, statusOk);
        EXPECT_EQ(host().integerOf(r.result), 1);
        EXPECT_EQ(lastResult(), c.stored);
        // The pointer ends behind the tail, not behind the inserted bytes: two bytes put at 1 into
        // a file of three leave it at 5, not at 3.
        EXPECT_EQ(pointer(), c.after.size());
        EXPECT_EQ(closeAndRead(), c.after);
    }
}

TEST_F(ByteListsOnFiles, InsertBinWithoutMemoryGivesSixAndLeavesTheFile) {
    open("abc", "w", 1);
    storeResult(resultBadRecord);
    host().failAllocation(1);
    // The code comes back as the call's result, unlike tvWriteBin, which gives 0 without memory;
    // the stored result stays as it was.
    EXPECT_EQ(host().integerOf(call(tvInsertBin, {file(), byteList({1, 2})}).result), resultOutOfMemory);
    EXPECT_EQ(lastResult(), resultBadRecord);
    EXPECT_EQ(pointer(), 1u);
    EXPECT_EQ(closeAndRead(), "abc");
}

TEST_F(ByteListsOnFiles, InsertBinNeedsNoMemoryForTheTail) {
    open("abcdef", "w", 2);
    host().failAllocation(2);  // the first is the byte block; a short tail needs none
    EXPECT_EQ(host().integerOf(call(tvInsertBin, {file(), byteList({1, 2})}).result), 1);
    EXPECT_EQ(closeAndRead(),
              "ab\x01\x02"
              "cdef");
}

TEST_F(ByteListsOnFiles, InsertBinThatTheSystemRefusesGivesZero) {
    open("abc", "r", 1);
    // The pointer stands before "bc", so there is a tail to move, yet the refused write must leave
    // the file's bytes as they were.
    EXPECT_EQ(host().integerOf(call(tvInsertBin, {file(), byteList({1})}).result), 0);
    EXPECT_EQ(host().integerOf(call(tvInsertBin, {noOpenFile(), byteList({1})}).result), 0);
    EXPECT_EQ(closeAndRead(), "abc");
}

TEST_F(ByteListsOnFiles, ConversionFailuresEndTheCallBeforeTheFileIsTouched) {
    open("abc", "w", 1);
    storeResult(resultBadRecord);
    // A text is not turned into a file number even when it spells one. This fails the call's
    // status, whereas a number with no open file gives statusOk and a stored failure.
    EXPECT_NE(call(tvReadBin, {text("1"), integer(1)}).status, statusOk);
    const auto r = call(tvReadBin, {file(), text("2")});
    EXPECT_NE(r.status, statusOk);
    // A failed conversion leaves the result void, not the empty list that a failed read gives.
    EXPECT_EQ(host().typeOf(r.result), typeVoid);
    EXPECT_NE(call(tvWriteBin, {list(), byteList({1})}).status, statusOk);
    EXPECT_NE(call(tvInsertBin, {symbol("f"), byteList({1})}).status, statusOk);
    // Checked once after the four failed calls: a single one that stored a result or moved the
    // pointer would show here.
    EXPECT_EQ(lastResult(), resultBadRecord);
    EXPECT_EQ(pointer(), 1u);
    EXPECT_EQ(closeAndRead(), "abc");
}

}  // namespace
}  // namespace tarvex
