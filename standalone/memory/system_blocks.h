// Large blocks straight from the system: mapped pages on Linux, or reserved
// address space on Win32 that a block grows into in place; and the blocks of
// a growing array, which come from the C library while small and from the
// system once large.
#pragma once

#include <cstddef>

namespace tarvex::standalone {

// Blocks of this size and more come straight from the system, which can
// grow them in place and gives their pages back when they go.
constexpr size_t systemBytes = size_t{4} << 20;

// A zero-filled block from the system, or null. On Win32 a block that is to
// grow (`room` beyond `bytes`) reserves that much address space, so that it
// can grow in place.
void* systemAllocate(size_t bytes, size_t room = 0);

// Gives back a block of `bytes` from systemAllocate or systemResize.
void systemFree(void* block, size_t bytes);

// The block grown to `bytes`, its content kept; null (the old block intact)
// when there is no room.
void* systemResize(void* block, size_t oldBytes, size_t bytes);

// A growing array's block of `oldBytes` (null when 0) grown to `bytes`, its
// content kept: from the C library below systemBytes, from the system at and
// above, with room to double in place once it moves there. Null, the old
// block intact, when there is no room.
void* resizeBlock(void* block, size_t oldBytes, size_t bytes);

// Gives back a block of `bytes` from resizeBlock (nothing for null).
void freeBlock(void* block, size_t bytes);

// The address space the blocks from the system hold now, in this process (on
// Win32 whole reservations, room to grow included).
size_t systemReservedBytes();

}  // namespace tarvex::standalone
