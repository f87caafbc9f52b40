// The method table text, registered under "msgTable" and parsed by the host.
#pragma once

#include <cstdint>

namespace tarvex {

// NUL-terminated; methodTableLength excludes the NUL.
extern const char methodTableText[];
extern const uint32_t methodTableLength;

}  // namespace tarvex
