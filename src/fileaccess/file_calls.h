// The system calls on an open file, each made in one place and counted: every
// read, pointer move, position and size query, write, reservation and cut of
// the file operations goes through here. For a file that tvGetFile handed
// out, which the library holds for exclusive use and alone changes, the calls
// also keep what they learn (where the system's pointer stands, the file's
// length, how far space is reserved past it), so that no operation asks the
// system what the library already knows.
#pragma once

#include <cstdint>

#include "fileaccess/open_file.h"

namespace tarvex {

// What the library knows of a file it holds. A fact holds while its flag is
// set; a call that fails forgets what it may have changed.
struct FileFacts {
    uint64_t position;  // the system's pointer
    uint64_t size;      // the file's length
    uint64_t reserved;  // storage reserved up to here, past the length; 0 for none
    bool positionKnown;
    bool sizeKnown;
    bool cannotReserve;  // the file system reserves nothing past the length
};

// The facts of a file just opened: its pointer stands at 0.
constexpr FileFacts factsOfOpenedFile = {0, 0, 0, true, false, false};

// The system calls made so far: reads, pointer moves and queries on the one
// side, writes, reservations and cuts on the other. The benchmarks report
// them per operation.
extern uint64_t readSideSystemCalls;
extern uint64_t writeSideSystemCalls;

// The two pointer moves: to a position from the start, and by a distance from
// where it stands. A target before the start is refused and the pointer stays.
bool moveTo(FileHandle file, uint64_t position);
bool moveBy(FileHandle file, int64_t distance);
// Where the system's pointer stands, and the file's length; false when the
// system cannot tell.
bool systemPosition(FileHandle file, uint64_t& position);
bool systemSize(FileHandle file, uint64_t& size);
// Reads up to `count` bytes at the system's pointer; `got` says how many came
// (before a failure too). Fewer than asked with true: the end of the file.
bool readSystem(FileHandle file, void* buffer, uint32_t count, uint32_t& got);
// Writes `count` bytes at the system's pointer; false unless all went.
bool writeSystem(FileHandle file, const void* bytes, uint32_t count);
// Reserves storage for the bytes from `from` up to `to` past the length,
// which stays as it is. False for a full disk or a size limit, and with
// `impossible` set where the file system cannot reserve past the length.
bool reserveSystem(FileHandle file, uint64_t from, uint64_t to, bool& impossible);
// Extends the file to `size` bytes of zeros at once, storage included.
bool extendSystem(FileHandle file, uint64_t size);
// Sets the length to `size`, or to the pointer; either gives back the
// storage reserved past it. The pointer stays.
bool resizeSystem(FileHandle file, uint64_t size);
bool cutSystem(FileHandle file);
// Gives back the storage reserved past the length of a held file (it is
// being closed).
void releaseReserved(FileHandle file);

}  // namespace tarvex
