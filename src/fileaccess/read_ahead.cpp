// The read-ahead windows of open files. A buffer's memory is taken from
// the host once and kept until the file is closed or the instance whose
// memory service gave it goes away; dropping a buffer only forgets its bytes.
// The first read after a drop asks for what it needs and no more, so reads
// that alternate with writes cost what they cost unbuffered; each further
// read asks for twice as much, up to the capacity.
#include "fileaccess/read_ahead.h"

#include <cstring>

#include "host/xtra_state.h"

namespace tarvex {

namespace {

// 64 KiB, measured over 16 MiB files: lines run as fast from 16 KiB on;
// searches lose a third at 16 KiB and gain a few percent at 256 KiB.
constexpr uint32_t usualCapacity = 65536;
// The least capacity a test may set.
constexpr uint32_t leastCapacity = 4;
// The least a read that follows a read asks for.
constexpr uint32_t leastFill = 512;

uint32_t capacityFromNow = 0;

bool takeUp(ReadAhead& ahead) {
    if (!ahead.bytes) {
        MemoryService* memory = xtraState.services.memory;
        if (!memory) return false;
        const uint32_t capacity = capacityFromNow ? capacityFromNow : usualCapacity;
        ahead.bytes = static_cast<unsigned char*>(memory->ops->allocateMemory(memory, capacity));
        if (!ahead.bytes) return false;
        ahead.owner = memory;
        ahead.capacity = capacity;
    }
    ahead.held = true;
    ahead.cursor = ahead.length = 0;
    ahead.nextFill = 0;
    ahead.atEnd = false;
    return true;
}

void giveBack(ReadAhead& ahead) {
    if (ahead.bytes && ahead.owner) ahead.owner->ops->freeMemory(ahead.owner, ahead.bytes);
    ahead = ReadAhead{};
}

}  // namespace

ReadAhead* readAhead(FileHandle file) {
    ReadAhead* ahead = readAheadOf(file);
    if (!ahead) return nullptr;
    if (ahead->held) return ahead;
    return takeUp(*ahead) ? ahead : nullptr;
}

ReadAhead* heldReadAhead(FileHandle file) {
    ReadAhead* ahead = readAheadOf(file);
    return ahead && ahead->held ? ahead : nullptr;
}

bool settle(FileHandle file, ReadAhead& ahead) {
    if (!ahead.held) return true;
    const uint32_t unread = ahead.length - ahead.cursor;
    if (unread && !moveBy(file, -static_cast<int64_t>(unread))) return false;
    ahead.held = false;
    return true;
}

bool settle(FileHandle file) {
    ReadAhead* ahead = readAheadOf(file);
    return !ahead || settle(file, *ahead);
}

void forgetReadAhead(FileHandle file) {
    if (ReadAhead* ahead = readAheadOf(file)) ahead->held = false;
}

void settleAll() {
    for (uint32_t i = 0; i < scriptFileCount(); ++i) {
        ReadAhead* ahead = nullptr;
        const FileHandle file = scriptFileAt(i, ahead);
        settle(file, *ahead);
    }
}

void releaseReadAhead(FileHandle file, ReadAhead& ahead) {
    settle(file, ahead);
    giveBack(ahead);
}

void releaseReadAheads(MemoryService* owner) {
    for (uint32_t i = 0; i < scriptFileCount(); ++i) {
        ReadAhead* ahead = nullptr;
        const FileHandle file = scriptFileAt(i, ahead);
        if (ahead->bytes && ahead->owner == owner) releaseReadAhead(file, *ahead);
    }
}

bool fillAhead(ReadAhead& ahead, FileHandle file, uint32_t need) {
    const uint32_t room = ahead.capacity - ahead.length;
    uint32_t ask = need > ahead.nextFill ? need : ahead.nextFill;
    if (ask > room) ask = room;
    uint32_t got = 0;
    const bool ok = readSystem(file, ahead.bytes + ahead.length, ask, got);
    // Bytes that came before a failure moved the system's pointer all the same.
    ahead.length += got;
    if (ok && got < ask) ahead.atEnd = true;
    const uint32_t next = ask < ahead.capacity / 2 ? 2 * ask : ahead.capacity;
    ahead.nextFill = next > leastFill ? next : leastFill;
    return ok;
}

void dropFront(ReadAhead& ahead, uint32_t from) {
    if (from == 0) return;
    if (from < ahead.length) std::memmove(ahead.bytes, ahead.bytes + from, ahead.length - from);
    ahead.length -= from;
    ahead.cursor = ahead.cursor > from ? ahead.cursor - from : 0;
}

bool placeAt(ReadAhead& ahead, FileHandle file, int64_t index) {
    if (index >= 0 && index <= ahead.length) {
        ahead.cursor = static_cast<uint32_t>(index);
        return true;
    }
    const int64_t distance = index - ahead.length;
    if (!moveBy(file, distance) && !moveBy(file, distance)) return false;
    ahead.held = false;
    return true;
}

bool readThrough(ReadAhead& ahead, FileHandle file, void* to, uint32_t count, uint32_t& got) {
    unsigned char* out = static_cast<unsigned char*>(to);
    got = 0;
    for (;;) {
        const uint32_t held = ahead.length - ahead.cursor;
        const uint32_t rest = count - got;
        const uint32_t take = held < rest ? held : rest;
        if (take) std::memcpy(out + got, ahead.bytes + ahead.cursor, take);
        ahead.cursor += take;
        got += take;
        if (got == count || ahead.atEnd) return true;
        // Everything held is consumed: start again at the front.
        dropFront(ahead, ahead.length);
        const uint32_t wanted = count - got;
        if (wanted >= ahead.capacity / 2) {
            // A large read goes straight to its destination.
            uint32_t direct = 0;
            const bool ok = readSystem(file, out + got, wanted, direct);
            got += direct;
            if (ok && direct < wanted) ahead.atEnd = true;
            return ok;
        }
        if (!fillAhead(ahead, file, wanted)) {
            const uint32_t came = ahead.length < wanted ? ahead.length : wanted;
            std::memcpy(out + got, ahead.bytes, came);
            ahead.cursor = came;
            got += came;
            return got == count;
        }
    }
}

bool aheadPosition(ReadAhead& ahead, FileHandle file, uint64_t& position) {
    uint64_t system = 0;
    if (!systemPosition(file, system)) return false;
    position = system - (ahead.length - ahead.cursor);
    return true;
}

bool Window::settleOnStack() {
    // A move the system refuses is tried once more.
    return settle(file_, *ahead_) || settle(file_, *ahead_);
}

void setReadAheadCapacity(uint32_t capacity) {
    // A line reader needs room for a line end and the byte behind it.
    capacityFromNow = capacity && capacity < leastCapacity ? leastCapacity : capacity;
}

}  // namespace tarvex
