// Byte lists at the pointer of an open file: reading into a host list,
// writing over what stands at the pointer, and inserting.
#pragma once

#include <cstdint>

#include "fileaccess/open_file.h"
#include "host/host_api.h"
#include "host/result_codes.h"

namespace tarvex {

// Appends up to `count` bytes from the pointer to `list`, one integer 0 to 255
// each; a negative count reads to the end of the file. Gives and stores 0 when
// the bytes came or the end of the file stopped the reading, 2 when a read
// failed (the list keeps what came before) or `count` is 0. A count of 0 leaves
// the file alone. The pointer ends right behind the bytes appended.
ResultCode readByteList(FileHandle file, int32_t count, ScriptValue& list);
// Writes the list's bytes over what stands at the pointer. Gives 1 when they
// were written, else 0 with the file and the pointer as they were; without
// memory for the block, 0 and nothing written. Stores nothing. A `list` that
// is no list at all writes nothing and gives 0.
int32_t writeByteList(FileHandle file, const ScriptValue& list);
// Inserts the list's bytes at the pointer; the pointer then stands at the end
// of the file. Gives 1 when written, 0 when not, 6 when there is no memory for
// the block (the file is untouched). Stores only what the insertion stores.
// A `list` that is no list at all writes nothing and gives 0.
int32_t insertByteList(FileHandle file, const ScriptValue& list);

}  // namespace tarvex
