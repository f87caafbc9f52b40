// Text, lines and searching. Lines and searches work in the file's read-ahead
// buffer and place the script's pointer exactly where a byte-by-byte scan
// would have left it. A file without one (no memory for it, or a handle that
// no script holds), and a line longer than the buffer, are read in blocks on
// the stack and the pointer placed by one relative move.
#include "fileaccess/text_lines.h"

#include <array>
#include <cstring>

#include "fileaccess/file_pointer.h"
#include "fileaccess/read_ahead.h"
#include "host/ascii_case.h"
#include "host/host_adapter.h"
#include "host/xtra_state.h"

namespace tarvex {

namespace {

constexpr unsigned char cr = 13;
constexpr unsigned char lf = 10;
// Most lines and most chunks fit the first, small read; longer ones continue
// in larger blocks, the largest for searches, which keep them in the cache.
constexpr uint32_t lineProbe = 1024;
constexpr uint32_t lineBlock = 32768;
constexpr uint32_t scanBlock = 65536;

bool isLineEnd(unsigned char byte) { return byte == cr || byte == lf; }
// LF after CR and CR after LF belong to one line end.
bool pairs(unsigned char end, unsigned char next) { return isLineEnd(next) && next != end; }

// ASCII letters folded to lower case, every other byte as it is.
constexpr std::array<unsigned char, 256> makeFoldTable() {
    std::array<unsigned char, 256> table{};
    for (unsigned i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(lowerAscii(static_cast<char>(i)));
    return table;
}
constexpr std::array<unsigned char, 256> foldTable = makeFoldTable();

// Moves the pointer by `distance` from where it stands.
bool moveBy(FileHandle file, int64_t distance) {
    uint64_t position = 0;
    ++readSideSystemCalls;
    return platform::seekHandle(file, distance, platform::Origin::current, position).ok;
}

bool seekAt(FileHandle file, uint64_t position) {
    uint64_t at = 0;
    ++readSideSystemCalls;
    return platform::seekHandle(file, static_cast<int64_t>(position), platform::Origin::start, at).ok;
}

// A new zero-terminated text of `length` bytes copied from `bytes`; null
// without memory.
char* newText(const unsigned char* bytes, uint64_t length) {
    if (length >= noPosition) return nullptr;
    char* text = static_cast<char*>(host::allocateMemory(static_cast<uint32_t>(length) + 1));
    if (text && length) std::memcpy(text, bytes, static_cast<size_t>(length));
    return text;
}

// A new text of the next `length` bytes at the pointer; null without memory
// (`noMemory` then says so, and the pointer has not moved) or when the read
// fails. `got` says how far the pointer moved.
char* textFromFile(FileHandle file, uint64_t length, uint32_t& got, bool& noMemory) {
    got = 0;
    noMemory = false;
    if (length >= noPosition) return nullptr;
    host::HostBlock block(static_cast<uint32_t>(length) + 1);
    noMemory = !block;
    if (!block) return nullptr;
    if (length && !readBytes(file, block.get(), static_cast<uint32_t>(length), got)) return nullptr;
    return block.release();
}

// Stores the outcome of a line or chunk read: 0 with a text, 8 without.
char* finish(char* text) {
    storeResult(text ? resultOk : resultNothingRead);
    return text;
}

// No memory for the text: the pointer goes back to where the read began and
// the code is 6, so that a loop reading until 8 does not take it for the end
// of the file and can try again.
char* outOfMemory(FileHandle file, uint64_t start) {
    seekAt(file, start);
    storeResult(resultOutOfMemory);
    return nullptr;
}

// The pointer could not be placed behind what was read: the text is given
// back, the pointer goes back to `start` and the code is 8, as for a read
// that failed, rather than a text with the pointer somewhere else.
char* misplaced(FileHandle file, char* text, uint64_t start) {
    host::freeMemory(text);
    seekAt(file, start);
    storeResult(resultNothingRead);
    return nullptr;
}

// The end of the file came before any line end, `start` being where the line
// began: the rest of the file is the line, and the pointer goes to the end.
char* lineToTheEnd(FileHandle file, uint64_t start, uint64_t length) {
    if (!seekAt(file, start)) return misplaced(file, nullptr, start);
    uint32_t got = 0;
    bool noMemory = false;
    char* line = length ? textFromFile(file, length, got, noMemory) : nullptr;
    if (noMemory) return outOfMemory(file, start);
    if (!line) return misplaced(file, nullptr, start);
    if (line && !seekFrom(file, 0, "e")) return misplaced(file, line, start);
    return finish(line);
}

// A line end at `start` + `count`: the line is what stands before it, and the
// pointer goes behind the line end, with its partner byte when one follows.
char* lineBeforeEnd(FileHandle file, uint64_t start, uint64_t count, unsigned char end) {
    if (!seekAt(file, start)) return misplaced(file, nullptr, start);
    uint32_t got = 0;
    bool noMemory = false;
    char* line = textFromFile(file, count, got, noMemory);
    if (noMemory) return outOfMemory(file, start);
    if (!line) return misplaced(file, nullptr, start);
    if (!seekAt(file, start + count + 1)) return misplaced(file, line, start);
    unsigned char next = 0;
    if ((!readBytes(file, &next, 1, got) || got != 1 || !pairs(end, next)) && !seekAt(file, start + count + 1))
        return misplaced(file, line, start);
    return finish(line);
}

// The line goes on past the first read: scan on in large blocks, knowing
// where it started and how much remained then. The bound on the scan is met
// only when the file grows meanwhile.
char* readLongLine(FileHandle file, unsigned char* buffer, uint32_t probed) {
    uint64_t position = 0;
    uint64_t size = 0;
    if (!platform::seekHandle(file, 0, platform::Origin::current, position).ok || position < probed ||
        !platform::handleSize(file, size).ok) {
        moveBy(file, -static_cast<int64_t>(probed));
        return finish(nullptr);
    }
    const uint64_t start = position - probed;
    const uint64_t remaining = size > start ? size - start : 0;
    const uint64_t limit = remaining + 10;
    uint64_t count = probed;
    for (;;) {
        uint32_t got = 0;
        // A failed read is no end of the file: 8, the pointer at the line's start.
        if (!readBytes(file, buffer, lineBlock, got)) {
            seekAt(file, start);
            return finish(nullptr);
        }
        for (uint32_t i = 0; i < got; ++i) {
            if (isLineEnd(buffer[i])) return lineBeforeEnd(file, start, count, buffer[i]);
            if (++count > limit) {
                seekAt(file, start + count);
                return finish(nullptr);
            }
        }
        if (got < lineBlock) return lineToTheEnd(file, start, remaining);
    }
}

// The folded text to find, with the table of a Horspool search on pairs of
// bytes. A pair that the text does not hold lets the window jump by the
// length less one, and that fixed stride keeps the scan free of a chain of
// dependent loads. Pairs are hashed with bit 5 set, which folds the letters;
// a collision only costs a comparison. Where comparisons cost more than the
// bytes passed (runs of one letter, say), the rest of the block is searched
// by the two-way algorithm, whose time is linear in the bytes searched.
class Needle {
public:
    Needle(const char* text, uint32_t length) : length_(length) {
        for (uint32_t i = 0; i < length; ++i) folded_[i] = foldTable[static_cast<unsigned char>(text[i])];
        if (length < 2) return;
        factorize();
        std::memset(rightmost_, 0, sizeof rightmost_);
        const uint32_t last = length - 1;
        for (uint32_t i = 1; i < last; ++i) rightmost_[hash(folded_ + i)] = static_cast<unsigned char>(i);
        // After a full comparison fails, the next window to try puts the
        // last pair on its next occurrence to the left.
        afterMismatch_ = last - rightmost_[hash(folded_ + last)];
        rightmost_[hash(folded_ + last)] = static_cast<unsigned char>(last);
    }
    uint32_t length() const { return length_; }

    // The first offset in bytes[0, size) at which the text stands, or size.
    uint32_t findIn(const unsigned char* bytes, uint32_t size) const {
        if (size < length_) return size;
        if (length_ == 1) return findByte(bytes, size);
        const uint32_t last = length_ - 1;
        // `end` is the offset of the last byte of the window.
        uint32_t end = last;
        uint64_t compared = 0;
        while (end < size) {
            uint32_t at = rightmost_[hash(bytes + end)];
            while (at == 0) {
                end += last;
                if (end >= size) return size;
                at = rightmost_[hash(bytes + end)];
            }
            if (at < last) {
                end += last - at;
            } else {
                const uint32_t same = matchLength(bytes + end - last);
                if (same == length_) return end - last;
                compared += same + 1;
                if (compared > 2 * uint64_t{end} + 8 * length_) return twoWayFrom(bytes, size, end - last);
                end += afterMismatch_;
            }
        }
        return size;
    }

private:
    // The pair of bytes that ends at `p`, with bit 5 set in both.
    static uint32_t hash(const unsigned char* p) {
        uint16_t pair = 0;
        std::memcpy(&pair, p - 1, 2);
        pair = static_cast<uint16_t>(pair | 0x2020u);
        return (pair ^ (pair >> 6)) & 1023u;
    }

    uint32_t findByte(const unsigned char* bytes, uint32_t size) const {
        const unsigned char lower = folded_[0];
        const unsigned char upper = lower >= 'a' && lower <= 'z' ? static_cast<unsigned char>(lower - 32) : lower;
        const void* found = std::memchr(bytes, lower, size);
        uint32_t at = found ? static_cast<uint32_t>(static_cast<const unsigned char*>(found) - bytes) : size;
        if (upper != lower && at > 0) {
            found = std::memchr(bytes, upper, at);
            if (found) at = static_cast<uint32_t>(static_cast<const unsigned char*>(found) - bytes);
        }
        return at;
    }

    // How many bytes from `bytes` on match the text before the first that does not.
    uint32_t matchLength(const unsigned char* bytes) const {
        uint32_t i = 0;
        while (i < length_ && foldTable[bytes[i]] == folded_[i]) ++i;
        return i;
    }

    // The start of the maximal suffix of the folded text under the byte order
    // (or its reverse), less one, and that suffix's period.
    int32_t maximalSuffix(bool reversed, uint32_t& period) const {
        const int32_t m = static_cast<int32_t>(length_);
        int32_t suffix = -1;
        int32_t j = 0;
        int32_t k = 1;
        int32_t p = 1;
        while (j + k < m) {
            const unsigned char a = folded_[j + k];
            const unsigned char b = folded_[suffix + k];
            if (reversed ? b < a : a < b) {
                j += k;
                k = 1;
                p = j - suffix;
            } else if (a == b) {
                if (k != p) {
                    ++k;
                } else {
                    j += p;
                    k = 1;
                }
            } else {
                suffix = j++;
                k = p = 1;
            }
        }
        period = static_cast<uint32_t>(p);
        return suffix;
    }

    // The critical factorization of the two-way search: the text splits at
    // `suffix_`; `period_` is how far a window moves once the right part
    // matched and the left did not.
    void factorize() {
        uint32_t forward = 0;
        uint32_t backward = 0;
        const int32_t byOrder = maximalSuffix(false, forward);
        const int32_t byReverse = maximalSuffix(true, backward);
        suffix_ = static_cast<uint32_t>((byReverse < byOrder ? byOrder : byReverse) + 1);
        period_ = byReverse < byOrder ? forward : backward;
        periodic_ = std::memcmp(folded_, folded_ + period_, suffix_) == 0;
        if (!periodic_) period_ = (suffix_ > length_ - suffix_ ? suffix_ : length_ - suffix_) + 1;
    }

    bool same(const unsigned char* window, uint32_t i) const { return foldTable[window[i]] == folded_[i]; }

    // The two-way search of bytes[from, size): the first offset at which the
    // text stands, or size.
    uint32_t twoWayFrom(const unsigned char* bytes, uint32_t size, uint32_t from) const {
        const int32_t m = static_cast<int32_t>(length_);
        const int32_t split = static_cast<int32_t>(suffix_);
        int32_t memory = 0;  // periodic texts: the bytes of the left part known to match
        for (uint32_t j = from; size - j >= length_;) {
            const unsigned char* window = bytes + j;
            int32_t i = periodic_ && memory > split ? memory : split;
            while (i < m && same(window, static_cast<uint32_t>(i))) ++i;
            if (i < m) {
                j += static_cast<uint32_t>(i - split + 1);
                memory = 0;
                continue;
            }
            const int32_t floor = periodic_ ? memory : 0;
            i = split - 1;
            while (i >= floor && same(window, static_cast<uint32_t>(i))) --i;
            if (i < floor) return j;
            j += period_;
            if (periodic_) memory = m - static_cast<int32_t>(period_);
        }
        return size;
    }

    uint32_t length_;
    uint32_t afterMismatch_ = 1;
    uint32_t suffix_ = 0;
    uint32_t period_ = 1;
    bool periodic_ = false;
    unsigned char folded_[searchLimit];
    unsigned char rightmost_[1024];  // by pair hash: the rightmost end of such a pair in the text, 0 for none
};

// Where a search from the pointer ended: whether and where (from the start)
// the text was found, and how far the pointer stands from the start now.
struct Search {
    bool found;
    uint64_t at;
    uint64_t pointer;
    const unsigned char* start;  // the bytes from the start to `at`, when they are all still held; else null
};

// The buffer of a search: blocks are read to the aligned `area`, and the last
// bytes of each block move to just before it, so that an occurrence across
// two blocks is found.
struct SearchBuffer {
    alignas(64) unsigned char bytes[searchLimit + scanBlock];
    unsigned char* area() { return bytes + searchLimit; }
};

// Searches blocks from the pointer, the first one small: a delimiter a few
// bytes on costs no large read.
Search searchFromPointer(FileHandle file, const Needle& needle, SearchBuffer& buffer) {
    const uint32_t keep = needle.length() - 1;
    unsigned char* const area = buffer.area();
    const unsigned char* held = area;
    uint64_t base = 0;  // offset of `held` from the start
    uint32_t heldLength = 0;
    for (uint32_t wanted = lineProbe;; wanted = scanBlock) {
        uint32_t got = 0;
        const bool read = readBytes(file, area, wanted, got);
        if (!read) got = 0;
        heldLength += got;
        const uint32_t at = needle.findIn(held, heldLength);
        if (at < heldLength) return Search{true, base + at, base + heldLength, base == 0 ? held : nullptr};
        if (!read || got < wanted) return Search{false, 0, base + heldLength, nullptr};
        std::memmove(area - keep, held + heldLength - keep, keep);
        base += heldLength - keep;
        held = area - keep;
        heldLength = keep;
    }
}

// The length of the text to find, or 0 with `searchable` false when it is
// too long ever to be found.
uint32_t searchLength(const char* text, bool& searchable) {
    const size_t length = std::strlen(text);
    searchable = length <= searchLimit;
    return searchable ? static_cast<uint32_t>(length) : 0;
}

}  // namespace

void parseReturnStyle(const char* word) {
    const char first = word ? word[0] : '\0';
    ReturnStyle style = returnWindows;
    if (first == 'M' || first == 'm') style = returnMac;
    if (first == 'U' || first == 'u') style = returnUnix;
    xtraState.returnStyle = style;
}

bool writeText(FileHandle file, const char* text, uint32_t flags) {
    const size_t length = std::strlen(text);
    if (length >= noPosition) return false;
    return writeBlock(file, text, static_cast<uint32_t>(length), flags);
}

bool writeLine(FileHandle file, const char* text, uint32_t flags) {
    const size_t length = std::strlen(text);
    if (length >= noPosition - 3) return false;
    host::HostBlock line(static_cast<uint32_t>(length) + 3);
    if (!line) return false;
    std::memcpy(line.get(), text, length);
    uint32_t total = static_cast<uint32_t>(length);
    const ReturnStyle style = xtraState.returnStyle;
    if (style != returnUnix) line.get()[total++] = static_cast<char>(cr);
    if (style != returnMac) line.get()[total++] = static_cast<char>(lf);
    return writeBlock(file, line.get(), total, flags);
}

namespace {

// The reads straight from the system, on the pointer the system holds.
char* readLineDirect(FileHandle file) {
    unsigned char buffer[lineBlock];
    uint32_t got = 0;
    // A read that fails is no end of the file and no line: code 8, the
    // pointer where it stood.
    if (!readBytes(file, buffer, lineProbe, got)) return finish(nullptr);
    uint32_t count = 0;
    while (count < got && !isLineEnd(buffer[count])) ++count;
    if (count < got) {
        // The line end is in the probe; its partner byte may be the next one.
        int64_t behind = count + 1;
        uint32_t consumed = got;
        if (count + 1 < got) {
            if (pairs(buffer[count], buffer[count + 1])) ++behind;
        } else if (got == lineProbe) {
            unsigned char next = 0;
            uint32_t one = 0;
            if (readBytes(file, &next, 1, one) && one == 1) {
                ++consumed;
                if (pairs(buffer[count], next)) ++behind;
            }
        }
        char* line = newText(buffer, count);
        if (!line) {
            moveBy(file, -static_cast<int64_t>(consumed));
            storeResult(resultOutOfMemory);
            return nullptr;
        }
        if (!moveBy(file, behind - consumed)) {
            host::freeMemory(line);
            moveBy(file, -static_cast<int64_t>(consumed));
            return finish(nullptr);
        }
        return finish(line);
    }
    if (got == lineProbe) return readLongLine(file, buffer, got);
    // The end of the file before any line end; the pointer stands there
    // already unless it stood past the end.
    if (got == 0) {
        seekFrom(file, 0, "e");
        return finish(nullptr);
    }
    char* line = newText(buffer, got);
    if (!line) {
        moveBy(file, -static_cast<int64_t>(got));
        storeResult(resultOutOfMemory);
        return nullptr;
    }
    return finish(line);
}

char* readChunkDirect(FileHandle file, const Needle& needle) {
    const uint32_t length = needle.length();
    SearchBuffer buffer;
    const Search search = searchFromPointer(file, needle, buffer);
    if (!search.found) {
        moveBy(file, -static_cast<int64_t>(search.pointer));
        return finish(nullptr);
    }
    int64_t pointer = static_cast<int64_t>(search.pointer);
    char* text = nullptr;
    bool noMemory = false;
    if (search.start) {
        text = newText(search.start, search.at);
        noMemory = !text;
    } else {
        // A pointer that cannot go back to the start: once more, then nothing found.
        if (!moveBy(file, -pointer)) {
            moveBy(file, -pointer);
            return finish(nullptr);
        }
        uint32_t got = 0;
        text = textFromFile(file, search.at, got, noMemory);
        pointer = got;
    }
    // No memory for the text is no "not found": code 6, the pointer back.
    if (noMemory) {
        moveBy(file, -pointer);
        storeResult(resultOutOfMemory);
        return nullptr;
    }
    const int64_t behind = static_cast<int64_t>(search.at + length);
    // Without the text the chunk counts as not found: back to the start.
    if (!moveBy(file, (text ? behind : 0) - pointer) && text) {
        host::freeMemory(text);
        moveBy(file, -pointer);
        return finish(nullptr);
    }
    return finish(text);
}

bool seekTextDirect(FileHandle file, const Needle& needle, bool after) {
    const uint32_t length = needle.length();
    SearchBuffer buffer;
    const Search search = searchFromPointer(file, needle, buffer);
    const int64_t target = search.found ? static_cast<int64_t>(search.at + (after ? length : 0)) : 0;
    if (moveBy(file, target - static_cast<int64_t>(search.pointer))) return search.found;
    // The pointer could not be placed: back to where the search began.
    moveBy(file, -static_cast<int64_t>(search.pointer));
    return false;
}

// The first line end in bytes[from, to), or `to`: two words at a time. In
// the mask of a word the lowest bit set marks its first CR or LF exactly
// (only bytes above a true match can be marked falsely).
using Word = uintptr_t;
constexpr Word onesInEveryByte = ~Word{0} / 255;

Word lineEndMask(Word word) {
    const Word crs = word ^ (onesInEveryByte * cr);
    const Word lfs = word ^ (onesInEveryByte * lf);
    return (((crs - onesInEveryByte) & ~crs) | ((lfs - onesInEveryByte) & ~lfs)) & (onesInEveryByte * 0x80);
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte of a word is its lowest");
uint32_t firstMarked(Word mask) {
    if constexpr (sizeof(Word) == 8) return static_cast<uint32_t>(__builtin_ctzll(mask)) / 8;
    return static_cast<uint32_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 8;
}

uint32_t findLineEnd(const unsigned char* bytes, uint32_t from, uint32_t to) {
    while (to - from >= 2 * sizeof(Word)) {
        Word low = 0;
        Word high = 0;
        std::memcpy(&low, bytes + from, sizeof low);
        std::memcpy(&high, bytes + from + sizeof(Word), sizeof high);
        const Word lowMask = lineEndMask(low);
        const Word highMask = lineEndMask(high);
        if (lowMask) return from + firstMarked(lowMask);
        if (highMask) return from + static_cast<uint32_t>(sizeof(Word)) + firstMarked(highMask);
        from += static_cast<uint32_t>(2 * sizeof(Word));
    }
    while (from < to && !isLineEnd(bytes[from])) ++from;
    return from;
}

// No memory for a text read from the buffer: code 6, and the script's
// pointer stays where the read began (the cursor has not moved).
char* outOfMemoryAhead() {
    storeResult(resultOutOfMemory);
    return nullptr;
}

// A line from the read-ahead buffer. The line and the byte behind its end
// must be held (or the end of the file known); the bytes before the line go
// to make room for more. A line that fills the buffer is read directly.
char* readLineAhead(ReadAhead& ahead, FileHandle file) {
    uint32_t from = ahead.cursor;
    for (;;) {
        const unsigned char* bytes = ahead.bytes;
        const uint32_t end = findLineEnd(bytes, from, ahead.length);
        if (end < ahead.length && (end + 1 < ahead.length || ahead.atEnd)) {
            uint32_t behind = end + 1;
            if (behind < ahead.length && pairs(bytes[end], bytes[behind])) ++behind;
            char* line = newText(bytes + ahead.cursor, end - ahead.cursor);
            // No memory for the line: 6, and the line is still there to read.
            if (!line) return outOfMemoryAhead();
            ahead.cursor = behind;
            return finish(line);
        }
        if (end == ahead.length && ahead.atEnd) {
            if (ahead.cursor < ahead.length) {
                char* line = newText(bytes + ahead.cursor, ahead.length - ahead.cursor);
                if (!line) return outOfMemoryAhead();
                ahead.cursor = ahead.length;
                return finish(line);
            }
            // Nothing left; a pointer past the end comes back to it.
            settle(file, ahead);
            seekFrom(file, 0, "e");
            return finish(nullptr);
        }
        // A line end in the last byte held still waits for the byte behind it.
        from = end;
        if (ahead.cursor > 0) {
            from -= ahead.cursor;
            dropFront(ahead, ahead.cursor);
        } else if (ahead.length == ahead.capacity) {
            // A pointer that cannot be placed reads nothing: 8, the pointer kept.
            if (!settle(file, ahead)) return finish(nullptr);
            return readLineDirect(file);
        }
        if (!fillAhead(ahead, file, lineProbe)) {
            if (!settle(file, ahead)) return finish(nullptr);
            return readLineDirect(file);
        }
    }
}

// Where a search in the read-ahead buffer ended, as offsets into it: the
// text's first byte when found, and the script's pointer when the search
// began, which is negative once the bytes from there have been let go.
struct AheadSearch {
    bool found;
    uint32_t at;
    int64_t start;
};

// Searches from the script's pointer, filling the buffer as the scan goes on
// and keeping the last bytes of each stretch, so that an occurrence across
// two reads is found. With `keepText` the bytes from the start stay held while
// they take up at most half the buffer. A failed read ends the search as the
// end of the file would.
AheadSearch searchAhead(ReadAhead& ahead, FileHandle file, const Needle& needle, bool keepText) {
    const uint32_t keep = needle.length() - 1;
    int64_t start = ahead.cursor;
    uint32_t from = ahead.cursor;  // windows that begin here or later are not yet searched
    for (bool first = true;; first = false) {
        const uint32_t held = ahead.length - from;
        const uint32_t at = needle.findIn(ahead.bytes + from, held);
        if (at < held) return AheadSearch{true, from + at, start};
        if (ahead.atEnd) return AheadSearch{false, 0, start};
        if (held > keep) from = ahead.length - keep;
        const uint32_t room = ahead.capacity - ahead.length;
        if (room < ahead.capacity / 2) {
            uint32_t drop = from;
            if (keepText && start > 0 && ahead.length - start <= ahead.capacity / 2)
                drop = static_cast<uint32_t>(start);
            dropFront(ahead, drop);
            from -= drop;
            start -= drop;
        }
        if (!fillAhead(ahead, file, first ? lineProbe : 1)) return AheadSearch{false, 0, start};
    }
}

}  // namespace

char* readLine(FileHandle file) {
    if (ReadAhead* ahead = readAhead(file)) return readLineAhead(*ahead, file);
    return readLineDirect(file);
}

char* readChunk(FileHandle file, const char* chunk) {
    bool searchable = false;
    const uint32_t length = searchLength(chunk, searchable);
    if (!searchable) return finish(nullptr);
    if (length == 0) {
        char* empty = newText(nullptr, 0);
        if (!empty) storeResult(resultOutOfMemory);
        return empty ? finish(empty) : nullptr;
    }
    const Needle needle(chunk, length);
    ReadAhead* ahead = readAhead(file);
    if (!ahead || ahead->capacity < 2 * length) {
        if (ahead && !settle(file, *ahead)) return finish(nullptr);
        return readChunkDirect(file, needle);
    }
    const AheadSearch search = searchAhead(*ahead, file, needle, true);
    if (!search.found) {
        placeAt(*ahead, file, search.start);
        return finish(nullptr);
    }
    if (search.start >= 0) {
        char* text = newText(ahead->bytes + search.start, static_cast<uint64_t>(search.at - search.start));
        // No memory for the text is no "not found": code 6, the pointer back.
        if (!text) {
            placeAt(*ahead, file, search.start);
            storeResult(resultOutOfMemory);
            return nullptr;
        }
        placeAt(*ahead, file, search.at + length);
        return finish(text);
    }
    // The bytes from the start were let go: read the text again.
    if (!placeAt(*ahead, file, search.start)) return finish(nullptr);
    uint32_t got = 0;
    bool noMemory = false;
    const uint64_t before = static_cast<uint64_t>(search.at - search.start);
    char* text = textFromFile(file, before, got, noMemory);
    if (noMemory) {
        storeResult(resultOutOfMemory);
        return nullptr;
    }
    // A read that fails, or a pointer that cannot go behind the chunk: 8,
    // the pointer back at the start.
    if (!text || !moveBy(file, static_cast<int64_t>(before + length) - got)) {
        host::freeMemory(text);
        moveBy(file, -static_cast<int64_t>(got));
        return finish(nullptr);
    }
    return finish(text);
}

bool seekText(FileHandle file, const char* text, bool after) {
    bool searchable = false;
    const uint32_t length = searchLength(text, searchable);
    if (!searchable) return false;
    if (length == 0) return true;
    const Needle needle(text, length);
    ReadAhead* ahead = readAhead(file);
    if (!ahead || ahead->capacity < 2 * length) {
        if (ahead && !settle(file, *ahead)) return false;
        return seekTextDirect(file, needle, after);
    }
    const AheadSearch search = searchAhead(*ahead, file, needle, false);
    return placeAt(*ahead, file, search.found ? search.at + (after ? length : 0) : search.start) && search.found;
}

}  // namespace tarvex
