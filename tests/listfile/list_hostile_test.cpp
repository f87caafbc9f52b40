// Reading list files that are truncated, corrupted or made to hurt: every one
// gives a clear code and an empty list, and nothing is left alive.
#include <gtest/gtest.h>

#include <string>

#include "list_support.h"
#include "listfile/list_record.h"
#include "test_host.h"

namespace tarvex::testing {
namespace {

// Feeds list-file bytes held in memory to the reader and checks two things for each input: the
// returned code and the printed form of the result. Inputs are built either by the writer, as
// whole files to cut or read with another key, or record by record with single fields set to bad
// values. Each read starts from a fresh result and hands it to the fixture even after a failure,
// so a test body has nothing to release itself.
class ListHostile : public HostFixture {
protected:
    // Reads `bytes` as a whole list file; the result is kept for release.
    int32_t read(const std::string& bytes, ScriptValue& result, const BlowfishContext* cipher = nullptr) {
        MemorySource source(bytes);
        result = ScriptValue{};
        const int32_t code = readListFrom(source, result, cipher);
        keep(result);
        return code;
    }
    std::string readShown(const std::string& bytes, int32_t expectedCode, const BlowfishContext* cipher = nullptr) {
        ScriptValue result{};
        EXPECT_EQ(read(bytes, result, cipher), expectedCode);
        return show(result);
    }
    std::string example() {
        return written(list({integer(1), text("ab"), list({symbol("x"), number(2.5)})}), typeList, nullptr);
    }
};

TEST_F(ListHostile, TruncatedAtEveryOffset) {
    BlowfishContext cipher;
    cipher.setTextKey("truncate");
    const ScriptValue value = list({integer(1), text("ab"), list({symbol("x"), number(2.5)})});
    // A null key reads and writes the clear form. The casts give both entries one type, without
    // which the loop's braced list could not be deduced.
    for (const BlowfishContext* key :
         {static_cast<const BlowfishContext*>(nullptr), static_cast<const BlowfishContext*>(&cipher)}) {
        const std::string bytes = written(value, typeList, key);
        // Covers each proper prefix, from the empty file up to one byte short. The clear file has
        // six 328-byte records and 3 text bytes, 1971 in all. A cut that falls exactly between two
        // records must fail too, because the counts already read promise more.
        for (size_t length = 0; length < bytes.size(); ++length) {
            SCOPED_TRACE(length);
            EXPECT_EQ(readShown(bytes.substr(0, length), 7, key), "[]");
        }
        // The uncut bytes load, so the failures above come from the cut alone.
        EXPECT_EQ(readShown(bytes, 0, key), "[1, \"ab\", [#x, 2.5000]]");
    }
}

TEST_F(ListHostile, LengthsAndCountsBeyondTheFile) {
    const uint32_t allocationsBefore = host().allocationCount();
    // A length is judged against the bytes left: 4 with only "abc" behind it is one too many. A
    // negative length is an error, but a negative count reads as an empty list with code 0.
    const struct {
        const char* name;
        std::string bytes;
        int32_t code;
        const char* shown;
    } cases[] = {
        {"huge text length", header(7, 1).bytes + element(3).payload(0x7FFFFFFF).bytes + "abc", 7, "[]"},
        {"negative text length", header(7, 1).bytes + element(2).payload(-1).bytes + "abc", 7, "[]"},
        {"length one past the end", header(7, 1).bytes + element(3).payload(4).bytes + "abc", 7, "[]"},
        {"huge count", header(7, 0x7FFFFFFF).bytes + element(1).integer(4).bytes, 7, "[]"},
        {"huge nested count", header(7, 1).bytes + header(10, 1000000).bytes, 7, "[]"},
        {"negative count", header(7, -5).bytes, 0, "[]"},
        {"nothing but trailing bytes", header(7, 0).bytes + "junk", 0, "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readShown(c.bytes, c.code), c.shown);
    }
    // No text buffer was ever asked for: every length was judged first.
    EXPECT_EQ(host().allocationCount(), allocationsBefore);
}

TEST_F(ListHostile, WrongMagicAnywhereEndsTheWholeRead) {
    Rec bad = element(1);
    // Only the first field is spoiled; the type code stays valid.
    bad.i32(0, 12345);
    // The bad record sits inside the nested list, and a good one follows for the outer list. The
    // inner failure must also drop the outer list.
    EXPECT_EQ(readShown(header(7, 2).bytes + header(7, 1).bytes + bad.bytes + element(1).bytes, 7), "[]");
    EXPECT_EQ(readShown(bad.bytes, 7), "[]");
    // A first record that is an element, not a container header.
    EXPECT_EQ(readShown(element(1).integer(3).bytes, 2), "[]");
}

TEST_F(ListHostile, NestingIsBounded) {
    // Writes depth - 1 headers that each promise one entry, then an empty one: depth 3 gives
    // counts 1, 1, 0. The file is well formed, so only its depth can be refused.
    auto nestedFile = [](int32_t depth) {
        std::string bytes;
        for (int32_t i = 1; i < depth; ++i) bytes += header(7, 1).bytes;
        return bytes + header(7, 0).bytes;
    };
    ScriptValue result{};
    EXPECT_EQ(read(nestedFile(maxListDepth), result), 0);
    EXPECT_EQ(readShown(nestedFile(maxListDepth + 1), 7), "[]");
    EXPECT_EQ(readShown(nestedFile(20000), 7), "[]");
}

TEST_F(ListHostile, NamesAndTypesTheFormatDoesNotPromise) {
    const std::string full(80, 'n');
    // Every case loads with code 0. Type 4 declares 5 payload bytes, yet the next record follows
    // at once: skipping 5 bytes there would misplace its magic number.
    const struct {
        const char* name;
        std::string bytes;
        const char* shown;
    } cases[] = {
        {"name without a zero byte", header(10, 1).bytes + element(1).integer(1).name(2, full).bytes,
         "[#nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn: 1]"},
        {"name type 0 is a symbol", header(10, 1).bytes + element(1).integer(2).name(0, "z").bytes, "[#z: 2]"},
        {"name of another kind", header(10, 1).bytes + element(1).integer(3).name(1, "").bytes, "[#: 3]"},
        {"string name", header(10, 1).bytes + element(0).name(3, "s").bytes, "[\"s\": <Void>]"},
        {"unknown type adds nothing",
         header(7, 3).bytes + element(1).integer(1).bytes + element(99).bytes + element(1).integer(2).bytes, "[1, 2]"},
        {"unknown type reads no text", header(7, 2).bytes + element(4).payload(5).bytes + element(0).bytes, "[<Void>]"},
        {"void in a nested list", header(7, 2).bytes + header(7, 1).bytes + element(0).bytes + element(1).bytes,
         "[[<Void>], 0]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readShown(c.bytes, 0), c.shown);
    }
}

TEST_F(ListHostile, NoMemoryForATextGivesSix) {
    host().failAllocation(1, true);
    EXPECT_EQ(readShown(example(), 6), "[]");
    host().failAllocation(0);
}

TEST_F(ListHostile, WrongKeysFailAtTheFirstRecord) {
    BlowfishContext right, wrong;
    right.setTextKey("right");
    wrong.setTextKey("wrong");
    const std::string enciphered = written(list({integer(1)}), typeList, &right);
    // A key that does not match garbles the magic number, so the answer is the 7 of a corrupt
    // file.
    EXPECT_EQ(readShown(enciphered, 7, &wrong), "[]");
    EXPECT_EQ(readShown(enciphered, 7, nullptr), "[]");
    EXPECT_EQ(readShown(example(), 7, &right), "[]");
    EXPECT_EQ(readShown(enciphered, 0, &right), "[1]");
}

}  // namespace
}  // namespace tarvex::testing
