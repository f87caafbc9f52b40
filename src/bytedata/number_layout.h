// The byte order of 2- and 4-byte numbers, and how numbers turn into bytes
// and back: the pieces of the typed-number methods that need no file.
#pragma once

#include <cstdint>

#include "host/result_codes.h"

namespace tarvex {

// Sets xtraState.byteOrder from a script's text: high byte first when its
// first character is 'm' or its second is 'M', low byte first for any other
// text. Both tests are exact in case; null counts as the empty text.
void parseByteOrder(const char* order);

// Lays out the low 8 x `width` bits of `value` (width 1, 2 or 4) in `order`.
void layOutNumber(uint32_t value, uint32_t width, ByteOrder order, uint8_t* bytes);
// Puts `width` bytes laid out in `order` together into an unsigned number.
uint32_t joinNumber(const uint8_t* bytes, uint32_t width, ByteOrder order);

// How a read number reaches the script.
enum class NumberSign { signedNumber, unsignedNumber };
// The low `width` bytes of `number` as a signed integer, sign-extended, or as
// an unsigned one, zero-extended (4 unsigned bytes wrap; scripts get those as
// a float).
int32_t presentNumber(uint32_t number, uint32_t width, NumberSign sign);
// The 32 bits a float stands for in the unsigned 4-byte writes: truncated
// toward zero to a signed 64-bit integer, of which the low 32 bits count. A
// float outside that range, or no number at all, gives 0.
int32_t numberFromFloat(double value);

}  // namespace tarvex
