// Text, lines and searching. Each read runs once, over a read-ahead window
// (the file's own buffer, or one on the stack where it has none), and places
// the script's pointer exactly where a byte-by-byte scan would have left it.
#include "fileaccess/text_lines.h"

#include <cstring>

#include "fileaccess/file_pointer.h"
#include "fileaccess/read_ahead.h"
#include "fileaccess/text_search.h"
#include "host/host_adapter.h"
#include "host/xtra_state.h"

namespace tarvex {

namespace {

constexpr unsigned char cr = 13;
constexpr unsigned char lf = 10;
// Most lines fit the first, small read after a drop.
constexpr uint32_t lineProbe = 1024;

bool isLineEnd(unsigned char byte) { return byte == cr || byte == lf; }
// LF after CR and CR after LF belong to one line end.
bool pairs(unsigned char end, unsigned char next) { return isLineEnd(next) && next != end; }

// A new zero-terminated text of `length` bytes copied from `bytes`; null
// without memory.
char* newText(const unsigned char* bytes, uint64_t length) {
    if (length >= noPosition) return nullptr;
    char* text = static_cast<char*>(host::allocateMemory(static_cast<uint32_t>(length) + 1));
    if (text && length) std::memcpy(text, bytes, static_cast<size_t>(length));
    return text;
}

// Stores the outcome of a line or chunk read: 0 with a text, 8 without.
char* finish(char* text) {
    storeResult(text ? resultOk : resultNothingRead);
    return text;
}

// No memory for the text: code 6, so that a loop reading until 8 does not
// take it for the end of the file and can try again.
char* outOfMemory() {
    storeResult(resultOutOfMemory);
    return nullptr;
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

// The first part of a line longer than the window, in host memory that
// doubles as it fills, so that every byte of the line is read once.
class LongLine {
public:
    LongLine() = default;
    LongLine(const LongLine&) = delete;
    LongLine& operator=(const LongLine&) = delete;
    ~LongLine() {
        if (text_) host::freeMemory(text_);
    }
    uint64_t length() const { return length_; }

    // False without memory (or past what a text can hold); nothing changed then.
    bool append(const unsigned char* bytes, uint32_t count) {
        const uint64_t needed = length_ + count + 1;
        if (needed > room_) {
            uint64_t room = room_ ? 2 * room_ : 2 * uint64_t{count};
            if (room < needed) room = needed;
            if (room >= noPosition) room = needed;
            if (room >= noPosition) return false;
            char* larger = static_cast<char*>(host::allocateMemory(static_cast<uint32_t>(room)));
            if (!larger) return false;
            if (length_) std::memcpy(larger, text_, static_cast<size_t>(length_));
            host::freeMemory(text_);
            text_ = larger;
            room_ = room;
        }
        std::memcpy(text_ + length_, bytes, count);
        length_ += count;
        return true;
    }

    // The whole line, its last `count` bytes from `bytes`, as a zero-terminated
    // text for the caller; null without memory.
    char* finish(const unsigned char* bytes, uint32_t count) {
        if (length_ == 0) return newText(bytes, count);
        if (!append(bytes, count)) return nullptr;
        text_[length_] = '\0';
        char* text = text_;
        text_ = nullptr;
        length_ = room_ = 0;
        return text;
    }

private:
    char* text_ = nullptr;
    uint64_t length_ = 0;
    uint64_t room_ = 0;
};

// The line from the cursor to `end` (with what `before` holds of it) is the
// result, and the pointer goes to `behind`. Without memory for it, or when
// the pointer cannot be placed, the pointer goes back to the line's start.
inline char* takeLine(Window& window, FileHandle file, LongLine& before, uint32_t end, uint32_t behind) {
    ReadAhead& w = *window;
    char* line = before.finish(w.bytes + w.cursor, end - w.cursor);
    if (!line) {
        placeAt(w, file, int64_t{w.cursor} - static_cast<int64_t>(before.length()));
        window.done();
        return outOfMemory();
    }
    w.cursor = behind;
    if (!window.done()) {
        host::freeMemory(line);
        return finish(nullptr);
    }
    return finish(line);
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

// The line needs its line end and the byte behind it in the window (or the
// end of the file known); the bytes before the line go to make room for
// more, and a line that fills the window moves on into host memory.
char* lineFrom(Window& window, FileHandle file) {
    if (!window.ready()) return finish(nullptr);
    ReadAhead& w = *window;
    LongLine before;
    uint32_t from = w.cursor;
    for (;;) {
        const uint32_t end = findLineEnd(w.bytes, from, w.length);
        if (end < w.length && (end + 1 < w.length || w.atEnd)) {
            uint32_t behind = end + 1;
            if (behind < w.length && pairs(w.bytes[end], w.bytes[behind])) ++behind;
            return takeLine(window, file, before, end, behind);
        }
        if (end == w.length && w.atEnd) {
            if (w.cursor < w.length || before.length() > 0) return takeLine(window, file, before, end, end);
            // Nothing left; a pointer past the end comes back to it.
            if (!window.done() || !settle(file, w)) return finish(nullptr);
            seekFrom(file, 0, "e");
            return finish(nullptr);
        }
        // A line end in the last byte held still waits for the byte behind it.
        from = end;
        if (w.cursor > 0) {
            from -= w.cursor;
            dropFront(w, w.cursor);
        } else if (w.length == w.capacity) {
            if (!before.append(w.bytes, from)) {
                placeAt(w, file, -static_cast<int64_t>(before.length()));
                window.done();
                return outOfMemory();
            }
            dropFront(w, from);
            from = 0;
        }
        // A read that fails is no end of the file and no line: 8, the
        // pointer at the line's start.
        if (!fillAhead(w, file, lineProbe)) {
            placeAt(w, file, int64_t{w.cursor} - static_cast<int64_t>(before.length()));
            window.done();
            return finish(nullptr);
        }
    }
}

// The text before the chunk, taken from the window while the window still
// holds it, else read again once the chunk is found.
char* chunkFrom(Window& window, FileHandle file, const Needle& needle) {
    if (!window.ready()) return finish(nullptr);
    const uint32_t length = needle.length();

    ReadAhead& w = *window;
    const WindowSearch search = searchWindow(w, file, needle, true);
    if (!search.found) {
        placeAt(w, file, search.start);
        window.done();
        return finish(nullptr);
    }
    if (search.start >= 0) {
        char* text = newText(w.bytes + search.start, static_cast<uint64_t>(search.at - search.start));
        // No memory for the text is no "not found": code 6, the pointer back.
        if (!text) {
            placeAt(w, file, search.start);
            window.done();
            return outOfMemory();
        }
        placeAt(w, file, search.at + length);
        if (!window.done()) {
            host::freeMemory(text);
            return finish(nullptr);
        }
        return finish(text);
    }
    // The bytes from the start were let go: read the text again.
    if (!placeAt(w, file, search.start)) {
        window.done();
        return finish(nullptr);
    }
    const uint64_t before = static_cast<uint64_t>(search.at - search.start);
    if (before >= noPosition) return finish(nullptr);
    host::HostBlock text(static_cast<uint32_t>(before) + 1);
    if (!text) return outOfMemory();
    // A read that fails, or a pointer that cannot go behind the chunk: 8,
    // the pointer back at the start.
    uint32_t got = 0;
    if (!readBytes(file, text.get(), static_cast<uint32_t>(before), got) ||
        !moveBy(file, static_cast<int64_t>(before + length) - got)) {
        moveBy(file, -static_cast<int64_t>(got));
        return finish(nullptr);
    }
    return finish(text.release());
}

// The pointer goes to the text found, or behind it with `after`.
bool seekIn(Window& window, FileHandle file, const Needle& needle, bool after) {
    if (!window.ready()) return false;
    const WindowSearch search = searchWindow(*window, file, needle, false);
    const bool placed = placeAt(*window, file, search.found ? search.at + (after ? needle.length() : 0) : search.start);
    return window.done() && placed && search.found;
}

}  // namespace

char* readLine(FileHandle file) {
    return readThroughWindow(file, 0, [file](Window& window) { return lineFrom(window, file); });
}

char* readChunk(FileHandle file, const char* chunk) {
    const size_t length = std::strlen(chunk);
    if (length > searchLimit) return finish(nullptr);
    if (length == 0) {
        char* empty = newText(nullptr, 0);
        return empty ? finish(empty) : outOfMemory();
    }
    const Needle needle(chunk, static_cast<uint32_t>(length));
    return readThroughWindow(file, static_cast<uint32_t>(2 * length),
                             [file, &needle](Window& window) { return chunkFrom(window, file, needle); });
}

bool seekText(FileHandle file, const char* text, bool after) {
    const size_t length = std::strlen(text);
    if (length > searchLimit) return false;
    if (length == 0) return true;
    const Needle needle(text, static_cast<uint32_t>(length));
    return readThroughWindow(file, static_cast<uint32_t>(2 * length),
                             [file, &needle, after](Window& window) { return seekIn(window, file, needle, after); });
}

}  // namespace tarvex
