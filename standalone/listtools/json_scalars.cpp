// Floats that are no number and texts' bytes, as the JSON of list files
// writes them.
#include "listtools/json_scalars.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace tarvex::standalone {

namespace {

// Floats are compared with these patterns bit for bit, so a NaN with another sign or payload is
// not "nan": it keeps its own bits through the hex form.
constexpr uint64_t positiveInfinity = 0x7FF0000000000000u;
constexpr uint64_t negativeInfinity = 0xFFF0000000000000u;
constexpr uint64_t quietNan = 0x7FF8000000000000u;

// Copying the bytes keeps the exact pattern without breaking the aliasing rules, as a pointer cast
// would.
uint64_t bitsOf(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double doubleOf(uint64_t bits) {
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A byte of a text that is the same byte in a JSON string.
bool standsForItself(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// The escape of a byte that has one of its own.
const char* namedEscape(unsigned char c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\f':
            return "\\f";
        case '\r':
            return "\\r";
        default:
            return nullptr;
    }
}

}  // namespace

std::string specialFloatName(double value) {
    const uint64_t bits = bitsOf(value);
    if (bits == positiveInfinity) return "inf";
    if (bits == negativeInfinity) return "-inf";
    if (bits == quietNan) return "nan";
    // Any other value lands here, an ordinary float too: 1.0 gives 0x3FF0000000000000. The text
    // takes 18 characters and its closing zero.
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%016llX", static_cast<unsigned long long>(bits));
    return hex;
}

bool specialFloat(const std::string& name, double& value) {
    if (name == "inf" || name == "-inf" || name == "nan") {
        value = doubleOf(name == "inf" ? positiveInfinity : name == "-inf" ? negativeInfinity : quietNan);
        return true;
    }
    // 18 is the prefix and 16 digits. from_chars takes no "0x" itself, so it starts behind the
    // prefix; it must then reach the end, or a stray character would pass unnoticed. On failure
    // `value` stays as it was.
    if (name.size() != 18 || name[0] != '0' || (name[1] != 'x' && name[1] != 'X')) return false;
    uint64_t bits = 0;
    const char* end = name.data() + name.size();
    const auto parsed = std::from_chars(name.data() + 2, end, bits, 16);
    if (parsed.ec != std::errc() || parsed.ptr != end) return false;
    value = doubleOf(bits);
    return true;
}

void appendJsonText(std::string_view bytes, std::string& out) {
    static constexpr char hex[] = "0123456789abcdef";
    // Each round takes a plain run and then the bytes that need rewriting. One of the two holds at
    // least one byte, so `at` moves on every time.
    for (size_t at = 0; at < bytes.size();) {
        // A run of bytes that stand for themselves goes on whole.
        size_t plain = at;
        while (plain < bytes.size() && standsForItself(static_cast<unsigned char>(bytes[plain]))) ++plain;
        out.append(bytes.substr(at, plain - at));
        for (at = plain; at < bytes.size() && !standsForItself(static_cast<unsigned char>(bytes[at])); ++at) {
            const auto c = static_cast<unsigned char>(bytes[at]);
            // Asked before the range check, because \n and its like are also below 0x20.
            if (const char* named = namedEscape(c)) {
                out += named;
            } else if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                // Bytes from 0x80 up become two UTF-8 bytes: 0xE9 gives 0xC3 0xA9.
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    }
}

bool utf8ToLatin1(const std::string& text, std::string& bytes, uint32_t& refused) {
    bytes.clear();
    // Each character takes at least one byte of `text`, so the result is never longer.
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        uint32_t point = lead;
        size_t length = 1;
        // The lead byte tells the length; its remaining low bits open the code point.
        if (lead >= 0xF0) {
            point = lead & 0x07u, length = 4;
        } else if (lead >= 0xE0) {
            point = lead & 0x0Fu, length = 3;
        } else if (lead >= 0xC0) {
            point = lead & 0x1Fu, length = 2;
        }
        // Six bits come from each following byte: 0xC3 0xA9 gives 3 * 64 + 0x29 = 0xE9. The bound
        // on `i + k` keeps the read inside the text.
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        // On refusal `bytes` still holds what was converted before this character.
        if (point == 0 || point > 0xFF) {
            refused = point;
            return false;
        }
        bytes += static_cast<char>(point);
        i += length;
    }
    return true;
}

}  // namespace tarvex::standalone
