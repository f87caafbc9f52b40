// A list file's bytes for the library's record walk, read from a stream
// through a window of their own, so that a walk over a file of any size holds
// no more of it than the window and the largest text; and the cipher for a key.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "cipher/blowfish.h"
#include "listfile/list_walk.h"

namespace tarvex::standalone {

// The cipher a list file is read with: none for the empty key.
std::unique_ptr<BlowfishContext> listCipher(const std::string& key);

// The window a stream that can seek is read through.
constexpr uint32_t streamWindowBytes = 256 * 1024;

// The bytes of a stream from its first byte. A stream that can seek (a file)
// is read a window of `windowBytes` at a time and can be walked again; one
// that cannot (a pipe) is read whole when the source is made, since the walk
// judges each length against the bytes that remain.
class StreamSource final : public RecordSource {
public:
    explicit StreamSource(std::istream& in, uint32_t windowBytes = streamWindowBytes);
    StreamSource(const StreamSource&) = delete;
    StreamSource& operator=(const StreamSource&) = delete;

    // All the bytes there are, as the stream gave its size.
    uint64_t size() const { return total_; }
    // True once a read failed, as against the bytes running out.
    bool failed() const { return failed_; }
    // Back to the first byte, for another walk; false when a read failed or
    // the stream cannot go back.
    bool rewind();

private:
    bool takeBeyond(void* out, uint32_t count) override;
    bool skipBeyond(uint32_t count) override;
    // Moves past the window's bytes and reads the next ones into it; false
    // when none came.
    bool refill();
    // Reads up to `count` bytes into `out`; how many came.
    uint64_t read(uint8_t* out, uint64_t count);

    std::istream& in_;
    const uint32_t capacity_;
    bool seekable_ = false;
    bool failed_ = false;
    // The window and the byte after it: a part of the file, or all of it.
    std::vector<uint8_t> buffer_;
};

// Room for the texts a walk reads, which a visitor hands it: one buffer, given
// back for a larger one when a longer text comes.
class TextRoom {
public:
    // At least `size` bytes, or null when no memory could be had.
    char* get(uint32_t size);

private:
    std::unique_ptr<char[]> bytes_;
    uint32_t size_ = 0;
};

}  // namespace tarvex::standalone
