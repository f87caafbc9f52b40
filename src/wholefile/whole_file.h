// The whole-file reader and writer: a whole file read into one block of host
// memory, and a block written as a file's new content, appended to it or
// inserted at its start, each within one call.
#pragma once

#include <cstdint>

#include "fileaccess/open_file.h"
#include "host/result_codes.h"

namespace tarvex {

enum WholeFileMode : uint32_t {
    wholeWrite = 1,   // the file is replaced
    wholeAppend = 2,  // the data goes behind the content
    wholeInsert = 4,  // the data goes before the content
};

// The room of the block a whole file is read into, behind its bytes.
enum class WholeFileRoom {
    plain,     // four zero bytes
    decipher,  // enough to decipher the bytes in place: textRoomBytes(size)
};

// Reads the file at a full path into a new block of host memory of size + 4
// bytes, or more for `room`, so that at least four zero bytes follow the
// content. Gives the block (the caller frees it) and the number of bytes
// read, or null. Stores 0, or 1 when there is no such regular file, 3 when
// it cannot be opened, 2 when its size cannot be had or reading fails, 6
// when it cannot be held in memory.
char* readWholeFile(const char* path, uint32_t& size, WholeFileRoom room = WholeFileRoom::plain);

// Writes `length` bytes to the file at a full path by the mode, creating the
// file and the missing folders on its path. Stores and gives 0, 3 when the
// file cannot be opened or created, 4 when writing fails, 5 when a folder
// cannot be created; an insert also gives 2 when the old content cannot be
// read, and 6 when the file would outgrow 32-bit sizes. A failure leaves an
// existing file as it was and a new one empty: a replaced file is written
// beside and put in its place, appends and inserts reserve the final size
// first and put back what they moved. Gives 0 only once the new content is
// on the disk.
ResultCode writeWholeFile(const char* path, const void* bytes, uint32_t length, WholeFileMode mode);

// Makes what was written in place to the file at a full path survive a power
// loss: the file flushed, and its folder when the call made the file (`made`).
// False when the system could not confirm it.
bool flushWrittenInPlace(FileHandle file, const char* path, bool made);

}  // namespace tarvex
