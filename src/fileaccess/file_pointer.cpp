// The pointer, tail and insertion primitives. Reads at the script's pointer
// go through the file's read-ahead buffer; every other operation settles the
// file first and then goes to the system through the counted calls, which
// know where a held file's pointer stands and how long it is. A write that
// fails changes nothing: the space is reserved before the first byte goes
// out, and an insert that fails part of the way puts back what it moved.
#include "fileaccess/file_pointer.h"

#include <cstring>

#include "fileaccess/file_calls.h"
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

// A held file reserves at least this much past the end of a write that
// passes its length, or an eighth of the length when that is more, so that a
// run of appends reserves rarely.
constexpr uint64_t reserveStep = uint64_t{1} << 20;

// Makes sure the bytes of a write up to `end` into a file of `size` bytes,
// whose pointer stands at `position`, can go out before any of them does:
// storage is reserved past the length, which stays as it is. False for a full
// disk or a size limit, with what was reserved given back.
bool reserveFor(FileHandle file, uint64_t position, uint64_t size, uint64_t end) {
    if (end <= size) return true;
    FileFacts* facts = factsOf(file);
    if (facts && facts->reserved >= end) return true;
    bool impossible = facts && facts->cannotReserve;
    if (!impossible) {
        const uint64_t from = facts && facts->reserved > size ? facts->reserved : size;
        const uint64_t step = size / 8 > reserveStep ? size / 8 : reserveStep;
        if (facts && reserveSystem(file, from, end + step, impossible)) return true;
        if (!impossible && reserveSystem(file, from, end, impossible)) return true;
        if (!impossible) {
            resizeSystem(file, size);
            return false;
        }
    }
    // Where nothing can be reserved past the length, an append needs nothing
    // reserved: a write that fails is undone by cutting the file back. A
    // write over the last bytes and on past them extends the file first.
    if (position >= size) return true;
    if (extendSystem(file, end)) return true;
    resizeSystem(file, size);
    return false;
}

// Copies `length` bytes from `from` to `to` in the file through `buffer`.
// False, with `readFailed` telling which side failed, when a read or a write
// did not go through.
bool copyBytes(FileHandle file, uint64_t from, uint64_t to, uint32_t length, char* buffer, bool& readFailed) {
    uint32_t got = 0;
    readFailed = true;
    if (!moveTo(file, from) || !readSystem(file, buffer, length, got) || got != length) return false;
    readFailed = false;
    return moveTo(file, to) && writeSystem(file, buffer, length);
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
    if (!systemPosition(file, position) || !systemSize(file, size)) return writeSystem(file, bytes, count);
    const uint64_t end = position + count;
    if (count > 0 && !reserveFor(file, position, size, end)) return false;
    if (writeSystem(file, bytes, count)) return true;
    if (end > size) resizeSystem(file, size);
    moveTo(file, position);
    return false;
}

InsertOutcome insertAt(FileHandle file, const void* bytes, uint32_t count) {
    uint64_t position = 0;
    uint64_t size = 0;
    if (!systemPosition(file, position) || !systemSize(file, size)) return InsertOutcome::writeFailed;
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
    if (!reserveFor(file, position, size, finalSize)) {
        moveTo(file, position);
        return InsertOutcome::writeFailed;
    }
    const uint32_t tail = static_cast<uint32_t>(size - position);
    MoveBuffer buffer(uint64_t{tail} + count);
    if (uint64_t{tail} + count <= buffer.size()) {
        // The new bytes and the tail behind them go out in one write, which
        // leaves the pointer at the end; should it fail, the tail held here
        // goes back in place.
        char* const joined = buffer.get();
        if (count) std::memcpy(joined, bytes, count);
        uint32_t got = 0;
        if (!moveTo(file, position) || !readSystem(file, joined + count, tail, got) || got != tail) {
            resizeSystem(file, size);
            moveTo(file, position);
            storeResult(resultReadFailed);
            return InsertOutcome::readFailed;
        }
        if (moveTo(file, position) && writeSystem(file, joined, count + tail)) return InsertOutcome::done;
        if (moveTo(file, position)) writeSystem(file, joined + count, tail);
        resizeSystem(file, size);
        moveTo(file, position);
        return InsertOutcome::writeFailed;
    }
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
        ok = moveTo(file, position) && writeSystem(file, bytes, count);
        newWritten = ok;
        // The pointer stands at the end of the file after an insert.
        ok = ok && moveTo(file, finalSize);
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
    resizeSystem(file, size);
    moveTo(file, position);
    if (readFailed) {
        storeResult(resultReadFailed);
        return InsertOutcome::readFailed;
    }
    return InsertOutcome::writeFailed;
}

bool seekFrom(FileHandle file, int32_t distance, const char* originWord) {
    if (!settle(file)) return false;
    uint64_t origin = 0;
    switch (originOf(originWord)) {
        case platform::Origin::current:
            return moveBy(file, distance);
        case platform::Origin::end:
            if (!systemSize(file, origin)) return false;
            break;
        case platform::Origin::start:
            break;
    }
    // A target before the start is refused.
    if (distance < 0 && uint64_t{static_cast<uint32_t>(-(distance + 1))} >= origin) return false;
    return moveTo(file, origin + static_cast<uint64_t>(int64_t{distance}));
}

bool seekToPosition(FileHandle file, uint64_t position) { return settle(file) && moveTo(file, position); }

bool seekBy(FileHandle file, int64_t distance) { return settle(file) && moveBy(file, distance); }

uint32_t currentPosition(FileHandle file) {
    uint64_t position = 0;
    ReadAhead* ahead = heldReadAhead(file);
    if (ahead ? !aheadPosition(*ahead, file, position) : !systemPosition(file, position)) return noPosition;
    return position >= noPosition ? noPosition : static_cast<uint32_t>(position);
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
    if (!systemSize(file, bytes) || bytes >= noPosition) return false;
    size = static_cast<uint32_t>(bytes);
    return true;
}

bool readBytes(FileHandle file, void* buffer, uint32_t count, uint32_t& bytesRead) {
    return readSystem(file, buffer, count, bytesRead);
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
    cutSystem(file);
}

void endFile(FileHandle file) {
    // A pointer that cannot be placed cuts nothing.
    if (!settle(file)) return;
    cutSystem(file);
}

}  // namespace tarvex
