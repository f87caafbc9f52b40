// The counted system calls on an open file, and the facts they keep for the
// files a script holds. A fact is only ever taken from the system or from a
// call that went through; a failed call forgets what it may have changed, so
// the next one asks again.
#include "fileaccess/file_calls.h"

#include <cstdint>

#include "platform/platform.h"

namespace tarvex {

uint64_t readSideSystemCalls = 0;
uint64_t writeSideSystemCalls = 0;

namespace {

constexpr uint64_t largestMove = uint64_t{INT64_MAX};

void forget(FileFacts* facts) {
    if (facts) facts->positionKnown = facts->sizeKnown = false;
}

// The pointer moved by the system: it told where it stands now.
bool moved(FileFacts* facts, bool ok, uint64_t at) {
    if (ok && facts) {
        facts->position = at;
        facts->positionKnown = true;
    }
    return ok;
}

// A fact of the file when it is known, else what `ask` gets from the system,
// kept for next time.
template <typename Ask>
bool knownOrAsked(FileHandle file, uint64_t FileFacts::*fact, bool FileFacts::*known, uint64_t& value, Ask ask) {
    FileFacts* facts = factsOf(file);
    if (facts && facts->*known) {
        value = facts->*fact;
        return true;
    }
    ++readSideSystemCalls;
    if (!ask(value)) return false;
    if (facts) {
        facts->*fact = value;
        facts->*known = true;
    }
    return true;
}

}  // namespace

bool moveTo(FileHandle file, uint64_t position) {
    FileFacts* facts = factsOf(file);
    if (facts && facts->positionKnown && facts->position == position) return true;
    if (position > largestMove) return false;
    uint64_t at = 0;
    ++readSideSystemCalls;
    const bool ok = platform::seekHandle(file, static_cast<int64_t>(position), platform::Origin::start, at).ok;
    return moved(facts, ok, at);
}

bool moveBy(FileHandle file, int64_t distance) {
    FileFacts* facts = factsOf(file);
    if (facts && facts->positionKnown) {
        // The system would refuse a target before the start just so.
        if (distance < 0 && static_cast<uint64_t>(-(distance + 1)) >= facts->position) return false;
        return moveTo(file, facts->position + static_cast<uint64_t>(distance));
    }
    uint64_t at = 0;
    ++readSideSystemCalls;
    const bool ok = platform::seekHandle(file, distance, platform::Origin::current, at).ok;
    return moved(facts, ok, at);
}

bool systemPosition(FileHandle file, uint64_t& position) {
    return knownOrAsked(file, &FileFacts::position, &FileFacts::positionKnown, position, [file](uint64_t& at) {
        return platform::seekHandle(file, 0, platform::Origin::current, at).ok;
    });
}

bool systemSize(FileHandle file, uint64_t& size) {
    return knownOrAsked(file, &FileFacts::size, &FileFacts::sizeKnown, size,
                        [file](uint64_t& bytes) { return platform::handleSize(file, bytes).ok; });
}

bool readSystem(FileHandle file, void* buffer, uint32_t count, uint32_t& got) {
    FileFacts* facts = factsOf(file);
    ++readSideSystemCalls;
    const bool ok = platform::readHandle(file, buffer, count, got).ok;
    if (facts) {
        if (ok)
            facts->position += got;
        else
            facts->positionKnown = false;
    }
    return ok;
}

bool writeSystem(FileHandle file, const void* bytes, uint32_t count) {
    FileFacts* facts = factsOf(file);
    ++writeSideSystemCalls;
    if (!platform::writeHandle(file, bytes, count).ok) {
        forget(facts);
        return false;
    }
    if (facts) {
        facts->position += count;
        if (!facts->positionKnown) facts->sizeKnown = false;
        // Nothing written extends nothing, even past the end.
        if (count > 0 && facts->sizeKnown && facts->position > facts->size) facts->size = facts->position;
    }
    return true;
}

bool reserveSystem(FileHandle file, uint64_t from, uint64_t to, bool& impossible) {
    FileFacts* facts = factsOf(file);
    ++writeSideSystemCalls;
    const platform::PlatformResult result = platform::reserveSpace(file, from, to);
    impossible = !result.ok && result.osError == platform::cannotReserve;
    if (facts) {
        if (result.ok && to > facts->reserved) facts->reserved = to;
        if (impossible) facts->cannotReserve = true;
    }
    return result.ok;
}

bool extendSystem(FileHandle file, uint64_t size) {
    FileFacts* facts = factsOf(file);
    ++writeSideSystemCalls;
    const bool ok = platform::reserveSize(file, size).ok;
    if (facts) {
        // A length known to be shorter is now `size`.
        const bool grew = ok && facts->sizeKnown && facts->size <= size;
        facts->size = size;
        facts->sizeKnown = grew;
        facts->reserved = 0;
    }
    return ok;
}

bool resizeSystem(FileHandle file, uint64_t size) {
    FileFacts* facts = factsOf(file);
    ++writeSideSystemCalls;
    const bool ok = platform::setHandleSize(file, size).ok;
    if (facts) {
        facts->size = size;
        facts->sizeKnown = ok;
        facts->reserved = 0;
    }
    return ok;
}

bool cutSystem(FileHandle file) {
    FileFacts* facts = factsOf(file);
    ++writeSideSystemCalls;
    const bool ok = platform::truncateAtPointer(file).ok;
    if (facts) {
        facts->size = facts->position;
        facts->sizeKnown = ok && facts->positionKnown;
        facts->reserved = 0;
    }
    return ok;
}

void releaseReserved(FileHandle file) {
    FileFacts* facts = factsOf(file);
    uint64_t size = 0;
    if (facts && facts->reserved > 0 && systemSize(file, size) && facts->reserved > size) resizeSystem(file, size);
}

}  // namespace tarvex
