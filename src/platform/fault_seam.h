// The fault seam's side that the two backends call: each counted operation
// asks first whether it is to fail, and writes and reservations ask how much
// space is left. Only the backends include this.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace tarvex::platform::seam {

// Counts `operation` when the plan counts it; true with `error` set when
// this one is to fail. The backend then fails it before the system is asked.
bool fails(Operation operation, FaultError& error);
// Whether a space budget is set.
bool limitsSpace();
// Takes up to `growth` bytes of the space budget and gives how many it took:
// fewer than asked means the disk is full after those.
uint64_t takeSpace(uint64_t growth);
// Takes `growth` bytes of the space budget when all of them are left, else
// none; true when taken.
bool takeAllSpace(uint64_t growth);
// Where the storage reserved past a file's length ends under the budget (0:
// none); a cut or a close of the file forgets it.
uint64_t reservedEnd(FileHandle file);
void noteReserved(FileHandle file, uint64_t end);
void forgetReserved(FileHandle file);
// Whether the system is to make unnamed files where it can (it does unless
// the plan says otherwise).
bool makesUnnamedFiles();
// Whether flushes are to answer without reaching the disk.
bool skipsFlushes();

}  // namespace tarvex::platform::seam
