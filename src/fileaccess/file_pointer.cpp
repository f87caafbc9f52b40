// The pointer, tail and insertion primitives. Every call goes straight to the
// system; nothing is buffered between calls.
#include "fileaccess/file_pointer.h"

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
// count + 1 bytes. Stores 0 after a read, 2 after a failed one.
char* readNewBlock(FileHandle file, uint32_t count, uint32_t& bytesRead) {
    bytesRead = 0;
    if (count == noPosition) return nullptr;  // no room for the terminator
    host::HostBlock block(count + 1);
    if (!block) return nullptr;
    if (!readBytes(file, block.get(), count, bytesRead)) {
        bytesRead = 0;
        storeResult(resultReadFailed);
        return nullptr;
    }
    storeResult(resultOk);
    return block.release();
}

// True when the system's own 64-bit size and pointer put bytes behind the
// pointer.
bool tailOutOfReach(FileHandle file) {
    uint64_t size = 0;
    uint64_t position = 0;
    return platform::fileSize(file, size).ok && platform::seekFile(file, 0, platform::Origin::current, position).ok &&
           size > position;
}

// Inserts at the pointer: holds the tail in memory, reserves the final size,
// then writes the new bytes and the tail behind them. The tail is never
// overwritten unless it is held, and a write that fails for want of space
// fails while the old content is still whole.
bool insertBlock(FileHandle file, const void* bytes, uint32_t count) {
    const uint32_t position = currentPosition(file);
    const uint32_t remaining = remainingLength(file);
    if (remaining == 0) {
        // In a file of 4 GiB or more, bytes may follow the pointer although
        // the 32-bit positions cannot reach them: such a tail cannot be held.
        if (tailOutOfReach(file)) {
            storeResult(resultReadFailed);
            return false;
        }
        return platform::writeFile(file, bytes, count).ok;
    }

    uint32_t tailLength = 0;
    host::HostBlock tail(readNewBlock(file, remaining, tailLength), true);
    seekToPosition(file, position);
    if (!tail) {
        // No memory for the tail: report it as a tail that could not be read.
        storeResult(resultReadFailed);
        return false;
    }
    const uint64_t oldSize = uint64_t{position} + remaining;
    if (!platform::reserveSize(file, oldSize + count).ok) {
        platform::setFileLength(file, oldSize);
        return false;
    }
    if (!platform::writeFile(file, bytes, count).ok) return false;
    return platform::writeFile(file, tail.get(), tailLength).ok;
}

}  // namespace

bool seekFrom(FileHandle file, int32_t distance, const char* originWord) {
    uint64_t position = 0;
    return platform::seekFile(file, distance, originOf(originWord), position).ok;
}

bool seekToPosition(FileHandle file, uint64_t position) {
    uint64_t at = 0;
    return platform::seekFile(file, static_cast<int64_t>(position), platform::Origin::start, at).ok;
}

bool seekBy(FileHandle file, int64_t distance) {
    uint64_t position = 0;
    return platform::seekFile(file, distance, platform::Origin::current, position).ok;
}

uint32_t currentPosition(FileHandle file) {
    uint64_t position = 0;
    if (!platform::seekFile(file, 0, platform::Origin::current, position).ok || position >= noPosition)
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
    if (!platform::fileSize(file, bytes).ok || bytes >= noPosition) return false;
    size = static_cast<uint32_t>(bytes);
    return true;
}

bool readBytes(FileHandle file, void* buffer, uint32_t count, uint32_t& bytesRead) {
    return platform::readFile(file, buffer, count, bytesRead).ok;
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
    return readNewBlock(file, wanted, bytesRead);
}

bool writeBlock(FileHandle file, const void* bytes, uint32_t count, uint32_t flags) {
    if (flags & writeInsert) return insertBlock(file, bytes, count);
    return platform::writeFile(file, bytes, count).ok;
}

bool writeOneByte(FileHandle file, int32_t value, uint32_t flags) {
    const unsigned char byte = static_cast<unsigned char>(value & 0xFF);
    if (!(flags & writeInsert) && (flags & writeAtEnd)) seekFrom(file, 0, "e");
    return writeBlock(file, &byte, 1, (flags & writeInsert) ? writeInsert : writePlain);
}

void clearFile(FileHandle file) {
    seekFrom(file, 0, "s");
    platform::truncateAtPointer(file);
}

void endFile(FileHandle file) { platform::truncateAtPointer(file); }

}  // namespace tarvex
