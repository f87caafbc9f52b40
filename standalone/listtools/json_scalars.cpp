// Floats that are no number and texts' bytes, as the JSON of list files
// writes them.
#include "listtools/json_scalars.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace tarvex::standalone {

namespace {

constexpr uint64_t positiveInfinity = 0x7FF0000000000000u;
constexpr uint64_t negativeInfinity = 0xFFF0000000000000u;
constexpr uint64_t quietNan = 0x7FF8000000000000u;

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

}  // namespace

std::string specialFloatName(double value) {
    const uint64_t bits = bitsOf(value);
    if (bits == positiveInfinity) return "inf";
    if (bits == negativeInfinity) return "-inf";
    if (bits == quietNan) return "nan";
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%016llX", static_cast<unsigned long long>(bits));
    return hex;
}

bool specialFloat(const std::string& name, double& value) {
    if (name == "inf" || name == "-inf" || name == "nan") {
        value = doubleOf(name == "inf" ? positiveInfinity : name == "-inf" ? negativeInfinity : quietNan);
        return true;
    }
    if (name.size() != 18 || name[0] != '0' || (name[1] != 'x' && name[1] != 'X')) return false;
    uint64_t bits = 0;
    const char* end = name.data() + name.size();
    const auto parsed = std::from_chars(name.data() + 2, end, bits, 16);
    if (parsed.ec != std::errc() || parsed.ptr != end) return false;
    value = doubleOf(bits);
    return true;
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

bool utf8ToLatin1(const std::string& text, std::string& bytes, uint32_t& refused) {
    bytes.clear();
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        uint32_t point = lead;
        size_t length = 1;
        if (lead >= 0xF0) {
            point = lead & 0x07u, length = 4;
        } else if (lead >= 0xE0) {
            point = lead & 0x0Fu, length = 3;
        } else if (lead >= 0xC0) {
            point = lead & 0x1Fu, length = 2;
        }
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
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
