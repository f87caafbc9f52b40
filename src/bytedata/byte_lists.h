// Host byte lists to and from bytes, shared by the byte-list methods on open
// files and the whole binary files.
#pragma once

#include <cstdint>

#include "host/host_api.h"

namespace tarvex {

// A block of count + 4 bytes of host memory holding the low 8 bits of each
// element's integer value, byte `count` zero; null when no memory could be
// had. The caller frees the block with freeMemory.
char* bytesFromList(const ScriptValue& list, uint32_t& count);
// The integer value of the list element at `position` (from 1); 0 for an
// element that is no number, or for no element at all.
int32_t integerAt(const ScriptValue& list, int32_t position);
// Appends the byte, as an integer 0 to 255, to `list`; false when the host
// could not make the value or the list could not take it.
bool appendByteToList(ScriptValue& list, uint8_t byte);
// Appends `count` bytes in order and returns how many the list took: all of
// them, or those before the first the host refused.
uint32_t appendBytesToList(ScriptValue& list, const uint8_t* bytes, uint32_t count);

}  // namespace tarvex
