// The byte order texts and the layout of numbers in bytes.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "bytedata/number_layout.h"
#include "host/xtra_state.h"

namespace tarvex {
namespace {

TEST(ParseByteOrder, ExactCaseTestsOnTheFirstTwoCharacters) {
    // The order is high byte first if the first character is a small m or the second a capital M;
    // anything else gives low byte first. So "mac" and "xM" give high, while "Mac", "MSB" and
    // "Motorola" give low, as their second character is no M. In "aaM" the M comes too late to
    // count.
    const struct {
        const char* text;
        int32_t order;
    } kTexts[] = {
        {"mm", highByteFirst}, {"MM", highByteFirst},      {"mac", highByteFirst}, {"msb", highByteFirst},
        {"xM", highByteFirst}, {"m", highByteFirst},       {"M", lowByteFirst},    {"Mac", lowByteFirst},
        {"MSB", lowByteFirst}, {"Motorola", lowByteFirst}, {"i", lowByteFirst},    {"II", lowByteFirst},
        {"pc", lowByteFirst},  {"little", lowByteFirst},   {"big", lowByteFirst},  {"", lowByteFirst},
        {"xm", lowByteFirst},  {"aaM", lowByteFirst},
    };
    for (const auto& c : kTexts) {
        SCOPED_TRACE(c.text);
        // Start from the other order, so that every text must set it.
        xtraState.byteOrder = c.order == highByteFirst ? lowByteFirst : highByteFirst;
        parseByteOrder(c.text);
        EXPECT_EQ(xtraState.byteOrder, c.order);
    }
    // The order is state shared with other tests in this program, so it goes back to low byte
    // first.
    xtraState.byteOrder = lowByteFirst;
}

TEST(ParseByteOrder, LooksAtNothingBehindTheTerminator) {
    // The M sits where a second character would be, so code that tested it without first seeing
    // the terminator would choose high byte first.
    const char emptyThenM[] = {'\0', 'M', '\0'};
    xtraState.byteOrder = highByteFirst;
    parseByteOrder(emptyThenM);
    EXPECT_EQ(xtraState.byteOrder, lowByteFirst);
    xtraState.byteOrder = highByteFirst;
    // A null text counts as an empty one and sets low byte first; it does not keep the order that
    // was there.
    parseByteOrder(nullptr);
    EXPECT_EQ(xtraState.byteOrder, lowByteFirst);
}

TEST(NumberLayout, EveryWidthInBothOrdersBothWays) {
    // The value is cut to the width before the order matters: 65536 + 258 is 0x10102, whose low 16
    // bits are 0x0102, so low byte first gives 02 01 and reads back as 258. A width of 1 gives the
    // same byte in both orders.
    const struct {
        const char* name;
        uint32_t value, width;
        ByteOrder order;
        std::string bytes;
        uint32_t joined;  // what the bytes read back as: the low 8 x width bits
    } kCases[] = {
        {"byte low", 0x12345678u, 1, lowByteFirst, "\x78", 0x78u},
        {"byte high", 0x12345678u, 1, highByteFirst, "\x78", 0x78u},
        {"short low", 258u, 2, lowByteFirst, "\x02\x01", 258u},
        {"short high", 258u, 2, highByteFirst, "\x01\x02", 258u},
        {"short cut", 65536u + 258u, 2, lowByteFirst, "\x02\x01", 258u},
        {"short -1", 0xFFFFFFFFu, 2, highByteFirst, "\xFF\xFF", 0xFFFFu},
        {"long low", 0x12345678u, 4, lowByteFirst, "\x78\x56\x34\x12", 0x12345678u},
        {"long high", 0x12345678u, 4, highByteFirst, "\x12\x34\x56\x78", 0x12345678u},
        {"long sign low", 0x80000000u, 4, lowByteFirst, std::string("\x00\x00\x00\x80", 4), 0x80000000u},
        {"long sign high", 0x80000000u, 4, highByteFirst, std::string("\x80\x00\x00\x00", 4), 0x80000000u},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // 0xEE occurs in none of the expected bytes, so the bytes behind the width show whether
        // layOutNumber touched them.
        uint8_t bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        layOutNumber(c.value, c.width, c.order, bytes);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), c.width), c.bytes);
        for (uint32_t i = c.width; i < 4; ++i) EXPECT_EQ(bytes[i], 0xEE) << "wrote past the width";
        EXPECT_EQ(joinNumber(bytes, c.width, c.order), c.joined);
    }
}

TEST(NumberLayout, SignAndZeroExtension) {
    // The top bit of the width decides the sign: 0xFEFF is 65279 unsigned and 65279 - 65536 = -257
    // signed. At width 4 the result is an int32_t with the same bits, so 0xFFFFFFFF shows as -1.
    const struct {
        const char* name;
        uint32_t number, width;
        NumberSign sign;
        int32_t shown;
    } kCases[] = {
        {"byte FF signed", 0xFFu, 1, NumberSign::signedNumber, -1},
        {"byte FF unsigned", 0xFFu, 1, NumberSign::unsignedNumber, 255},
        {"byte 7F signed", 0x7Fu, 1, NumberSign::signedNumber, 127},
        {"byte 80 signed", 0x80u, 1, NumberSign::signedNumber, -128},
        {"short FEFF signed", 0xFEFFu, 2, NumberSign::signedNumber, -257},
        {"short FEFF unsigned", 0xFEFFu, 2, NumberSign::unsignedNumber, 65279},
        {"short FFFE signed", 0xFFFEu, 2, NumberSign::signedNumber, -2},
        {"short FFFE unsigned", 0xFFFEu, 2, NumberSign::unsignedNumber, 65534},
        {"short 7FFF signed", 0x7FFFu, 2, NumberSign::signedNumber, 32767},
        {"short 8000 signed", 0x8000u, 2, NumberSign::signedNumber, -32768},
        {"long 80000000", 0x80000000u, 4, NumberSign::signedNumber, std::numeric_limits<int32_t>::min()},
        {"long FFFFFFFF", 0xFFFFFFFFu, 4, NumberSign::signedNumber, -1},
        {"long 7FFFFFFF", 0x7FFFFFFFu, 4, NumberSign::signedNumber, 0x7FFFFFFF},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(presentNumber(c.number, c.width, c.sign), c.shown);
    }
}

TEST(NumberLayout, FloatsOfTheUnsignedLongWritesTruncate) {
    // The fraction is dropped toward zero and the low 32 bits are kept: -3.9 becomes -3, which is
    // 0xFFFFFFFD, and 2^32 + 5 becomes 5. In C++ a cast of NaN, or of a value outside the integer
    // type's range, is undefined, so those need an answer of their own, which is 0. The last row,
    // 2^63 - 1024, is the largest double below 2^63 and still keeps its low bits.
    const struct {
        const char* name;
        double value;
        uint32_t bits;
    } kCases[] = {
        {"max", 4294967295.0, 0xFFFFFFFFu},
        {"minus one", -1.0, 0xFFFFFFFFu},
        {"2^32", 4294967296.0, 0},
        {"2^32 + 5", 4294967301.0, 5},
        {"3.9", 3.9, 3},
        {"-3.9", -3.9, 0xFFFFFFFDu},
        {"half", 0.5, 0},
        {"-0.5", -0.5, 0},
        {"2^31", 2147483648.0, 0x80000000u},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), 0},
        {"infinity", std::numeric_limits<double>::infinity(), 0},
        {"-infinity", -std::numeric_limits<double>::infinity(), 0},
        {"1e30", 1e30, 0},
        {"-1e30", -1e30, 0},
        {"2^63", 9223372036854775808.0, 0},
        {"-2^63", -9223372036854775808.0, 0},
        {"below 2^63", 9223372036854774784.0, 0xFFFFFC00u},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The cast compares bit patterns, so that -1 matches 0xFFFFFFFF.
        EXPECT_EQ(static_cast<uint32_t>(numberFromFloat(c.value)), c.bits);
    }
}

}  // namespace
}  // namespace tarvex
