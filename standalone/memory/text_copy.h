// Measuring and copying texts that end at a zero byte.
#pragma once

#include <cstddef>

namespace tarvex::standalone {

// The length of a NUL-terminated text.
size_t textLength(const char* text);

// Copies the bytes of a text up to its first zero byte or `bound`, whichever
// comes first, to `to`, and gives the number copied; no byte at or past
// `bound` is read.
size_t copyTextUpTo(char* to, const char* from, size_t bound);

}  // namespace tarvex::standalone
