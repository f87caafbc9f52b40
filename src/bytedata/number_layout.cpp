// The byte order and the layout of numbers in bytes.
#include "bytedata/number_layout.h"

#include "host/xtra_state.h"

namespace tarvex {

void parseByteOrder(const char* order) {
    // The second character is looked at only when the text has one.
    const bool high = order && (order[0] == 'm' || (order[0] != '\0' && order[1] == 'M'));
    xtraState.byteOrder = high ? highByteFirst : lowByteFirst;
}

void layOutNumber(uint32_t value, uint32_t width, ByteOrder order, uint8_t* bytes) {
    for (uint32_t i = 0; i < width; ++i) {
        const uint32_t slot = order == highByteFirst ? width - 1 - i : i;
        bytes[slot] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t joinNumber(const uint8_t* bytes, uint32_t width, ByteOrder order) {
    uint32_t number = 0;
    for (uint32_t i = 0; i < width; ++i) {
        const uint32_t slot = order == highByteFirst ? width - 1 - i : i;
        number |= static_cast<uint32_t>(bytes[slot]) << (8 * i);
    }
    return number;
}

int32_t presentNumber(uint32_t number, uint32_t width, NumberSign sign) {
    const uint32_t bits = 8 * width;
    if (bits >= 32) return static_cast<int32_t>(number);
    const uint32_t low = number & ((1u << bits) - 1);
    if (sign == NumberSign::unsignedNumber) return static_cast<int32_t>(low);
    const uint32_t signBit = 1u << (bits - 1);
    return static_cast<int32_t>(low ^ signBit) - static_cast<int32_t>(signBit);
}

int32_t numberFromFloat(double value) {
    // Both bounds are exact doubles; a NaN fails both comparisons.
    constexpr double lowest = -9223372036854775808.0;
    if (!(value >= lowest && value < -lowest)) return 0;
    const auto whole = static_cast<uint64_t>(static_cast<int64_t>(value));
    return static_cast<int32_t>(static_cast<uint32_t>(whole & 0xFFFFFFFFu));
}

}  // namespace tarvex
