// The names of new files beside the ones they replace, alike on every
// system: a stem, then random letters and digits. Only the backends include
// this.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/platform.h"

namespace tarvex::platform::beside {

constexpr char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
// How many names are tried when the ones drawn are taken.
constexpr uint32_t namingAttempts = 16;

// Whether `rest` is a random part as randomName makes it.
inline bool isRandomPart(const char* rest) {
    uint32_t i = 0;
    for (; rest[i]; ++i)
        if (i == besideRandomLength || !std::strchr(alphabet, rest[i])) return false;
    return i == besideRandomLength;
}

// `stem` followed by random characters, in `out`: from `bytes`, as many
// bytes of the system's random source, or where it gave none (null), from
// `seed` (the clock and the process) and a counter. A name that someone
// guesses is still never opened: it is created new or not at all.
inline bool randomName(const char* stem, const uint8_t* bytes, uint64_t seed, char (&out)[besidePathCapacity]) {
    const size_t length = std::strlen(stem);
    if (length + besideRandomLength >= sizeof out) return false;
    uint8_t mixed[besideRandomLength] = {};
    if (!bytes) {
        static uint64_t counter = 0;
        uint64_t x = seed ^ (++counter * 0x9E3779B97F4A7C15u);
        for (uint8_t& b : mixed) {
            x ^= x >> 31;
            x *= 0xBF58476D1CE4E5B9u;
            x ^= x >> 29;
            b = static_cast<uint8_t>(x >> 56);
        }
        bytes = mixed;
    }
    std::memcpy(out, stem, length);
    for (uint32_t i = 0; i < besideRandomLength; ++i) out[length + i] = alphabet[bytes[i] % 36];
    out[length + besideRandomLength] = 0;
    return true;
}

}  // namespace tarvex::platform::beside
