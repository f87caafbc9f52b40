// Large blocks from the system: mmap and mremap on Linux;
// reserved address space that grows in place on Win32; the C library
// elsewhere.
#include "memory/system_blocks.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#elif defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace tarvex::standalone {

namespace {

// The address space held for such blocks now (on Win32 whole reservations,
// room to grow included).
size_t reserved = 0;

#if defined(_WIN32)
// Address space is reserved in the system's 64 KiB steps, so the range just
// past a reservation is where the next one could start.
constexpr size_t reserveStep = size_t{64} << 10;

// `bytes` rounded up to whole steps; the caller keeps it below SIZE_MAX - reserveStep.
size_t wholeSteps(size_t bytes) { return (bytes + reserveStep - 1) & ~(reserveStep - 1); }

char* pastEnd(const void* block, size_t bytes) { return static_cast<char*>(const_cast<void*>(block)) + bytes; }

// The end of the reservation that holds `address`.
char* reservationEnd(const void* address) {
    MEMORY_BASIC_INFORMATION info;
    if (!VirtualQuery(address, &info, sizeof info)) return nullptr;
    void* const base = info.AllocationBase;
    char* end = pastEnd(info.BaseAddress, info.RegionSize);
    while (VirtualQuery(end, &info, sizeof info) && info.State != MEM_FREE && info.AllocationBase == base)
        end = pastEnd(info.BaseAddress, info.RegionSize);
    return end;
}

// Reserves `room` bytes of address space (at least `bytes`; exactly `bytes`
// when the larger range is not to be had) and commits the first `bytes`.
void* reserveAndCommit(size_t bytes, size_t room) {
    if (bytes > SIZE_MAX - reserveStep) return nullptr;
    void* block = nullptr;
    size_t steps = 0;
    if (room > bytes && room <= SIZE_MAX - reserveStep) {
        steps = wholeSteps(room);
        block = VirtualAlloc(nullptr, steps, MEM_RESERVE, PAGE_READWRITE);
    }
    if (!block) {
        steps = wholeSteps(bytes);
        block = VirtualAlloc(nullptr, steps, MEM_RESERVE, PAGE_READWRITE);
    }
    if (!block) return nullptr;
    if (!VirtualAlloc(block, bytes, MEM_COMMIT, PAGE_READWRITE)) {
        VirtualFree(block, 0, MEM_RELEASE);
        return nullptr;
    }
    reserved += steps;
    return block;
}
#endif

}  // namespace

void* systemAllocate(size_t bytes, size_t room) {
#if defined(__linux__)
    (void)room;
    // No huge-page advice: where the system compacts memory to honour it, the
    // first faults of a fresh process wait for that, and a process that
    // reads one large file loses more there than the fewer faults gain.
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    reserved += bytes;
    return block;
#elif defined(_WIN32)
    return reserveAndCommit(bytes, room);
#else
    (void)room;
    void* block = std::calloc(bytes, 1);
    if (block) reserved += bytes;
    return block;
#endif
}

// On Win32 a block grown in place spans reservations of its own, one after another;
// each one that starts inside the block goes.
void systemFree(void* block, size_t bytes) {
#if defined(__linux__)
    munmap(block, bytes);
    reserved -= bytes;
#elif defined(_WIN32)
    char* next = static_cast<char*>(block);
    char* const last = pastEnd(block, bytes);
    while (next < last) {
        MEMORY_BASIC_INFORMATION info;
        if (!VirtualQuery(next, &info, sizeof info)) return;
        char* const end = reservationEnd(next);
        if (VirtualFree(info.AllocationBase, 0, MEM_RELEASE) && end)
            reserved -= static_cast<size_t>(end - static_cast<char*>(info.AllocationBase));
        if (!end) return;
        next = end;
    }
#else
    std::free(block);
    reserved -= bytes;
#endif
}

// A growing block is copied as seldom as the system
// allows: Linux moves its pages; Win32 commits more of the block's
// reservation, or reserves the range just past it, and only then moves it.
void* systemResize(void* block, size_t oldBytes, size_t bytes) {
#if defined(__linux__)
    void* moved = mremap(block, oldBytes, bytes, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) return nullptr;
    reserved += bytes - oldBytes;
    return moved;
#elif defined(_WIN32)
    if (bytes <= oldBytes) return block;
    char* const start = static_cast<char*>(block);
    char* const end = reservationEnd(start + oldBytes - 1);
    if (end && static_cast<size_t>(end - start) >= oldBytes) {
        const size_t held = static_cast<size_t>(end - start);
        char* extension = nullptr;
        size_t extensionSteps = 0;
        if (held < bytes) {
            // As much again as is missing, so that the next growth finds room too.
            const size_t missing = bytes - held;
            for (const size_t ask : {missing <= SIZE_MAX / 2 - reserveStep ? missing * 2 : 0, missing}) {
                if (extension || ask == 0 || ask > SIZE_MAX - reserveStep) continue;
                extension = static_cast<char*>(VirtualAlloc(end, wholeSteps(ask), MEM_RESERVE, PAGE_READWRITE));
                if (extension && extension != end) {
                    VirtualFree(extension, 0, MEM_RELEASE);
                    extension = nullptr;
                }
                if (extension) extensionSteps = wholeSteps(ask);
            }
        }
        if (held >= bytes || extension) {
            // A commit stays inside one reservation.
            const size_t inFirst = std::min(bytes, held) - oldBytes;
            bool committed = inFirst == 0 || VirtualAlloc(start + oldBytes, inFirst, MEM_COMMIT, PAGE_READWRITE);
            if (committed && extension)
                committed = VirtualAlloc(extension, bytes - held, MEM_COMMIT, PAGE_READWRITE) != nullptr;
            if (committed) {
                reserved += extensionSteps;
                return block;
            }
            if (extension) VirtualFree(extension, 0, MEM_RELEASE);
        }
    }
    void* moved = reserveAndCommit(bytes, bytes <= SIZE_MAX / 2 ? bytes * 2 : bytes);
    if (!moved) return nullptr;
    std::memcpy(moved, block, oldBytes);
    systemFree(block, oldBytes);
    return moved;
#else
    void* moved = std::realloc(block, bytes);
    if (moved) reserved += bytes - oldBytes;
    return moved;
#endif
}

void* resizeBlock(void* block, size_t oldBytes, size_t bytes) {
    if (bytes < systemBytes) return std::realloc(block, bytes);
    if (oldBytes >= systemBytes) return systemResize(block, oldBytes, bytes);
    // Room to double in place, as lists grow by doubling.
    void* moved = systemAllocate(bytes, bytes <= SIZE_MAX / 2 ? bytes * 2 : bytes);
    if (!moved) return nullptr;
    if (oldBytes) std::memcpy(moved, block, oldBytes);
    std::free(block);
    return moved;
}

size_t systemReservedBytes() { return reserved; }

void freeBlock(void* block, size_t bytes) {
    if (bytes >= systemBytes)
        systemFree(block, bytes);
    else
        std::free(block);
}

}  // namespace tarvex::standalone
