// The plain model of reading lines and searching: the stated algorithms
// taken literally, one system read per byte and one read and one move per
// candidate position. The differential test holds the fast
// operations against it.
#pragma once

#include <cstdint>
#include <cstring>

#include "fileaccess/file_pointer.h"
#include "host/ascii_case.h"
#include "host/host_adapter.h"
#include "host/xtra_state.h"

namespace tarvex::plain {

inline bool isLineEnd(unsigned char b) { return b == 13 || b == 10; }

inline char* newEmptyText() { return static_cast<char*>(host::allocateMemory(1)); }

// A text that could not be had for want of memory (readBlock stored nothing,
// as it does when it fails to read): code 6, the pointer back at `start`.
inline bool outOfMemory(FileHandle file, const char* text, int32_t codeBefore, uint32_t start) {
    if (text || xtraState.lastResult != codeBefore) return false;
    seekToPosition(file, start);
    storeResult(resultOutOfMemory);
    return true;
}

inline char* readLine(FileHandle file) {
    const uint32_t start = currentPosition(file);
    const uint32_t remaining = remainingLength(file);
    const uint64_t limit = uint64_t{remaining} + 10;
    uint32_t count = 0;
    uint32_t got = 0;
    for (;;) {
        unsigned char byte = 0;
        if (!readBytes(file, &byte, 1, got) || got == 0) break;
        if (isLineEnd(byte)) {
            seekToPosition(file, start);
            const int32_t before = xtraState.lastResult;
            char* line = count > 0 ? readBlock(file, static_cast<int32_t>(count), got) : newEmptyText();
            if (outOfMemory(file, line, before, start)) return nullptr;
            seekToPosition(file, start + count + 1);
            unsigned char next = 0;
            if (!readBytes(file, &next, 1, got) || got != 1 || !isLineEnd(next) || next == byte)
                seekToPosition(file, start + count + 1);
            storeResult(line ? resultOk : resultNothingRead);
            return line;
        }
        if (++count > limit) {
            storeResult(resultNothingRead);
            return nullptr;
        }
    }
    seekToPosition(file, start);
    const int32_t before = xtraState.lastResult;
    char* line = readBlock(file, static_cast<int32_t>(remaining), got);
    if (remaining > 0 && outOfMemory(file, line, before, start)) return nullptr;
    seekFrom(file, 0, "e");
    storeResult(line ? resultOk : resultNothingRead);
    return line;
}

// The candidate, read as a zero-terminated text, against the whole text with
// ASCII letters in either case.
inline bool sameText(const char* candidate, const char* text) {
    for (;; ++candidate, ++text) {
        if (lowerAscii(*candidate) != lowerAscii(*text)) return false;
        if (!*candidate) return true;
    }
}

// Steps 1 to 3 of the search: the offset from the start at which the text
// was found; the pointer stands just behind it. False when not found.
inline bool find(FileHandle file, const char* text, uint32_t& start, uint32_t& found, uint32_t& n) {
    const size_t length = std::strlen(text);
    n = static_cast<uint32_t>(length < 256 ? length : 256);
    start = currentPosition(file);
    const uint32_t remaining = remainingLength(file);
    char buffer[257] = {};
    for (uint64_t i = 0; i <= remaining; ++i) {
        uint32_t got = 0;
        if (!readBytes(file, buffer, n, got)) got = 0;
        if (got == n && sameText(buffer, text)) {
            found = static_cast<uint32_t>(i);
            return true;
        }
        seekFrom(file, 1 - static_cast<int32_t>(n), "c");
    }
    return false;
}

inline char* readChunk(FileHandle file, const char* chunk) {
    uint32_t start = 0, at = 0, n = 0;
    if (find(file, chunk, start, at, n)) {
        uint32_t got = 0;
        seekToPosition(file, start);
        const int32_t before = xtraState.lastResult;
        char* text = at > 0 ? readBlock(file, static_cast<int32_t>(at), got) : newEmptyText();
        if (outOfMemory(file, text, before, start)) return nullptr;
        seekToPosition(file, start + at + n);
        if (text) {
            storeResult(resultOk);
            return text;
        }
    }
    storeResult(resultNothingRead);
    seekToPosition(file, start);
    return nullptr;
}

inline bool seekText(FileHandle file, const char* text, bool after) {
    uint32_t start = 0, at = 0, n = 0;
    if (!find(file, text, start, at, n)) {
        seekToPosition(file, start);
        return false;
    }
    if (!after) seekFrom(file, -static_cast<int32_t>(n), "c");
    return true;
}

}  // namespace tarvex::plain
