// The case-folded search: a Horspool scan on pairs of bytes with a two-way
// fallback, and the driver that feeds it a file through a window.
#include "fileaccess/text_search.h"

#include <array>
#include <cstring>

#include "host/ascii_case.h"

namespace tarvex {

namespace {

// The first read of a search is small: a delimiter a few bytes on costs no
// large read.
constexpr uint32_t firstSearchRead = 1024;

// ASCII letters folded to lower case, every other byte as it is.
constexpr std::array<unsigned char, 256> makeFoldTable() {
    std::array<unsigned char, 256> table{};
    for (unsigned i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(lowerAscii(static_cast<char>(i)));
    return table;
}
constexpr std::array<unsigned char, 256> foldTable = makeFoldTable();

// The pair of bytes that ends at `p`, with bit 5 set in both.
uint32_t hash(const unsigned char* p) {
    uint16_t pair = 0;
    std::memcpy(&pair, p - 1, 2);
    pair = static_cast<uint16_t>(pair | 0x2020u);
    return (pair ^ (pair >> 6)) & 1023u;
}

}  // namespace

Needle::Needle(const char* text, uint32_t length) : length_(length) {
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

uint32_t Needle::findIn(const unsigned char* bytes, uint32_t size) const {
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

uint32_t Needle::findByte(const unsigned char* bytes, uint32_t size) const {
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
uint32_t Needle::matchLength(const unsigned char* bytes) const {
    uint32_t i = 0;
    while (i < length_ && foldTable[bytes[i]] == folded_[i]) ++i;
    return i;
}

// The start of the maximal suffix of the folded text under the byte order
// (or its reverse), less one, and that suffix's period.
int32_t Needle::maximalSuffix(bool reversed, uint32_t& period) const {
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
void Needle::factorize() {
    uint32_t forward = 0;
    uint32_t backward = 0;
    const int32_t byOrder = maximalSuffix(false, forward);
    const int32_t byReverse = maximalSuffix(true, backward);
    suffix_ = static_cast<uint32_t>((byReverse < byOrder ? byOrder : byReverse) + 1);
    period_ = byReverse < byOrder ? forward : backward;
    periodic_ = std::memcmp(folded_, folded_ + period_, suffix_) == 0;
    if (!periodic_) period_ = (suffix_ > length_ - suffix_ ? suffix_ : length_ - suffix_) + 1;
}

bool Needle::same(const unsigned char* window, uint32_t i) const { return foldTable[window[i]] == folded_[i]; }

// The two-way search of bytes[from, size): the first offset at which the
// text stands, or size.
uint32_t Needle::twoWayFrom(const unsigned char* bytes, uint32_t size, uint32_t from) const {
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

WindowSearch searchWindow(ReadAhead& window, FileHandle file, const Needle& needle, bool keepText) {
    const uint32_t keep = needle.length() - 1;
    int64_t start = window.cursor;
    uint32_t from = window.cursor;  // candidates that begin here or later are not yet searched
    for (bool first = true;; first = false) {
        const uint32_t held = window.length - from;
        const uint32_t at = needle.findIn(window.bytes + from, held);
        if (at < held) return WindowSearch{true, from + at, start};
        if (window.atEnd) return WindowSearch{false, 0, start};
        if (held > keep) from = window.length - keep;
        const uint32_t room = window.capacity - window.length;
        if (room < window.capacity / 2) {
            uint32_t drop = from;
            if (keepText && start > 0 && window.length - start <= window.capacity / 2)
                drop = static_cast<uint32_t>(start);
            dropFront(window, drop);
            from -= drop;
            start -= drop;
        }
        if (!fillAhead(window, file, first ? firstSearchRead : 1)) return WindowSearch{false, 0, start};
    }
}

}  // namespace tarvex
