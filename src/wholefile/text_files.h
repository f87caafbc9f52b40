// Whole text files, plain or enciphered under a script's key.
#pragma once

#include <cstdint>

#include "host/result_codes.h"
#include "wholefile/whole_file.h"

namespace tarvex {

// Writes `length` bytes of `text` as the whole file named `name`. With a key
// (null or empty: none) the text is zero-filled to a multiple of 8 bytes and
// enciphered first. Stores and gives the code of writeWholeFile, or 6 when
// there is no memory for the enciphered copy (nothing is written then).
ResultCode writeTextFile(const char* name, const char* text, uint32_t length, const char* key);

// Appends the text to the file named `name`, or puts it before the file's
// content, plain; creates a missing file. Stores and gives the writer's code.
ResultCode addToTextFile(const char* name, const char* text, uint32_t length, WholeFileMode mode);

// The whole file named `name` as a zero-terminated block of host memory (the
// caller frees it), deciphered under the key when there is one; null when
// nothing could be read. Stores the reader's code, or 6 when there is no
// memory for the deciphered text.
char* readTextFile(const char* name, const char* key);

}  // namespace tarvex
