// Texts of the three sets: what a character is, case folding, text order, a
// UTF-8 script's literals in an 8-bit set, and how a text shows.
#include <gtest/gtest.h>

#include "lingo/charset.h"

namespace tarvex::lingo {
namespace {

// Table-driven checks of the charset functions, which go between a text's bytes, its characters'
// numbers and UTF-8 for three sets. Rows name their case, and a loop puts that name in the trace
// so a failure says which row broke. Reading and appending are checked as inverses; folding,
// ordering, reading a literal and showing a text are checked against fixed results. Stray bytes,
// which belong to no character of the set, run through most of the tables: they have to survive as
// they came.
constexpr Charset utf8 = Charset::utf8;
constexpr Charset cp1252 = Charset::windows1252;
constexpr Charset macRoman = Charset::macRoman;

TEST(LingoCharset, Characters) {
    const struct {
        const char* name;
        Charset charset;
        std::string text;
        size_t count;
        uint32_t first;  // the number of the first character
    } cases[] = {
        {"ASCII", utf8, "ab", 2, 'a'},
        {"two-byte UTF-8", utf8, "\xC3\xA9t\xC3\xA9", 3, 0xE9},
        {"four-byte UTF-8", utf8, "\xF0\x9F\x98\x80", 1, 0x1F600},
        {"a byte that is no UTF-8 is one stray character", utf8, "\xE9t\xE9", 3, strayByte + 0xE9},
        {"an overlong form is stray bytes", utf8, "\xC0\xAF", 2, strayByte + 0xC0},
        {"a surrogate is stray bytes", utf8, "\xED\xA0\x80", 3, strayByte + 0xED},
        {"a cut sequence is stray bytes", utf8, "\xE2\x82", 2, strayByte + 0xE2},
        {"Windows-1252 is a byte a character", cp1252, "\x80\xE9", 2, 0x20AC},
        {"a byte Windows-1252 leaves out", cp1252, "\x81", 1, strayByte + 0x81},
        {"Mac Roman", macRoman, "\x8E\xDB", 2, 0xE9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(characterCount(c.charset, c.text), c.count);
        size_t length = 0;
        // The call returns the character's number and sets length to its size in bytes, which the
        // loop below steps by.
        EXPECT_EQ(characterAt(c.charset, c.text, 0, length), c.first);
        std::string again;
        // The body sets length before the step adds it, so the walk moves one character at a time.
        // Appending the numbers gives back the same bytes, stray ones included.
        for (size_t at = 0; at < c.text.size(); at += length)
            EXPECT_TRUE(appendCharacter(c.charset, characterAt(c.charset, c.text, at, length), again));
        EXPECT_EQ(again, c.text);
    }
    // Skipping two characters passes the two bytes of the accented letter and the one of t, which
    // makes 3. An index past the end stops at the text's size.
    EXPECT_EQ(characterOffset(utf8, "\xC3\xA9t\xC3\xA9", 2), 3u);
    EXPECT_EQ(characterOffset(utf8, "ab", 5), 2u);
    std::string none;
    // Neither number can be written: Windows-1252 has no byte for 0x4E2D, and 0xD800 is a
    // surrogate. A refused append leaves the text as it was.
    EXPECT_FALSE(appendCharacter(cp1252, 0x4E2D, none));
    EXPECT_FALSE(appendCharacter(utf8, 0xD800, none));
    EXPECT_EQ(none, "");
}

// The capital E with an acute accent is a literal of its own in the table, because a C right after
// \x89 would be read as another hex digit.
TEST(LingoCharset, CaseFoldsLettersOfEverySet) {
    const struct {
        const char* name;
        Charset charset;
        std::string text, folded;
    } cases[] = {
        {"ASCII", utf8, "ABC xyz", "abc xyz"},
        {"Latin-1 in UTF-8", utf8,
         "\xC3\x89"
         "COLE \xC3\x97",
         "\xC3\xA9"
         "cole \xC3\x97"},
        {"Latin Extended-A", utf8, "\xC5\x81\xC5\x92\xC5\xB9", "\xC5\x82\xC5\x93\xC5\xBA"},
        {"a capital I with a dot stays", utf8, "\xC4\xB0", "\xC4\xB0"},
        {"Greek", utf8, "\xCE\x91\xCE\xA9\xCE\x86", "\xCE\xB1\xCF\x89\xCE\xAC"},
        {"Cyrillic", utf8, "\xD0\x81\xD0\xAF", "\xD1\x91\xD1\x8F"},
        {"stray bytes stay", utf8, "\xC9", "\xC9"},
        {"Windows-1252", cp1252, "\xC9\x8A\x9F", "\xE9\x9A\xFF"},
        {"Mac Roman", macRoman, "\x83\xCE", "\x8E\xCF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(foldText(c.charset, c.text), c.folded);
    }
}

// Case decides at the first place where it alone differs, but a later difference of letters
// outweighs it: "Ab" is before "aC" because b is before c.
TEST(LingoCharset, TextOrder) {
    const struct {
        const char* name;
        Charset charset;
        const char *a, *b;
        int order;
    } cases[] = {
        {"letters ignore case first", utf8, "a", "Z", -1},
        {"then lower case is above upper case", utf8, "a", "A", 1},
        {"at the first place that differs", utf8, "abba", "Abba", 1},
        {"a case difference later loses to a letter", utf8, "Ab", "aC", -1},
        {"a prefix is before", utf8, "abc", "abcd", -1},
        {"digits by their characters", utf8, "2000", "25", -1},
        {"equal", utf8, "same", "same", 0},
        {"by characters, not bytes", cp1252, "\x80", "\xFF", 1},
        {"accented letters fold too", cp1252, "\xE9", "\xC9", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int order = compareTexts(c.charset, c.a, c.b);
        // Just the sign of the result is compared, since its size is not fixed.
        EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.order);
    }
}

TEST(LingoCharset, ScriptLiteralsBecomeTheSetsBytes) {
    const struct {
        const char* name;
        Charset charset;
        std::string script, text;
    } cases[] = {
        {"UTF-8 stays", utf8, "caf\xC3\xA9", "caf\xC3\xA9"},
        {"into Windows-1252", cp1252, "caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80"},
        {"into Mac Roman", macRoman, "caf\xC3\xA9 \xE2\x82\xAC", "caf\x8E \xDB"},
        {"a script already in the set", cp1252, "caf\xE9", "caf\xE9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        uint32_t missing = 0;
        EXPECT_TRUE(fromUtf8(c.charset, c.script, out, missing));
        EXPECT_EQ(out, c.text);
    }
    // A character the set lacks makes the conversion fail and is handed back by number, here
    // 0x4E2D.
    std::string out;
    uint32_t missing = 0;
    EXPECT_FALSE(fromUtf8(cp1252, "\xE4\xB8\xAD", out, missing));
    EXPECT_EQ(missing, 0x4E2Du);
}

TEST(LingoCharset, ShownAsUtf8) {
    const struct {
        const char* name;
        Charset charset;
        std::string text, shown;
    } cases[] = {
        {"Windows-1252 letters", cp1252, "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"a byte Windows-1252 leaves out", cp1252, "\x81", "\\x81"},
        {"Mac Roman letters", macRoman, "caf\x8E", "caf\xC3\xA9"},
        {"controls in an 8-bit set", cp1252, "\x1B", "\\x1B"},
        {"a stray byte in UTF-8", utf8, "caf\xE9", "caf\\xE9"},
        {"a C1 control in UTF-8", utf8, "\xC2\x9B", "\\xC2\\x9B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visibleText(c.charset, c.text, false), c.shown);
    }
    // Starts as another set, so the comparison shows that the call stored its answer.
    Charset named = utf8;
    EXPECT_TRUE(charsetNamed("Windows-1252", named));
    EXPECT_EQ(named, cp1252);
    EXPECT_FALSE(charsetNamed("latin-1", named));
}

}  // namespace
}  // namespace tarvex::lingo
