// Whole binary files carried as host lists of byte values.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "host/result_codes.h"

namespace tarvex {

// Appends every byte of the file named `name` to `list` as an integer 0 to
// 255. The file is opened shared, so it may be open for reading elsewhere,
// but not held exclusively. Stores and gives 0, or 2 when it cannot be opened
// or a read fails (the list then keeps the bytes read so far).
ResultCode readBinaryFile(const char* name, ScriptValue& list);

// The file's new content, appended content or content put before the old:
// one byte for each element of `list`, the low 8 bits of its integer value.
// Store and give the code of the whole-file writer. Without memory for the
// bytes, writing and appending go byte by byte straight from the list (6 when
// the file cannot be opened for that, 4 when any byte failed); inserting gives 6.
// A `list` that is no list at all touches no file and gives 4.
ResultCode writeBinaryFile(const char* name, const ScriptValue& list);
ResultCode appendBinaryFile(const char* name, const ScriptValue& list);
ResultCode insertBinaryFile(const char* name, const ScriptValue& list);

}  // namespace tarvex
