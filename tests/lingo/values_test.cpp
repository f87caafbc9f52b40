// Text chunks, the visible form of texts and name suggestions, case by case.
#include <gtest/gtest.h>

#include "lingo/chunks.h"
#include "lingo/interpreter.h"
#include "lingo/values.h"

namespace tarvex::lingo {
namespace {

TEST(LingoChunks, CountsAndSpans) {
    const struct {
        const char* name;
        const char* text;
        const char* kind;
        size_t count;
        int64_t first;
        int64_t last;
        const char* chunk;  // null: not there
    } cases[] = {
        {"chars", "abc", "char", 3, 2, 3, "bc"},
        {"chars are characters", "\xC3\xA9t\xC3\xA9", "char", 3, 3, 3, "\xC3\xA9"},
        {"a stray byte is a char",
         "a\xE9"
         "b",
         "char", 3, 2, 2, "\xE9"},
        {"char past the end", "abc", "char", 3, 4, 4, nullptr},
        {"char 0", "abc", "char", 3, 0, 0, nullptr},
        {"last before first gives the first", "abc", "char", 3, 2, 1, "b"},
        {"words skip every kind of space", " a\tb\r\nc  ", "word", 3, 2, 3, "b\r\nc"},
        {"no words in spaces", "  ", "word", 0, 1, 1, nullptr},
        {"items keep empty ones", "a,,b,", "item", 4, 2, 2, ""},
        {"last empty item", "a,b,", "item", 3, 3, 3, ""},
        {"no items in an empty text", "", "item", 0, 1, 1, nullptr},
        {"one item without a delimiter", "abc", "item", 1, 1, 1, "abc"},
        {"lines at CR, LF and CR LF", "a\rb\nc\r\nd", "line", 4, 3, 4, "c\r\nd"},
        {"a final line end starts no line", "a\rb\r", "line", 2, 2, 2, "b"},
        {"an empty line in the middle", "a\r\rb", "line", 3, 2, 2, ""},
        {"lines past the end", "a", "line", 1, 2, 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.text;
        EXPECT_EQ(chunksOf(text, c.kind, ",", Charset::utf8).size(), c.count);
        Span span;
        const bool found = chunkSpan(text, {0, text.size()}, c.kind, ",", Charset::utf8, c.first, c.last, span);
        EXPECT_EQ(found, c.chunk != nullptr);
        if (found && c.chunk) {
            EXPECT_EQ(text.substr(span.start, span.end - span.start), c.chunk);
        }
    }
}

TEST(LingoVisibleText, NoByteMovesTheCursor) {
    const struct {
        const char* name;
        std::string text;
        const char* lines;    // as put shows it
        const char* inline_;  // as an error message shows it
    } cases[] = {
        {"plain", "abc", "abc", "abc"},
        {"line ends", "a\rb\nc\r\nd", "a\nb\nc\nd", "a\\x0Db\\x0Ac\\x0D\\x0Ad"},
        {"tab", "a\tb", "a\tb", "a\\x09b"},
        {"escape and bell", "\x1b[2J\x07", "\\x1B[2J\\x07", "\\x1B[2J\\x07"},
        {"delete", "\x7f", "\\x7F", "\\x7F"},
        {"UTF-8 stays", "caf\xC3\xA9", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"a lone C1 byte",
         "\x9b"
         "1m",
         "\\x9B1m", "\\x9B1m"},
        {"a C1 control in UTF-8", "\xC2\x9B", "\\xC2\\x9B", "\\xC2\\x9B"},
        {"a byte that is no UTF-8", "caf\xE9", "caf\\xE9", "caf\\xE9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visibleText(c.text, true), c.lines);
        EXPECT_EQ(visibleText(c.text, false), c.inline_);
    }
}

TEST(LingoSuggestions, TheClosestNameWhenItIsClose) {
    const std::vector<std::string> names = {"tvGetPointer", "tvMovePointer", "length", "count", "x"};
    // One letter differs here, while tvMovePointer is several edits away.
    EXPECT_EQ(closestName("tvSetPointer", names), "tvGetPointer");
    // Case does not count, and two swapped letters are still close; the name comes back as the
    // list spells it.
    EXPECT_EQ(closestName("LENGHT", names), "length");
    // "x" is only one letter away, but that letter is the whole name, so it is no match.
    EXPECT_EQ(closestName("y", names), "");
    EXPECT_EQ(closestName("somethingElse", names), "");
    EXPECT_EQ(closestName(std::string(100, 'a'), names), "");
}

TEST(LingoSuggestions, FirstOfTheClosestAndNeverTheNameItself) {
    const std::string longest(64, 'a');
    const struct {
        const char* name;
        std::string wanted;
        std::vector<std::string> names;
        std::string offered;
    } cases[] = {
        {"of two as close the first", "countt", {"counts", "count", "county"}, "counts"},
        {"a closer one after a close one", "lenght", {"lenxyz", "length"}, "length"},
        {"the same name in other case is passed over", "Count", {"COUNT", "counts"}, "counts"},
        {"the longest name beside the longest candidate measured",
         longest,
         {std::string(85, 'a')},
         std::string(85, 'a')},
        {"the longest name one letter off", longest, {longest + "b"}, longest + "b"},
        {"an empty name", "", {"a", ""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(closestName(c.wanted, c.names), c.offered);
    }
}

}  // namespace
}  // namespace tarvex::lingo
