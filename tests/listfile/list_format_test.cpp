// The bytes the writers give: the two worked examples byte for byte, with and
// without a key, and the format's edge cases.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/xtra_state.h"
#include "list_support.h"
#include "listfile/list_record.h"
#include "test_host.h"

namespace tarvex::testing {
namespace {

// The two sample values between them cover an integer, a double, a text, a symbol and nested
// lists. Records are 328 bytes long, so recordAt finds record 2 at byte 656, which holds only
// while no text bytes lie between records.
class ListFormat : public HostFixture {
protected:
    // [1, "ab", [#x]]
    ScriptValue threeElements() { return list({integer(1), text("ab"), list({symbol("x")})}); }
    // [#a: 2.5, "b": [1]]
    ScriptValue twoProperties() {
        const ScriptValue p = keep(host().makePropertyList());
        // Entries land in the file in the order they are added, so swapping these two calls would
        // break the expected bytes.
        host().addProp(p, symbol("a"), number(2.5));
        host().addProp(p, text("b"), list({integer(1)}));
        return p;
    }
    // The record at `index` of a file made only of records.
    static std::string recordAt(const std::string& bytes, size_t index) { return bytes.substr(index * 328, 328); }
};

// A nested list has no element record of its own: its header, type 7 with its count, stands in
// that place. Texts and symbols put their length in the record and their bytes right after it.
// That makes five records and 2 + 1 bytes, 1643 in all.
TEST_F(ListFormat, ListExampleWithoutKey) {
    const std::string expected = header(7, 3).bytes + element(1).integer(1).bytes + element(3).payload(2).bytes + "ab" +
                                 header(7, 1).bytes + element(2).payload(1).bytes + "x";
    // The fields are least significant byte first whatever the byte order says.
    xtraState.byteOrder = highByteFirst;
    // Starting at -1 makes sure that the 0 checked below was really stored by the call.
    int32_t code = -1;
    const std::string bytes = written(threeElements(), typeList, nullptr, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(bytes.size(), 5u * 328 + 3);
    EXPECT_EQ(bytes, expected);
}

TEST_F(ListFormat, ListExampleWithKey) {
    BlowfishContext cipher;
    cipher.setTextKey("secret");
    // Under a key, texts are padded to whole blocks of eight bytes and the record holds the padded
    // length. "ab" and "x" thus take 8 bytes each, the 16 added to the five records below.
    const std::string expected = sealed(header(7, 3), cipher) + sealed(element(1).integer(1), cipher) +
                                 sealed(element(3).payload(8), cipher) + sealedText("ab", cipher) +
                                 sealed(header(7, 1), cipher) + sealed(element(2).payload(8), cipher) +
                                 sealedText("x", cipher);
    const std::string bytes = written(threeElements(), typeList, &cipher);
    EXPECT_EQ(bytes.size(), 5u * 328 + 16);
    EXPECT_EQ(bytes, expected);
}

TEST_F(ListFormat, PropertyListExampleWithAndWithoutKey) {
    // A property's name sits inside the record of its value, with type 2 for a symbol and 3 for a
    // string. For a nested list that record is the list's header, so "b" is stored in the header
    // of [1].
    const Rec records[] = {header(10, 2), element(6).f64(2.5).name(2, "a"), header(7, 1).name(3, "b"),
                           element(1).integer(1)};
    std::string plain;
    for (const Rec& r : records) plain += r.bytes;
    EXPECT_EQ(written(twoProperties(), typePropertyList, nullptr), plain);

    BlowfishContext cipher;
    cipher.setTextKey("k");
    std::string enciphered;
    for (const Rec& r : records) enciphered += sealed(r, cipher);
    const std::string bytes = written(twoProperties(), typePropertyList, &cipher);
    // Without texts nothing is padded, so the size is the same with and without a key. The check
    // stops the test here because recordAt would throw on a file that is too short.
    ASSERT_EQ(bytes.size(), 4u * 328);
    EXPECT_EQ(bytes, enciphered);
    // The float record's double is in the clear; the same block of every other record is not.
    EXPECT_EQ(recordAt(bytes, 1).substr(24, 8), records[1].bytes.substr(24, 8));
    for (size_t i : {0u, 2u, 3u}) EXPECT_NE(recordAt(bytes, i).substr(24, 8), records[i].bytes.substr(24, 8));
}

TEST_F(ListFormat, EmptyContainersAreOneHeader) {
    EXPECT_EQ(written(list(), typeList, nullptr), header(7, 0).bytes);
    EXPECT_EQ(written(keep(host().makePropertyList()), typePropertyList, nullptr), header(10, 0).bytes);
}

TEST_F(ListFormat, TextLengthsWithAndWithoutKey) {
    BlowfishContext cipher;
    cipher.setTextKey("key");
    const struct {
        const char* name;
        std::string text;
        bool keyed;
        int32_t payloadLength;
    } cases[] = {
        {"empty plain", "", false, 0},      {"empty keyed", "", true, 0},
        {"8 plain", "abcdefgh", false, 8},  {"8 keyed", "abcdefgh", true, 8},
        {"9 keyed", "abcdefghi", true, 16}, {"long plain", std::string(1000, 'z'), false, 1000},
    };
    // The record must hold the length as stored, not the text's own: nine letters under a key give
    // 16, eight stay 8 and an empty text stays 0, so a full block gets no extra one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BlowfishContext* key = c.keyed ? &cipher : nullptr;
        const std::string bytes = written(list({text(c.text)}), typeList, key);
        ASSERT_EQ(bytes.size(), 2u * 328 + static_cast<size_t>(c.payloadLength));
        std::string record = bytes.substr(328, 328);
        // The record is deciphered by itself, which works because each record is enciphered
        // separately from what comes before it.
        if (key) cipher.decryptBuffer(record.data(), record.data(), 328);
        EXPECT_EQ(record, element(3).payload(c.payloadLength).bytes);
        std::string payload = bytes.substr(656);
        if (key && !payload.empty()) cipher.decryptBuffer(payload.data(), payload.data(), uint32_t(payload.size()));
        // The padding must be zero bytes: nine letters are followed by seven of them.
        EXPECT_EQ(payload, c.text + std::string(size_t(c.payloadLength) - c.text.size(), '\0'));
    }
}

TEST_F(ListFormat, NamesAreCutAtTheirLimits) {
    const std::string longName(300, 'n');
    const ScriptValue p = keep(host().makePropertyList());
    host().addProp(p, symbol(longName), symbol(longName));
    host().addProp(p, text(longName), text(longName));
    // The header ends at 328 and the symbol's record at 656. Its 199 bytes end at 855, the next
    // record at 1183, and the 300 bytes of the string fill the rest.
    const std::string bytes = written(p, typePropertyList, nullptr);
    // A property name keeps 78 characters, a symbol 199, a string all of it.
    const std::string symbolEntry = bytes.substr(328, 328);
    EXPECT_EQ(symbolEntry, element(2).payload(199).name(2, std::string(78, 'n')).bytes);
    EXPECT_EQ(bytes.substr(656, 199), std::string(199, 'n'));
    EXPECT_EQ(bytes.substr(855, 328), element(3).payload(300).name(3, std::string(78, 'n')).bytes);
    EXPECT_EQ(bytes.substr(1183), longName);
}

// For an integer name only the type, 1, is written, at byte 36 of the record; the 5 itself is
// lost.
TEST_F(ListFormat, NamesOfOtherKindsKeepOnlyTheirType) {
    const ScriptValue p = keep(host().makePropertyList());
    host().addProp(p, integer(5), integer(6));
    const std::string bytes = written(p, typePropertyList, nullptr);
    EXPECT_EQ(bytes, header(10, 1).bytes + element(1).integer(6).i32(36, 1).bytes);
}

// Values must be taken by position: a lookup by name would write the same value for both entries.
TEST_F(ListFormat, DuplicateNamesKeepTheirOwnValues) {
    const ScriptValue p = keep(host().makePropertyList());
    host().addProp(p, symbol("a"), integer(1));
    host().addProp(p, symbol("a"), integer(2));
    EXPECT_EQ(written(p, typePropertyList, nullptr), header(10, 2).bytes + element(1).integer(1).name(2, "a").bytes +
                                                         element(1).integer(2).name(2, "a").bytes);
}

TEST_F(ListFormat, CyclicAndTooDeepListsAreRefused) {
    {
        // A cycle never dies by its references: it lives in a host of its own.
        standalone::StandaloneHost cycleHost;
        // The writer reaches values through these shared services, so they must belong to the host
        // that made the list. They are put back before cycleHost is destroyed at the end of the
        // block.
        const HostServices saved = xtraState.services;
        xtraState.services = cycleHost.directServices();
        const ScriptValue cyclic = cycleHost.makeList();
        const ScriptValue inner = cycleHost.makeList();
        cycleHost.append(inner, cyclic);
        cycleHost.append(cyclic, inner);  // cyclic holds inner, which holds cyclic
        // Taken before the write, so that the equal count afterwards shows that the refused write
        // let go of every value it had taken hold of.
        const uint32_t alive = cycleHost.liveValueCount();
        int32_t code = -1;
        written(cyclic, typeList, nullptr, &code);
        EXPECT_EQ(code, 4);
        EXPECT_EQ(cycleHost.liveValueCount(), alive);
        EXPECT_EQ(cycleHost.liveBlockCount(), 0u);
        xtraState.services = saved;
    }
    // A depth of 1 is a single empty list, and each further level wraps it once. Since every level
    // writes just one header, a depth of 3 gives 3 * 328 = 984 bytes.
    auto nested = [&](int32_t depth) {
        ScriptValue v = list();
        for (int32_t i = 1; i < depth; ++i) v = list({v});
        return v;
    };
    int32_t code = -1;
    const std::string bytes = written(nested(maxListDepth), typeList, nullptr, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(bytes.size(), size_t(maxListDepth) * 328);
    written(nested(maxListDepth + 1), typeList, nullptr, &code);
    EXPECT_EQ(code, 4);
    // Shared, not cyclic: the same list twice is written twice.
    const ScriptValue shared = list({integer(7)});
    // The outer header is followed by two copies of a header and an integer, five records. The
    // code still held 4 from the refused list, so the 0 below comes from this call.
    EXPECT_EQ(written(list({shared, shared}), typeList, nullptr, &code).size(), 5u * 328);
    EXPECT_EQ(code, 0);
}

TEST_F(ListFormat, WritesThroughASmallBufferGiveTheSameBytes) {
    BlowfishContext cipher;
    cipher.setTextKey("k2");
    const ScriptValue l = list({text(std::string(5000, 'q')), integer(3), text("tail"), symbol("s")});
    // The casts give both entries one type, which the braced list needs for the loop.
    for (const BlowfishContext* key :
         {static_cast<const BlowfishContext*>(nullptr), static_cast<const BlowfishContext*>(&cipher)}) {
        StringSink small, large;
        // A buffer of 328 bytes holds just one record, so the text of 5000 bytes cannot fit in it
        // at once. The second call leaves the size at its default, and both must give the same
        // bytes.
        EXPECT_EQ(writeContainer(small, l, typeList, nullptr, 0, key, 328), 0);
        EXPECT_EQ(writeContainer(large, l, typeList, nullptr, 0, key), 0);
        EXPECT_EQ(small.text, large.text);
    }
}

}  // namespace
}  // namespace tarvex::testing
