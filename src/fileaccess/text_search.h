// Searching an open file for a text, ASCII letters in either case: the text
// to find, with the tables of its search, and the one driver that runs a
// search over a read-ahead window from the script's pointer.
#pragma once

#include <cstdint>

#include "fileaccess/open_file.h"
#include "fileaccess/read_ahead.h"

namespace tarvex {

// The longest text that a search can find; longer ones are never found.
constexpr uint32_t searchLimit = 256;

// The folded text to find, with the table of a Horspool search on pairs of
// bytes. A pair that the text does not hold lets the window jump by the
// length less one, and that fixed stride keeps the scan free of a chain of
// dependent loads. Pairs are hashed with bit 5 set, which folds the letters;
// a collision only costs a comparison. Where comparisons cost more than the
// bytes passed (runs of one letter, say), the rest of the block is searched
// by the two-way algorithm, whose time is linear in the bytes searched.
class Needle {
public:
    // `length` is at most searchLimit.
    Needle(const char* text, uint32_t length);
    uint32_t length() const { return length_; }
    // The first offset in bytes[0, size) at which the text stands, or size.
    uint32_t findIn(const unsigned char* bytes, uint32_t size) const;

private:
    uint32_t findByte(const unsigned char* bytes, uint32_t size) const;
    uint32_t matchLength(const unsigned char* bytes) const;
    int32_t maximalSuffix(bool reversed, uint32_t& period) const;
    void factorize();
    bool same(const unsigned char* window, uint32_t i) const;
    uint32_t twoWayFrom(const unsigned char* bytes, uint32_t size, uint32_t from) const;

    uint32_t length_;
    uint32_t afterMismatch_ = 1;
    uint32_t suffix_ = 0;
    uint32_t period_ = 1;
    bool periodic_ = false;
    unsigned char folded_[searchLimit];
    unsigned char rightmost_[1024];  // by pair hash: the rightmost end of such a pair in the text, 0 for none
};

// Where a search in a window ended, as offsets into it: the text's first byte
// when found, and the script's pointer when the search began, which is
// negative once the bytes from there have been let go.
struct WindowSearch {
    bool found;
    uint32_t at;
    int64_t start;
};

// Searches from the script's pointer (the window's cursor), filling the
// window as the scan goes on and keeping the last bytes of each stretch, so
// that an occurrence across two reads is found. The window holds at least
// twice the text. With `keepText` the bytes from the start stay held while
// they take up at most half the window. A failed read ends the search as the
// end of the file would. The cursor stays where the search began.
WindowSearch searchWindow(ReadAhead& window, FileHandle file, const Needle& needle, bool keepText);

}  // namespace tarvex
