// The typed-number methods and tvByteOrder, through the dispatcher, on small
// files.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "host/xtra_state.h"
#include "methods/method_list.h"
#include "open_file_fixture.h"

namespace tarvex {
namespace {

// The width follows from the place of the method's number, so it holds only while the byte methods
// come first in the method list, the short ones next and the long ones last. The write test adds
// it to the start position to get the expected pointer.
uint32_t widthOf(int32_t method) { return method <= tvInsertUByte ? 1u : method <= tvInsertUShort ? 2u : 4u; }

// The length is given because a string built from the literal alone would stop at its first zero
// byte and come out empty.
const std::string kZero4("\0\0\0\0", 4);

// The expectations rest on state that outlives a single call: the byte order, the last stored
// result and the pointer of the open file. A test therefore sets the order and the old result
// before the call and checks the pointer before it closes the file.
class TypedNumbers : public testing::OpenFileFixture {
protected:
    // The parameter hides the fixture's method of the same name, hence `this->text`. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    void order(const char* text) { ASSERT_EQ(call(tvByteOrder, {this->text(text)}).status, statusOk); }
};

TEST_F(TypedNumbers, ReadsEveryWidthInBothOrders) {
    const struct {
        const char* name;
        const char* order;
        int32_t method;
        // Rows with zero bytes pass an explicit length, since a plain literal would be cut at the
        // first zero.
        std::string bytes;
        // A double holds each 32-bit value exactly, signed or unsigned, so one column serves both
        // -2147483648 and 4294967295.
        double value;  // the integer, or the float of tvReadULong
        uint32_t pointer;
    } kCases[] = {
        {"byte FF", "II", tvReadByte, "\xFF", -1, 1},
        {"ubyte FF", "II", tvReadUByte, "\xFF", 255, 1},
        {"byte 80 high", "MM", tvReadByte, "\x80", -128, 1},
        {"byte 7F", "II", tvReadByte, "\x7F", 127, 1},
        {"ushort FF FE low", "II", tvReadUShort, "\xFF\xFE", 65279, 2},
        {"short FF FE low", "II", tvReadShort, "\xFF\xFE", -257, 2},
        {"ushort FF FE high", "MM", tvReadUShort, "\xFF\xFE", 65534, 2},
        {"short FF FE high", "MM", tvReadShort, "\xFF\xFE", -2, 2},
        {"short 02 01 low", "II", tvReadShort, "\x02\x01\x77", 258, 2},
        {"short 01 02 high", "mac", tvReadShort, "\x01\x02\x77", 258, 2},
        {"long sign low", "II", tvReadLong, std::string("\0\0\0\x80", 4), -2147483648.0, 4},
        {"ulong sign low", "II", tvReadULong, std::string("\0\0\0\x80", 4), 2147483648.0, 4},
        {"long sign high", "MM", tvReadLong, std::string("\x80\0\0\0", 4), -2147483648.0, 4},
        {"ulong sign high", "MM", tvReadULong, std::string("\x80\0\0\0", 4), 2147483648.0, 4},
        {"long all ones", "II", tvReadLong, "\xFF\xFF\xFF\xFF", -1, 4},
        {"ulong all ones", "MM", tvReadULong, "\xFF\xFF\xFF\xFF", 4294967295.0, 4},
        {"long low", "II", tvReadLong, "\x78\x56\x34\x12", 0x12345678, 4},
        {"long high", "MM", tvReadLong, "\x12\x34\x56\x78", 0x12345678, 4},
        {"ulong small", "II", tvReadULong, std::string("\x05\0\0\0", 4), 5.0, 4},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        order(c.order);
        // The default mode "w" keeps the bytes just written and lets them be read. Opening also
        // closes the file of the row before, so the loop needs no close of its own.
        open(c.bytes);
        // An old failure is planted so that the resultOk below must come from this call and cannot
        // be left over from an earlier one.
        storeResult(resultBadRecord);
        const auto r = call(c.method, {file()});
        ASSERT_EQ(r.status, statusOk);
        // An unsigned long comes back as a float because its upper half does not fit a signed
        // 32-bit integer: FF FF FF FF is -1 from tvReadLong but 4294967295.0 from tvReadULong.
        if (c.method == tvReadULong) {
            ASSERT_EQ(host().typeOf(r.result), typeFloat);
            EXPECT_EQ(host().floatOf(r.result), c.value);
        } else {
            ASSERT_EQ(host().typeOf(r.result), typeInteger);
            // The cast is defined because the rows that reach this branch have values within the
            // int32_t range, -2147483648 included.
            EXPECT_EQ(host().integerOf(r.result), static_cast<int32_t>(c.value));
        }
        EXPECT_EQ(lastResult(), resultOk);
        // The pointer moves by the width of the number and not to the end of the file: the short
        // rows with a third byte, 77, stop at 2.
        EXPECT_EQ(pointer(), c.pointer);
    }
}

TEST_F(TypedNumbers, ShortReadsGiveZeroStoreTwoAndConsumeWhatCame) {
    const struct {
        const char* name;
        int32_t method;
        std::string bytes;
        // A failed read still uses up the bytes it got. From 1 in a four-byte file a long finds
        // three bytes and ends at 4, while from 5 in a one-byte file nothing comes and the pointer
        // stays at 5.
        uint32_t start, pointer;
    } kCases[] = {
        {"short, one byte left", tvReadShort, "\x01\x02\x03", 2, 3},
        {"short at the end", tvReadShort, "\x01\x02", 2, 2},
        {"byte at the end", tvReadByte, "\x01", 1, 1},
        {"byte, empty file", tvReadUByte, "", 0, 0},
        {"long, three left", tvReadLong, "\x01\x02\x03\x04", 1, 4},
        {"ulong, one left", tvReadULong, "\xFF\xFF", 1, 2},
        {"ushort past the end", tvReadUShort, "\x01", 5, 5},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Mode "r" is enough for reading, and the seek in open() accepts a start behind the end of
        // the file, which the last row needs.
        open(c.bytes, "r", c.start);
        const auto r = call(c.method, {file()});
        ASSERT_EQ(r.status, statusOk);
        // The result type does not depend on success: a failed tvReadULong gives the float 0.0,
        // not the integer 0.
        if (c.method == tvReadULong) {
            EXPECT_EQ(host().typeOf(r.result), typeFloat);
            EXPECT_EQ(host().floatOf(r.result), 0.0);
        } else {
            EXPECT_EQ(host().integerOf(r.result), 0);
        }
        EXPECT_EQ(lastResult(), resultReadFailed);
        EXPECT_EQ(pointer(), c.pointer);
    }
}

TEST_F(TypedNumbers, ReadsOnNoOpenFileGiveZeroAndTwo) {
    for (const int32_t method : {tvReadByte, tvReadShort, tvReadULong}) {
        SCOPED_TRACE(method);
        // A number without an open file is not a script error. The call itself succeeds, and the
        // failure shows only in the zero result and the stored code.
        const auto r = call(method, {noOpenFile()});
        ASSERT_EQ(r.status, statusOk);
        // One check serves the integer methods and the float method alike, so it compares the
        // value and says nothing about the type.
        EXPECT_EQ(host().floatOf(r.result), 0.0);
        EXPECT_EQ(lastResult(), resultReadFailed);
    }
}

// Each write starts on the file "abcdef" with the pointer at 1.
TEST_F(TypedNumbers, WritesEveryWidthInBothOrders) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        const char* order;
        int32_t method;
        // Values too wide for the method keep their low bytes: 300 is 0x12C and writes 2C, 65536 +
        // 258 is 0x10102 and writes 01 02 high byte first. Floats drop the fraction toward zero
        // first, so -3.9 becomes -3 and writes FD FF FF FF. NaN and infinity write zeros.
        double data;  // an integer, or the float of the ULong methods
        // The whole file is compared, which shows the bytes around the number unchanged. Literals
        // are split behind a hex escape because the letters a to f would otherwise be read as more
        // digits of it.
        std::string file;
    } kCases[] = {
        {"byte 65", "II", tvWriteByte, 65, "aAcdef"},
        {"byte 256", "II", tvWriteByte, 256, std::string("a\0cdef", 6)},
        {"byte -1", "MM", tvWriteByte, -1,
         "a\xFF"
         "cdef"},
        {"ubyte -1", "II", tvWriteUByte, -1,
         "a\xFF"
         "cdef"},
        {"ubyte 300", "II", tvWriteUByte, 300,
         "a\x2C"
         "cdef"},
        {"short 258 low", "II", tvWriteShort, 258,
         "a\x02\x01"
         "def"},
        {"short 258 high", "MM", tvWriteShort, 258,
         "a\x01\x02"
         "def"},
        {"short -1", "II", tvWriteShort, -1,
         "a\xFF\xFF"
         "def"},
        {"ushort 65535", "MM", tvWriteUShort, 65535,
         "a\xFF\xFF"
         "def"},
        {"ushort 65536 + 258", "mm", tvWriteUShort, 65536 + 258,
         "a\x01\x02"
         "def"},
        {"long low", "II", tvWriteLong, 0x12345678,
         "a\x78\x56\x34\x12"
         "f"},
        {"long high", "MM", tvWriteLong, 0x12345678,
         "a\x12\x34\x56\x78"
         "f"},
        {"long min", "II", tvWriteLong, -2147483648.0,
         std::string("a\0\0\0\x80"
                     "f",
                     6)},
        {"ulong max", "II", tvWriteULong, 4294967295.0,
         "a\xFF\xFF\xFF\xFF"
         "f"},
        {"ulong -1.0", "MM", tvWriteULong, -1.0,
         "a\xFF\xFF\xFF\xFF"
         "f"},
        {"ulong 2^32", "II", tvWriteULong, 4294967296.0, "a" + kZero4 + "f"},
        {"ulong 2^32 + 5 low", "II", tvWriteULong, 4294967301.0,
         std::string("a\x05\0\0\0"
                     "f",
                     6)},
        {"ulong 2^32 + 5 high", "MM", tvWriteULong, 4294967301.0,
         std::string("a\0\0\0\x05"
                     "f",
                     6)},
        {"ulong 3.9", "II", tvWriteULong, 3.9,
         std::string("a\x03\0\0\0"
                     "f",
                     6)},
        {"ulong -3.9", "II", tvWriteULong, -3.9,
         "a\xFD\xFF\xFF\xFF"
         "f"},
        {"ulong 2^31 high", "MM", tvWriteULong, 2147483648.0,
         std::string("a\x80\0\0\0"
                     "f",
                     6)},
        {"ulong NaN", "II", tvWriteULong, nan, "a" + kZero4 + "f"},
        {"ulong infinity", "II", tvWriteULong, infinity, "a" + kZero4 + "f"},
        {"ulong 1e30", "II", tvWriteULong, 1e30, "a" + kZero4 + "f"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        order(c.order);
        open("abcdef", "w", 1);
        storeResult(resultBadRecord);
        const bool isFloat = c.method == tvWriteULong;
        // Only the chosen arm is evaluated, and that matters: casting NaN, infinity or
        // 4294967296.0 to int32_t would be undefined. The integer rows all fit.
        const ScriptValue data = isFloat ? number(c.data) : integer(static_cast<int32_t>(c.data));
        const auto r = call(c.method, {file(), data});
        ASSERT_EQ(r.status, statusOk);
        // The outcome is reported twice, as the method's result and as the stored last result, and
        // the two must agree.
        EXPECT_EQ(host().integerOf(r.result), resultOk);
        EXPECT_EQ(lastResult(), resultOk);
        EXPECT_EQ(pointer(), 1u + widthOf(c.method)) << "the pointer stands right behind the number";
        // This comes last because it gives up the file number that pointer() needs.
        EXPECT_EQ(closeAndRead(), c.file);
    }
}

TEST_F(TypedNumbers, WritesExtendTheFileAtItsEnd) {
    // With the pointer at 1 the four bytes replace "b" and add three more, so the file grows from
    // two bytes to five.
    open("ab", "w", 1);
    // No order is set here, so the expected bytes rest on low byte first as the starting order: -2
    // is 0xFFFFFFFE and begins with FE.
    EXPECT_EQ(host().integerOf(call(tvWriteLong, {file(), integer(-2)}).result), resultOk);
    EXPECT_EQ(pointer(), 5u);
    EXPECT_EQ(closeAndRead(), "a\xFE\xFF\xFF\xFF");
}

TEST_F(TypedNumbers, InsertsAtTheStartInTheMiddleAndAtTheEnd) {
    const struct {
        const char* name;
        const char* order;
        int32_t method;
        double data;
        std::string before;
        // The number goes in front of the byte at this position, and that byte and those behind it
        // move up by the width. A position equal to the size of `before` appends.
        uint32_t at;
        std::string after;
    } kCases[] = {
        {"short at the start", "II", tvInsertShort, 1, "\xAA\xBB", 0, std::string("\x01\0\xAA\xBB", 4)},
        {"ushort in the middle high", "MM", tvInsertUShort, 258, "\xAA\xBB", 1, "\xAA\x01\x02\xBB"},
        {"byte at the end", "II", tvInsertByte, 300, "\xAA\xBB", 2, "\xAA\xBB\x2C"},
        {"ubyte in the middle", "II", tvInsertUByte, -1, "\xAA\xBB", 1, "\xAA\xFF\xBB"},
        {"long in the middle", "MM", tvInsertLong, 0x01020304, "xyz", 1, "x\x01\x02\x03\x04yz"},
        {"ulong at the start", "II", tvInsertULong, 4294967295.0, "xyz", 0, "\xFF\xFF\xFF\xFFxyz"},
        {"ulong at the end", "II", tvInsertULong, 3.9, "xyz", 3, std::string("xyz\x03\0\0\0", 7)},
        {"into an empty file", "II", tvInsertLong, 7, "", 0, std::string("\x07\0\0\0", 4)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        order(c.order);
        open(c.before, "w", c.at);
        storeResult(resultBadRecord);
        // The unsigned long methods take their data as a float, so the script can pass values
        // above 2147483647.
        const bool isFloat = c.method == tvInsertULong;
        const ScriptValue data = isFloat ? number(c.data) : integer(static_cast<int32_t>(c.data));
        const auto r = call(c.method, {file(), data});
        ASSERT_EQ(r.status, statusOk);
        EXPECT_EQ(host().integerOf(r.result), resultOk);
        // The final store replaces what the insertion stored, or left.
        EXPECT_EQ(lastResult(), resultOk);
        // This differs from a plain write: inserting two bytes at 1 in a two-byte file leaves the
        // pointer at 4, not at 3 behind the number. A caller that goes on writing there must seek
        // first.
        EXPECT_EQ(pointer(), c.after.size()) << "the pointer stands at the end of the file";
        EXPECT_EQ(closeAndRead(), c.after);
    }
}

TEST_F(TypedNumbers, WritesAndInsertsThatTheSystemRefusesGiveAndStoreFour) {
    for (const int32_t method : {tvWriteByte, tvWriteShort, tvWriteLong, tvWriteULong, tvInsertUByte, tvInsertShort,
                                 tvInsertLong, tvInsertULong}) {
        SCOPED_TRACE(method);
        // The file is opened for reading only, which makes the system refuse the write.
        open("abcd", "r", 1);
        storeResult(resultOk);
        // The float methods in the list get an integer too, and the call must still convert it and
        // reach the file.
        const auto r = call(method, {file(), integer(1)});
        ASSERT_EQ(r.status, statusOk);
        EXPECT_EQ(host().integerOf(r.result), resultWriteFailed);
        // The stored code is read here the way a script would read it, through tvFileResult.
        EXPECT_EQ(host().integerOf(call(tvFileResult, {}).result), resultWriteFailed);
        // A refused insertion must not have moved or cut the tail either, so the file is compared
        // whole.
        EXPECT_EQ(closeAndRead(), "abcd");

        // The refused write has just stored the same code, so without this reset the next check
        // would pass even if the call stored nothing.
        storeResult(resultOk);
        EXPECT_EQ(host().integerOf(call(method, {noOpenFile(), integer(1)}).result), resultWriteFailed);
        EXPECT_EQ(lastResult(), resultWriteFailed);
    }
}

TEST_F(TypedNumbers, AnInsertNeedsNoMemoryForTheTail) {
    open("abcdef", "w", 2);
    // The failure is set up after the file is open, so that it bears on the insertion. Moving
    // "cdef" up by four bytes must work without memory from the host.
    host().failAllocation(1);
    EXPECT_EQ(host().integerOf(call(tvInsertLong, {file(), integer(1)}).result), resultOk);
    EXPECT_EQ(lastResult(), resultOk);
    // The length of 10 is two bytes before the number, four of the number and four of the tail; it
    // keeps the zeros in the string.
    EXPECT_EQ(closeAndRead(), std::string("ab\x01\x00\x00\x00"
                                          "cdef",
                                          10));
}

TEST_F(TypedNumbers, TheOrderHoldsAcrossCallsAndFilesUntilChanged) {
    const struct {
        const char* order;
        // The value written is 258, or 0x0102, so 02 01 means low byte first and 01 02 high byte
        // first. The steps alternate, so each one must really change the order. Text such as "M"
        // or "Motorola" is not ignored: after a high step it sets low byte first.
        std::string bytes;
    } kSteps[] = {{nullptr, "\x02\x01"},    {"MM", "\x01\x02"},  {"M", "\x02\x01"}, {"mm", "\x01\x02"},
                  {"Motorola", "\x02\x01"}, {"mac", "\x01\x02"}, {"II", "\x02\x01"}};
    for (const auto& s : kSteps) {
        SCOPED_TRACE(s.order ? s.order : "as loaded");
        // The first step leaves the order alone and so checks the one in force when the test
        // starts.
        if (s.order) order(s.order);
        // Each step opens the file anew after the order was set, so the order cannot belong to a
        // single open file.
        open("", "w");
        EXPECT_EQ(host().integerOf(call(tvWriteShort, {file(), integer(258)}).result), resultOk);
        EXPECT_EQ(closeAndRead(), s.bytes);
    }
}

TEST_F(TypedNumbers, ByteOrderSetsNoResultAndStoresNothing) {
    storeResult(resultBadRecord);
    const auto r = call(tvByteOrder, {text("MM")});
    EXPECT_EQ(r.status, statusOk);
    EXPECT_EQ(host().typeOf(r.result), typeVoid);
    // The planted code must survive: setting the order is not a file operation and must not hide
    // the result of the last one.
    EXPECT_EQ(lastResult(), resultBadRecord);
    EXPECT_EQ(xtraState.byteOrder, highByteFirst);
}

TEST_F(TypedNumbers, ConversionFailuresEndTheCallBeforeTheFileIsTouched) {
    open("abcd", "w", 0);
    storeResult(resultBadRecord);
    // Text is not turned into a number, not even "1", so neither a file number nor the data can be
    // passed that way.
    EXPECT_NE(call(tvWriteShort, {text("1"), integer(1)}).status, statusOk);
    EXPECT_NE(call(tvWriteShort, {file(), text("x")}).status, statusOk);
    EXPECT_NE(call(tvInsertULong, {file(), symbol("x")}).status, statusOk);
    EXPECT_NE(call(tvReadLong, {list()}).status, statusOk);
    // High byte first is set beforehand because unknown text would set low byte first. A bad
    // argument wrongly handled as text would then show as a change.
    xtraState.byteOrder = highByteFirst;
    EXPECT_NE(call(tvByteOrder, {integer(0)}).status, statusOk);
    EXPECT_EQ(xtraState.byteOrder, highByteFirst);
    // One check covers the five failed calls, since none of them may replace the code stored at
    // the start.
    EXPECT_EQ(lastResult(), resultBadRecord);
    EXPECT_EQ(pointer(), 0u);
    EXPECT_EQ(closeAndRead(), "abcd");
}

// The signed and unsigned names write the same bytes, each row's bytes
// worked out by hand from the value, the width and the byte order, at pointer
// 1 of a file holding "xy".
TEST_F(TypedNumbers, SignedAndUnsignedNamesWriteTheSameBytes) {
    const struct {
        const char* name;
        const char* order;
        int32_t method, data;
        // Writes replace "y", and the two-byte ones add a byte; inserts keep "y" behind the
        // number. The value 40000 is 0x9C40, too large for a signed short, yet both names write
        // its two bytes alike.
        std::string bytes;
    } kCases[] = {
        {"byte -2", "II", tvWriteByte, -2, "x\xFE"},
        {"ubyte -2", "II", tvWriteUByte, -2, "x\xFE"},
        {"insert byte 200", "II", tvInsertByte, 200, "x\xC8y"},
        {"insert ubyte 200", "II", tvInsertUByte, 200, "x\xC8y"},
        {"short -2 low", "II", tvWriteShort, -2, "x\xFE\xFF"},
        {"ushort -2 low", "II", tvWriteUShort, -2, "x\xFE\xFF"},
        {"short -2 high", "MM", tvWriteShort, -2, "x\xFF\xFE"},
        {"ushort -2 high", "MM", tvWriteUShort, -2, "x\xFF\xFE"},
        {"insert short 40000 low", "II", tvInsertShort, 40000, "x\x40\x9Cy"},
        {"insert ushort 40000 low", "II", tvInsertUShort, 40000, "x\x40\x9Cy"},
        {"insert short 40000 high", "MM", tvInsertShort, 40000, "x\x9C\x40y"},
        {"insert ushort 40000 high", "MM", tvInsertUShort, 40000, "x\x9C\x40y"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        order(c.order);
        open("xy", "w", 1);
        const auto r = call(c.method, {file(), integer(c.data)});
        EXPECT_EQ(host().integerOf(r.result), 0);
        EXPECT_EQ(closeAndRead(), c.bytes);
    }
}

}  // namespace
}  // namespace tarvex
