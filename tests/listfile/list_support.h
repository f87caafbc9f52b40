// Helpers for the list file tests: records built byte by byte at their
// offsets, and ways to write and read lists in memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "cipher/blowfish.h"
#include "host/host_api.h"
#include "listfile/list_reader.h"
#include "listfile/list_walk.h"
#include "listfile/list_writer.h"

namespace tarvex::testing {

// One 328-byte record, its fields put at their offsets least significant byte first.
struct Rec {
    std::string bytes = std::string(328, '\0');

    Rec& i32(uint32_t offset, int32_t value) {
        const auto u = static_cast<uint32_t>(value);
        for (uint32_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
        return *this;
    }
    Rec& f64(double value) {
        uint64_t u = 0;
        std::memcpy(&u, &value, 8);
        for (uint32_t i = 0; i < 8; ++i) bytes[24 + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
        return *this;
    }
    Rec& name(int32_t nameType, const std::string& text) {
        i32(36, nameType);
        std::memcpy(&bytes[48], text.data(), text.size());
        return *this;
    }
    Rec& payload(int32_t length) { return i32(32, length); }
    Rec& integer(int32_t value) { return i32(20, value); }
};

inline Rec header(int32_t typeCode, int32_t count) {
    Rec r;
    r.i32(0, 12348765).i32(4, 2).i32(8, 328).i32(12, typeCode).i32(16, count);
    return r;
}

inline Rec element(int32_t typeCode) {
    Rec r;
    r.i32(0, 12348765).i32(12, typeCode);
    return r;
}

// A record enciphered as a keyed file stores it: every block, but for a float
// record the fourth block (the double) stays in the clear.
inline std::string sealed(const Rec& r, const BlowfishContext& cipher) {
    std::string out = r.bytes;
    cipher.encryptBuffer(out.data(), out.data(), 328);
    if (r.bytes[12] == 6) std::memcpy(&out[24], &r.bytes[24], 8);
    return out;
}

// A text zero-filled to whole blocks and enciphered.
inline std::string sealedText(const std::string& text, const BlowfishContext& cipher) {
    std::string out = text;
    out.resize(roundUpToBlock(static_cast<uint32_t>(text.size())), '\0');
    if (!out.empty()) cipher.encryptBuffer(out.data(), out.data(), static_cast<uint32_t>(out.size()));
    return out;
}

// The bytes the writer gives for a container, in memory.
inline std::string written(const ScriptValue& container, int32_t typeCode, const BlowfishContext* cipher,
                           int32_t* code = nullptr) {
    StringSink sink;
    const int32_t c = writeContainer(sink, container, typeCode, nullptr, 0, cipher);
    if (code) *code = c;
    return sink.text;
}

}  // namespace tarvex::testing
