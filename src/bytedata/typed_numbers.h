// Typed numbers at the pointer of an open file: 1-, 2- and 4-byte integers
// laid out by the process-wide byte order.
#pragma once

#include <cstdint>

#include "bytedata/number_layout.h"
#include "fileaccess/open_file.h"
#include "host/result_codes.h"

namespace tarvex {

// Reads a number of `width` bytes (1, 2 or 4) at the pointer by the current
// byte order. Stores 0, or 2 when fewer than `width` bytes came; the number is
// then 0 and the bytes that did come stay consumed.
uint32_t readNumber(FileHandle file, uint32_t width);
// Writes (writePlain) or inserts (writeInsert) the low 8 x `width` bits of
// `value` at the pointer by the current byte order. Gives 0, or 4 when the
// write failed, and stores it.
ResultCode writeNumber(FileHandle file, int32_t value, uint32_t width, uint32_t flag);

}  // namespace tarvex
