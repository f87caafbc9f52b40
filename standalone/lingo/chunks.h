// Text chunks: where each char, word, item or line of a text lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "charset.h"

namespace tarvex::lingo {

// The chunks of a text: where each char, word, item or line of it starts and
// ends, in bytes. Chars are the characters of `charset`; words are runs of
// anything but space, TAB, CR and LF; items are cut at `delimiter` (one
// character); lines end at CR, LF or CR LF, and a line end at the very end
// starts no further line. An empty text has no words, items or lines.
struct Span {
    size_t start = 0;
    size_t end = 0;
};
std::vector<Span> chunksOf(const std::string& text, const std::string& kind, const std::string& delimiter,
                           Charset charset);

// Chunks `first` to `last` (from 1) of `kind` within `within` of the text,
// as one span; false when `first` is past the last chunk.
bool chunkSpan(const std::string& text, Span within, const std::string& kind, const std::string& delimiter,
               Charset charset, int64_t first, int64_t last, Span& out);

// The chunks of one kind of a text, walked one after the other, by the same
// rules as chunksOf: `kind` is 'c', 'w', 'i' or 'l' (char, word, item, line).
class ChunkWalker {
public:
    ChunkWalker(std::string_view text, char kind, std::string_view delimiter, Charset charset)
        : text_(text), kind_(kind), delimiter_(delimiter), charset_(charset) {}
    // The first chunk; false when the text has none.
    bool first(Span& chunk) const;
    // The chunk after `chunk`, in its place; false when `chunk` is the last.
    bool next(Span& chunk) const;

private:
    size_t endOf(size_t start) const;
    std::string_view text_;
    char kind_;
    std::string_view delimiter_;
    Charset charset_;
};

}  // namespace tarvex::lingo
