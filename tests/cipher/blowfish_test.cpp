// The cipher against the published known-answer vectors, its key schedule,
// the byte layout of buffers and the copy and in-place buffer forms.
#include "cipher/blowfish.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if defined(TARVEX_HAVE_OPENSSL)
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#endif

namespace tarvex {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes two digits at a time, and a single digit left at the end is dropped. std::stoul throws
// when a pair does not begin with a hex digit, so a mistyped vector usually ends the test.
Bytes fromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// A block as the published vectors write it (left half, then right half, each
// most significant byte first) in this cipher's buffer order: each half least
// significant byte first.
Bytes toBufferOrder(const Bytes& standard) {
    Bytes out(standard.size());
    // The first term finds the start of the half and the rest counts back from its last byte: 1
    // reads from 2, and 6 reads from 5. Applied twice it gives the input back. The size must be a
    // multiple of four, or the index runs past the end.
    for (size_t i = 0; i < standard.size(); ++i) out[i] = standard[(i & ~size_t{3}) + 3 - (i & 3)];
    return out;
}

// Needs four readable bytes. Each shifted byte is widened first, because a byte promoted to int
// and shifted by 24 could reach the sign bit.
uint32_t bigEndianWord(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// The caller owns the context. In `*keyed(key)` the temporary lives until the end of the full
// expression, long enough for one encryption.
std::unique_ptr<BlowfishContext> keyed(const Bytes& key) {
    auto context = std::make_unique<BlowfishContext>();
    context->setKey(key.data(), static_cast<uint32_t>(key.size()));
    return context;
}

// The output is sized to whole blocks, so text of any length can be passed, and the returned count
// must match that size. Source and destination differ, so this goes through the copy form; the
// in-place form is tested by direct calls.
Bytes encrypted(const BlowfishContext& context, const Bytes& plain) {
    Bytes out(roundUpToBlock(static_cast<uint32_t>(plain.size())));
    EXPECT_EQ(context.encryptBuffer(plain.data(), out.data(), static_cast<uint32_t>(plain.size())), out.size());
    return out;
}

// Keeps the low eight bits of each draw. The generator's sequence is fixed by the standard, so a
// given seed yields the same data in each run and a failure can be repeated.
Bytes randomBytes(std::mt19937& random, size_t count) {
    Bytes out(count);
    for (uint8_t& b : out) b = static_cast<uint8_t>(random());
    return out;
}

// The published electronic-codebook vectors: key, plaintext, ciphertext.
const struct {
    const char *key, *plain, *cipher;
} kEcbVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};

TEST(Blowfish, PublishedVectorsOnWords) {
    for (const auto& v : kEcbVectors) {
        SCOPED_TRACE(v.key);
        const Bytes plain = fromHex(v.plain);
        const Bytes cipher = fromHex(v.cipher);
        const auto context = keyed(fromHex(v.key));
        // The block function works on numbers, not bytes, so the published halves are read most
        // significant byte first and need no reordering.
        uint32_t left = bigEndianWord(plain.data());
        uint32_t right = bigEndianWord(plain.data() + 4);
        context->encryptBlock(left, right);
        EXPECT_EQ(left, bigEndianWord(cipher.data()));
        EXPECT_EQ(right, bigEndianWord(cipher.data() + 4));
        // Deciphering starts from the words just enciphered, which are changed in place, so it
        // must lead back to the plaintext.
        context->decryptBlock(left, right);
        EXPECT_EQ(left, bigEndianWord(plain.data()));
        EXPECT_EQ(right, bigEndianWord(plain.data() + 4));
    }
}

TEST(Blowfish, PublishedVectorsInBufferOrderBothFormsBothDirections) {
    for (const auto& v : kEcbVectors) {
        SCOPED_TRACE(v.key);
        // Buffers hold each half the other way round, so both the plaintext and the expected
        // ciphertext are turned before they are compared.
        const Bytes plain = toBufferOrder(fromHex(v.plain));
        const Bytes cipher = toBufferOrder(fromHex(v.cipher));
        const auto context = keyed(fromHex(v.key));
        EXPECT_EQ(encrypted(*context, plain), cipher);

        Bytes back(8);
        context->decryptBuffer(cipher.data(), back.data(), 8);
        EXPECT_EQ(back, plain);

        Bytes inPlace = plain;
        // Equal source and destination pointers select the in-place case, where a block must be
        // read in full before it is overwritten.
        EXPECT_EQ(context->encryptBuffer(inPlace.data(), inPlace.data(), 8), 8u);
        EXPECT_EQ(inPlace, cipher);
        context->decryptBuffer(inPlace.data(), inPlace.data(), 8);
        EXPECT_EQ(inPlace, plain);
    }
}

TEST(Blowfish, BufferHalvesAreLeastSignificantByteFirst) {
    const auto context = keyed(fromHex("0123456789ABCDEF"));
    const Bytes block = fromHex("0123456789ABCDEF");
    // These are the first four bytes of the block, 01 23 45 67, read with the lowest byte first;
    // `right` holds the other four in the same way.
    uint32_t left = 0x67452301u;
    uint32_t right = 0xEFCDAB89u;
    context->encryptBlock(left, right);
    const Bytes out = encrypted(*context, block);
    // The bytes are taken out by shifts, so the expected layout does not depend on the byte order
    // of the machine.
    const Bytes expected = {static_cast<uint8_t>(left),        static_cast<uint8_t>(left >> 8),
                            static_cast<uint8_t>(left >> 16),  static_cast<uint8_t>(left >> 24),
                            static_cast<uint8_t>(right),       static_cast<uint8_t>(right >> 8),
                            static_cast<uint8_t>(right >> 16), static_cast<uint8_t>(right >> 24)};
    EXPECT_EQ(out, expected);
}

// The published variable-key-length vectors: the plaintext FEDCBA9876543210
// under the first 1 to 24 bytes of one key.
TEST(Blowfish, KeyScheduleForKeyLengthsOneToTwentyFour) {
    const Bytes key = fromHex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    const char* const ciphers[] = {"F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05",
                                   "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
                                   "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
                                   "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C",
                                   "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
                                   "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080"};
    const Bytes plain = toBufferOrder(fromHex("FEDCBA9876543210"));
    // Each length uses a longer prefix of the same key, and its ciphertext stands at index length
    // - 1. Lengths that are not multiples of four make the key wrap within a word.
    for (size_t length = 1; length <= 24; ++length) {
        SCOPED_TRACE(length);
        const auto context = keyed(Bytes(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(length)));
        EXPECT_EQ(encrypted(*context, plain), toBufferOrder(fromHex(ciphers[length - 1])));
    }
}

TEST(Blowfish, ShortKeysRepeatCyclicallyAndBytesPastTheSeventySecondAreIgnored) {
    std::mt19937 random(7);
    const Bytes sample = randomBytes(random, 64);
    const Bytes key80 = randomBytes(random, 80);
    // Each key enciphers the same 64 bytes, so equal outputs stand for equal schedules and
    // different outputs show that the keys differ in effect.
    const auto reference = [&](const Bytes& key) { return encrypted(*keyed(key), sample); };

    // One byte is folded into all four byte positions of every P word, as
    // the same byte four times (or 72 times) would be.
    EXPECT_EQ(reference({0x5A}), reference({0x5A, 0x5A, 0x5A, 0x5A}));
    // The 72 bytes are the 18 P words of four bytes each: a key of that length fills them once
    // without repeating.
    EXPECT_EQ(reference({0x5A}), reference(Bytes(72, 0x5A)));
    // This guards the equalities around it, which would also hold if the key had no effect.
    EXPECT_NE(reference({0x5A}), reference({0x5B}));
    EXPECT_EQ(reference({1, 2, 3}), reference({1, 2, 3, 1, 2, 3}));

    // The last eight of the 80 bytes must make no difference.
    EXPECT_EQ(reference(key80), reference(Bytes(key80.begin(), key80.begin() + 72)));
    // The limit is not lower than 72 either: with 71 bytes the last position is filled by the
    // first key byte again, and the output changes.
    EXPECT_NE(reference(key80), reference(Bytes(key80.begin(), key80.begin() + 71)));
    // The usual upper limit for Blowfish keys is 56 bytes, but the schedule does not cut the key
    // there: byte 57 still counts.
    EXPECT_NE(reference(Bytes(key80.begin(), key80.begin() + 57)), reference(Bytes(key80.begin(), key80.begin() + 56)));
}

TEST(Blowfish, KeyingAgainStartsFromTheInitialTables) {
    std::mt19937 random(11);
    const Bytes sample = randomBytes(random, 24);
    BlowfishContext context;
    const uint8_t first[] = {'o', 't', 'h', 'e', 'r'};
    const uint8_t second[] = {'k', 'e', 'y'};
    context.setKey(first, sizeof first);
    // Mixing the second key into the tables left by the first would give a schedule that depends
    // on both keys, and the comparison with a fresh context would fail.
    context.setKey(second, sizeof second);
    EXPECT_EQ(encrypted(context, sample), encrypted(*keyed({'k', 'e', 'y'}), sample));
}

TEST(Blowfish, CopyFormReadsNothingPastTheLengthAndZeroFillsTheLastBlock) {
    std::mt19937 random(3);
    const auto context = keyed({'s', 'e', 'c', 'r', 'e', 't'});
    // Exactly 12 bytes on the heap: a read of byte 12 trips the address sanitizer.
    const std::unique_ptr<uint8_t[]> source(new uint8_t[12]);
    const Bytes data = randomBytes(random, 12);
    std::memcpy(source.get(), data.data(), 12);

    // The buffer is four bytes longer than the rounded length, and the filler shows whether
    // anything is written behind byte 16.
    Bytes out(20, 0xEE);
    EXPECT_EQ(context->encryptBuffer(source.get(), out.data(), 12), 16u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), encrypted(*context, Bytes(data.begin(), data.begin() + 8)));
    // The last four bytes are padded by hand with four zeros and enciphered as a block of their
    // own. This works as a reference because blocks do not influence one another.
    Bytes tail(data.begin() + 8, data.end());
    tail.resize(8, 0);
    EXPECT_EQ(Bytes(out.begin() + 8, out.begin() + 16), encrypted(*context, tail));
    EXPECT_EQ(Bytes(out.begin() + 16, out.end()), Bytes(4, 0xEE)) << "wrote past the rounded length";

    // The in-place form over the same 12 bytes in a 16-byte buffer with stale
    // bytes behind them gives the same 16 bytes.
    Bytes inPlace = data;
    // The in-place form must clear bytes 12 to 15 itself before it enciphers the second block. The
    // caller has to provide room for the rounded length, here 16.
    inPlace.resize(16, 0xAB);
    EXPECT_EQ(context->encryptBuffer(inPlace.data(), inPlace.data(), 12), 16u);
    EXPECT_EQ(inPlace, Bytes(out.begin(), out.begin() + 16));

    // Deciphering 12 bytes deciphers two whole blocks.
    Bytes back(16, 0xEE);
    // The length is rounded up here as well, so source and destination both need 16 bytes although
    // 12 is passed.
    context->decryptBuffer(out.data(), back.data(), 12);
    Bytes expected = data;
    // The padding comes back as zeros, and nothing in the output tells that the text had 12 bytes.
    // Whoever deciphers must know the length from elsewhere.
    expected.resize(16, 0);
    EXPECT_EQ(back, expected);
    context->decryptBuffer(inPlace.data(), inPlace.data(), 12);
    EXPECT_EQ(inPlace, expected);
}

TEST(Blowfish, LengthZeroTouchesNothing) {
    const auto context = keyed({'k'});
    Bytes buffer(8, 0xEE);
    EXPECT_EQ(context->encryptBuffer(buffer.data(), buffer.data(), 0), 0u);
    // A second buffer with a different filler makes a stray copy in either direction visible, and
    // both are compared after the four calls.
    Bytes other(8, 0x11);
    EXPECT_EQ(context->encryptBuffer(buffer.data(), other.data(), 0), 0u);
    context->decryptBuffer(buffer.data(), other.data(), 0);
    context->decryptBuffer(buffer.data(), buffer.data(), 0);
    EXPECT_EQ(buffer, Bytes(8, 0xEE));
    EXPECT_EQ(other, Bytes(8, 0x11));
}

// Long buffers go through several blocks at once: every block must come out
// as the block function alone gives it, equal blocks equal, and the round trip
// must give the text followed by zero bytes, for every length around the
// groups of blocks.
TEST(Blowfish, BuffersOfEveryLengthMatchTheBlockFunctionAndRoundTrip) {
    std::mt19937 random(5);
    const auto context = keyed(randomBytes(random, 16));
    // Lengths up to 200 give 1 to 25 blocks, each with full and partly filled last blocks.
    for (uint32_t length = 1; length <= 200; ++length) {
        SCOPED_TRACE(length);
        const Bytes plain = randomBytes(random, length);
        const Bytes cipher = encrypted(*context, plain);
        // This is the text as the cipher should see it, and also what deciphering must return.
        Bytes padded = plain;
        padded.resize(cipher.size(), 0);
        for (size_t b = 0; b < cipher.size(); b += 8) {
            const Bytes block(padded.begin() + static_cast<std::ptrdiff_t>(b),
                              padded.begin() + static_cast<std::ptrdiff_t>(b + 8));
            // The halves are put together lowest byte first, as the buffer functions read them, so
            // the block function can serve as the reference.
            uint32_t left =
                uint32_t{block[0]} | uint32_t{block[1]} << 8 | uint32_t{block[2]} << 16 | uint32_t{block[3]} << 24;
            uint32_t right =
                uint32_t{block[4]} | uint32_t{block[5]} << 8 | uint32_t{block[6]} << 16 | uint32_t{block[7]} << 24;
            context->encryptBlock(left, right);
            uint32_t gotLeft;
            uint32_t gotRight;
            // Copying avoids a misaligned access. The word is taken in the machine's own order,
            // which is the buffer's order on a little-endian machine.
            std::memcpy(&gotLeft, cipher.data() + b, 4);
            std::memcpy(&gotRight, cipher.data() + b + 4, 4);
            // ASSERT ends the test at the first wrong block, so one fault does not produce a
            // message for each of the following blocks and lengths.
            ASSERT_EQ(gotLeft, left) << "block " << b / 8;
            ASSERT_EQ(gotRight, right) << "block " << b / 8;
        }
        Bytes back(cipher.size());
        context->decryptBuffer(cipher.data(), back.data(), static_cast<uint32_t>(cipher.size()));
        EXPECT_EQ(back, padded);
        Bytes inPlace = padded;
        // The unrounded length is passed on purpose: the function must round it up and encipher
        // the last block whole, as the copy form did.
        context->encryptBuffer(inPlace.data(), inPlace.data(), length);
        EXPECT_EQ(inPlace, cipher);
    }
    // No chaining links the blocks, so 17 equal ones must encipher alike. An odd count leaves one
    // block over after groups of two, four, eight or sixteen.
    const Bytes twice = encrypted(*context, Bytes(8 * 17, 0x42));
    for (size_t b = 8; b < twice.size(); b += 8) EXPECT_EQ(std::memcmp(twice.data(), twice.data() + b, 8), 0);
}

TEST(Blowfish, RoundUpToBlock) {
    const struct {
        // The largest count that can be rounded is 0xFFFFFFF8. One more would need 2^32, which
        // wraps to 0, so a result of 0 for a count above 0 means that the size does not fit.
        uint32_t count, rounded;
    } kCases[] = {{0, 0}, {1, 8}, {7, 8}, {8, 8}, {9, 16}, {13, 16}, {0xFFFFFFF8u, 0xFFFFFFF8u}, {0xFFFFFFF9u, 0}};
    for (const auto& c : kCases) EXPECT_EQ(roundUpToBlock(c.count), c.rounded) << c.count;
}

TEST(Blowfish, TextRoomIsWholeBlocksAndOneMore) {
    const struct {
        // The length is rounded up and eight is added: 9 gives 16 + 8 = 24. Both steps can
        // overflow. 0xFFFFFFF1 rounds to 0xFFFFFFF8 and wraps when eight is added; 0xFFFFFFFF
        // already rounds to 0 and must still give 0, not 8.
        uint32_t length, room;
    } kCases[] = {{0, 8}, {1, 16}, {8, 16}, {9, 24}, {0xFFFFFFF0u, 0xFFFFFFF8u}, {0xFFFFFFF1u, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& c : kCases) EXPECT_EQ(textRoomBytes(c.length), c.room) << c.length;
}

// The destructor wipes the schedule through wipe(), seen here on a live
// context. With every P entry and S-box entry zero, each round's function is
// 0, so a block comes out with its two halves swapped and nothing else done.
// The blocks below look up every entry of every S-box.
TEST(Blowfish, WipingAContextZeroesItsSchedule) {
    BlowfishContext context;
    const uint8_t key[] = {'w', 'i', 'p', 'e'};
    context.setKey(key, sizeof key);
    uint32_t left = 0x01234567, right = 0x89ABCDEF;
    context.encryptBlock(left, right);
    // Without this check the loop below would prove nothing, since a context that merely swapped
    // before wiping would pass it too.
    EXPECT_FALSE(left == 0x89ABCDEF && right == 0x01234567) << "a keyed context does more than swap";
    context.wipe();
    for (uint32_t byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        // The multiplication repeats the byte in all four positions, 0xAB becoming 0xABABABAB, so
        // the word picks the same index in each of the four S-boxes.
        const uint32_t word = byte * 0x01010101u;
        // The other half must differ from the first, or a swap could not be told from no change.
        const uint32_t other = ~word ^ 0x5A;
        left = word, right = other;
        context.encryptBlock(left, right);
        EXPECT_EQ(left, other);
        EXPECT_EQ(right, word);
        // The block function changed both words, so they are set again before the other direction
        // is tried.
        left = word, right = other;
        context.decryptBlock(left, right);
        EXPECT_EQ(left, other);
        EXPECT_EQ(right, word);
    }
    const Bytes plain = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // A context that was never keyed starts with the same zero schedule, so wiping leads back to
    // the state after construction. Nine bytes also send a padded second block through the buffer
    // form.
    EXPECT_EQ(encrypted(context, plain), encrypted(BlowfishContext(), plain)) << "as a new, unkeyed context";
}

#if defined(TARVEX_HAVE_OPENSSL)
// An independent implementation over random keys of every length that
// matters and random data: its bytes are the standard block order, ours have
// each half turned around.
TEST(Blowfish, AgreesWithOpenSsl) {
    std::mt19937 random(2024);
    for (int round = 0; round < 300; ++round) {
        // Lengths run from 1 to 80 and so include keys above 72 bytes, where both implementations
        // must ignore the rest.
        const Bytes key = randomBytes(random, 1 + random() % 80);
        // Whole blocks are used because the reference function handles exactly eight bytes a call
        // and does no padding.
        const Bytes plain = randomBytes(random, 8 * (1 + random() % 20));
        SCOPED_TRACE(key.size());
        BF_KEY reference;
        BF_set_key(&reference, static_cast<int>(key.size()), key.data());
        Bytes expected(plain.size());
        for (size_t b = 0; b < plain.size(); b += 8)
            BF_ecb_encrypt(plain.data() + b, expected.data() + b, &reference, BF_ENCRYPT);
        const auto context = keyed(key);
        // Both sides are turned: the plaintext so that the cipher sees the same numeric halves as
        // the reference, and the reference output so that it has the layout of this cipher's
        // buffers.
        ASSERT_EQ(encrypted(*context, toBufferOrder(plain)), toBufferOrder(expected));
    }
}
#endif

}  // namespace
}  // namespace tarvex
