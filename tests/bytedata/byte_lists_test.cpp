// Byte lists to and from bytes.
#include <gtest/gtest.h>

#include <string>

#include "bytedata/byte_lists.h"
#include "host/host_adapter.h"
#include "test_host.h"

namespace tarvex {
namespace {

using ByteLists = testing::HostFixture;

// The block's bytes, its terminator included.
std::string blockBytes(const char* block, uint32_t count) { return std::string(block, count + 1); }

// Each element is cut to its low 8 bits: 300 is 0x12C and gives 2C, -256 gives 00 and 0x7FFFFFFF
// gives FF. The ninth byte expected is the terminator, which count leaves out.
TEST_F(ByteLists, KeepTheLowEightBitsOfEachElement) {
    uint32_t count = 99;
    char* block = bytesFromList(byteList({65, 256, -1, 300, 0, 255, -256, 0x7FFFFFFF}), count);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(blockBytes(block, count), std::string("\x41\x00\xFF\x2C\x00\xFF\x00\xFF\x00", 9));
    host::freeMemory(block);
}

TEST_F(ByteLists, ElementsThatAreNoNumberGiveZeroAndFloatsRound) {
    uint32_t count = 0;
    // Text, a symbol and a nested list each give 0 but keep their place, so later bytes do not
    // shift; 2.6 rounds to 3.
    const ScriptValue data = list({integer(7), text("x"), symbol("a"), list({integer(1)}), number(2.6)});
    char* block = bytesFromList(data, count);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(blockBytes(block, count), std::string("\x07\x00\x00\x00\x03\x00", 6));
    host::freeMemory(block);
}

TEST_F(ByteLists, AnEmptyListOrANonListGivesAnEmptyBlock) {
    for (const ScriptValue data : {list(), integer(5), text("abc")}) {
        uint32_t count = 99;
        char* block = bytesFromList(data, count);
        // An empty result is still a block, holding just its terminator, because nullptr means
        // that memory ran out.
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(block[0], 0);
        host::freeMemory(block);
    }
}

TEST_F(ByteLists, NoMemoryGivesNoBlock) {
    host().failAllocation(1);
    // 99 shows that a failed call writes 0 into count and does not leave it alone.
    uint32_t count = 99;
    EXPECT_EQ(bytesFromList(byteList({1, 2, 3}), count), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(ByteLists, AppendedBytesAreUnsigned) {
    ScriptValue out = list();
    for (const int b : {0, 1, 127, 128, 255}) appendByteToList(out, static_cast<uint8_t>(b));
    EXPECT_EQ(show(out), "[0, 1, 127, 128, 255]");
}

TEST_F(ByteLists, RoundTripOfEveryByteValue) {
    ScriptValue out = list();
    for (int b = 0; b < 256; ++b) appendByteToList(out, static_cast<uint8_t>(b));
    uint32_t count = 0;
    char* block = bytesFromList(out, count);
    ASSERT_NE(block, nullptr);
    // This must stop the test on a wrong count, since the loop below reads that many bytes.
    ASSERT_EQ(count, 256u);
    // Where char is signed, the bytes from 128 up would be negative without the cast.
    for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(static_cast<uint8_t>(block[i]), i);
    host::freeMemory(block);
}

}  // namespace
}  // namespace tarvex
