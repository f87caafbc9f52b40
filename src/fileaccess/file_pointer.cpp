// The pointer, tail and insertion primitives. Reads at the script's pointer
// go through the file's read-ahead buffer; every other operation settles the
// file first and then goes straight to the system. A write that fails changes
// nothing: the space is reserved before the first byte goes out, and an
// insert that fails part of the way puts back what it moved.
#include "fileaccess/file_pointer.h"

#include "fileaccess/read_ahead.h"
#include "host/host_adapter.h"
#include "host/xtra_state.h"

namespace tarvex {

namespace {

platform::Origin originOf(const char* word) {
    switch (word ? word[0] : '\0') {
        case 'B':
        case 'b':
        case 'S':
        case 's':
            return platform::Origin::start;
        case 'E':
        case 'e':
            return platform::Origin::end;
        default:
            return platform::Origin::current;
    }
}

// Reads `count` bytes at the pointer into a new zero-terminated block of
// count + 1 bytes, with `read`. Stores 0 after a read, 2 after a failed one.
template <typename Read>
char* readNewBlock(FileHandle file, uint32_t count, uint32_t& bytesRead, Read read) {
    bytesRead = 0;
    if (count == noPosition) return nullptr;  // no room for the terminator
    host::HostBlock block(count + 1);
    if (!block) return nullptr;
    if (!read(file, block.get(), count, bytesRead)) {
        bytesRead = 0;
        storeResult(resultReadFailed);
        return nullptr;
    }
    storeResult(resultOk);
    return block.release();
}

// Where the system's 64-bit pointer stands and how long the file is.
bool placeAndSize(FileHandle file, uint64_t& position, uint64_t& size) {
    return platform::seekHandle(file, 0, platform::Origin::current, position).ok && platform::handleSize(file, size).ok;
}

bool seekTo64(FileHandle file, uint64_t position) {
    uint64_t at = 0;
    return platform::seekHandle(file, static_cast<int64_t>(position), platform::Origin::start, at).ok;
}

// Copies `length` bytes from `from` to `to` in the file through `buffer`.
// False, with `readFailed` telling which side failed, when a read or a write
// did not go through.
bool copyBytes(FileHandle file, uint64_t from, uint64_t to, uint32_t length, char* buffer, bool& readFailed) {
    uint32_t got = 0;
    readFailed = true;
    if (!seekTo64(file, from) || !platform::readHandle(file, buffer, length, got).ok || got != length) return false;
    readFailed = false;
    return seekTo64(file, to) && platform::writeHandle(file, buffer, length).ok;
}

// The block through which an insert moves the tail: one on the stack for a
// short tail, host memory of the tail's size up to insertBlockBytes for a
// longer one, and the stack again when the host has none, so that an insert
// never fails for want of memory.
class MoveBuffer {
public:
    explicit MoveBuffer(uint64_t tail)
        : block_(tail <= sizeof fallback_
                     ? nullptr
                     : static_cast<char*>(host::allocateMemory(tail < insertBlockBytes ? static_cast<uint32_t>(tail)
                                                                                       : insertBlockBytes)),
                 true),
          size_(block_ ? (tail < insertBlockBytes ? static_cast<uint32_t>(tail) : insertBlockBytes)
                       : static_cast<uint32_t>(sizeof fallback_)) {}
    char* get() { return block_ ? block_.get() : fallback_; }
    uint32_t size() const { return size_; }

private:
    char fallback_[16384];
    host::HostBlock block_;
    uint32_t size_;
};

}  // namespace

bool overwriteAt(FileHandle file, const void* bytes, uint32_t count) {
    uint64_t position = 0;
    uint64_t size = 0;
    if (!placeAndSize(file, position, size)) return platform::writeHandle(file, bytes, count).ok;
    const uint64_t end = position + count;
    // Reserve first: a full disk or a size limit fails before any byte is
    // written, and a reservation that got part of the way is given back.
    if (end > size && !platform::reserveSize(file, end).ok) {
        platform::setHandleSize(file, size);
        return false;
    }
    if (platform::writeHandle(file, bytes, count).ok) return true;
    if (end > size) platform::setHandleSize(file, size);
    seekTo64(file, position);
    return false;
}

InsertOutcome insertAt(FileHandle file, const void* bytes, uint32_t count) {
    uint64_t position = 0;
    uint64_t size = 0;
    if (!placeAndSize(file, position, size)) return InsertOutcome::writeFailed;
    if (size <= position) return overwriteAt(file, bytes, count) ? InsertOutcome::done : InsertOutcome::writeFailed;
    // Positions are 32-bit: a tail in a file of 4 GiB or more cannot be
    // reached, and the file may not grow past them.
    if (size >= noPosition || position >= noPosition) {
        storeResult(resultReadFailed);
        return InsertOutcome::readFailed;
    }
    const uint64_t finalSize = size + count;
    if (finalSize >= noPosition) return InsertOutcome::writeFailed;
    // The tail counts as read unless a read of it fails.
    storeResult(resultOk);

    // Reserve the final size before moving a byte: a full disk fails here,
    // while the old content is still whole.
    if (!platform::reserveSize(file, finalSize).ok) {
        platform::setHandleSize(file, size);
        seekTo64(file, position);
        return InsertOutcome::writeFailed;
    }
    MoveBuffer buffer(size - position);
    // The tail moves back by `count` a block at a time, from its end, so that
    // no block is written over bytes not yet moved. `moved` is the old offset
    // from which on the tail stands at its new place.
    uint64_t moved = size;
    bool readFailed = false;
    bool ok = true;
    while (ok && moved > position) {
        const uint32_t length =
            static_cast<uint32_t>(moved - position < buffer.size() ? moved - position : buffer.size());
        ok = copyBytes(file, moved - length, moved - length + count, length, buffer.get(), readFailed);
        if (ok) moved -= length;
    }
    bool newWritten = false;
    if (ok) {
        ok = seekTo64(file, position) && platform::writeHandle(file, bytes, count).ok;
        newWritten = ok;
        // The pointer stands at the end of the file after an insert.
        ok = ok && seekTo64(file, finalSize);
    }
    if (ok) return InsertOutcome::done;
    // Put back what moved: the old bytes written over (by the tail, and by
    // the new bytes once they are in) stand `count` further on. They go back
    // front to back, then the file is cut to its old size.
    bool ignored = false;
    for (uint64_t at = newWritten ? position : moved + count; at < size;) {
        const uint32_t length = static_cast<uint32_t>(size - at < buffer.size() ? size - at : buffer.size());
        if (!copyBytes(file, at + count, at, length, buffer.get(), ignored)) break;
        at += length;
    }
    platform::setHandleSize(file, size);
    seekTo64(file, position);
    if (readFailed) {
        storeResult(resultReadFailed);
        return InsertOutcome::readFailed;
    }
    return InsertOutcome::writeFailed;
}

bool seekFrom(FileHandle file, int32_t distance, const char* originWord) {
    if (!settle(file)) return false;
    uint64_t position = 0;
    ++readSideSystemCalls;
    return platform::seekHandle(file, distance, originOf(originWord), position).ok;
}

bool seekToPosition(FileHandle file, uint64_t position) {
    if (!settle(file)) return false;
    uint64_t at = 0;
    ++readSideSystemCalls;
    return platform::seekHandle(file, static_cast<int64_t>(position), platform::Origin::start, at).ok;
}

bool seekBy(FileHandle file, int64_t distance) {
    if (!settle(file)) return false;
    uint64_t position = 0;
    ++readSideSystemCalls;
    return platform::seekHandle(file, distance, platform::Origin::current, position).ok;
}

uint32_t currentPosition(FileHandle file) {
    uint64_t position = 0;
    if (ReadAhead* ahead = heldReadAhead(file)) {
        if (!aheadPosition(*ahead, file, position) || position >= noPosition) return noPosition;
        return static_cast<uint32_t>(position);
    }
    ++readSideSystemCalls;
    if (!platform::seekHandle(file, 0, platform::Origin::current, position).ok || position >= noPosition)
        return noPosition;
    return static_cast<uint32_t>(position);
}

uint32_t remainingLength(FileHandle file) {
    const uint32_t position = currentPosition(file);
    uint32_t size = 0;
    if (position == noPosition || !fileSize(file, size)) return 0;
    return size > position ? size - position : 0;
}

bool fileSize(FileHandle file, uint32_t& size) {
    uint64_t bytes = 0;
    size = 0;
    ReadAhead* ahead = heldReadAhead(file);
    if (ahead ? !aheadSize(*ahead, file, bytes) : (++readSideSystemCalls, !platform::handleSize(file, bytes).ok))
        return false;
    if (bytes >= noPosition) return false;
    size = static_cast<uint32_t>(bytes);
    return true;
}

bool readBytes(FileHandle file, void* buffer, uint32_t count, uint32_t& bytesRead) {
    ++readSideSystemCalls;
    return platform::readHandle(file, buffer, count, bytesRead).ok;
}

bool readAtPointer(FileHandle file, void* buffer, uint32_t count, uint32_t& bytesRead) {
    ReadAhead* ahead = readAhead(file);
    if (!ahead) return readBytes(file, buffer, count, bytesRead);
    if (count > ahead->length - ahead->cursor) return readThrough(*ahead, file, buffer, count, bytesRead);
    // The usual case of a number read: the bytes are held.
    const unsigned char* from = ahead->bytes + ahead->cursor;
    unsigned char* to = static_cast<unsigned char*>(buffer);
    for (uint32_t i = 0; i < count; ++i) to[i] = from[i];
    ahead->cursor += count;
    bytesRead = count;
    return true;
}

char* readBlock(FileHandle file, int32_t count, uint32_t& bytesRead) {
    bytesRead = 0;
    if (count == 0) return nullptr;
    // Never more room than what remains: a huge count with a few bytes left
    // reads those bytes.
    const uint32_t remaining = remainingLength(file);
    uint32_t wanted = remaining;
    if (count > 0 && static_cast<uint32_t>(count) < remaining) wanted = static_cast<uint32_t>(count);
    if (count < 0 && wanted == 0) return nullptr;
    return readNewBlock(file, wanted, bytesRead, readAtPointer);
}

bool writeBlock(FileHandle file, const void* bytes, uint32_t count, uint32_t flags) {
    if (!settle(file)) return false;
    if (flags & writeInsert) return insertAt(file, bytes, count) == InsertOutcome::done;
    return overwriteAt(file, bytes, count);
}

bool writeOneByte(FileHandle file, int32_t value, uint32_t flags) {
    const unsigned char byte = static_cast<unsigned char>(value & 0xFF);
    if (!(flags & writeInsert) && (flags & writeAtEnd)) seekFrom(file, 0, "e");
    return writeBlock(file, &byte, 1, (flags & writeInsert) ? writeInsert : writePlain);
}

void clearFile(FileHandle file) {
    // Everything goes, wherever the pointer stood.
    forgetReadAhead(file);
    seekFrom(file, 0, "s");
    platform::truncateAtPointer(file);
}

void endFile(FileHandle file) {
    // A pointer that cannot be placed cuts nothing.
    if (!settle(file)) return;
    platform::truncateAtPointer(file);
}

}  // namespace tarvex
