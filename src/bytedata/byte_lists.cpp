// Host byte lists to and from bytes.
#include "bytedata/byte_lists.h"

#include "host/host_adapter.h"

namespace tarvex {

int32_t integerAt(const ScriptValue& list, int32_t position) {
    ScriptValue element{};
    host::listGetAt(list, position, element);
    // A text, a symbol or a list gives 0 rather than whatever the host left.
    int32_t value = 0;
    if (host::valueToInteger(element, value) != statusOk) value = 0;
    host::releaseValue(element);
    return value;
}

char* bytesFromList(const ScriptValue& list, uint32_t& count) {
    const int32_t elements = host::listCount(list);
    count = elements > 0 ? static_cast<uint32_t>(elements) : 0;
    char* const block = static_cast<char*>(host::allocateMemory(count + 4));
    if (!block) {
        count = 0;
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i)
        block[i] = static_cast<char>(static_cast<uint8_t>(integerAt(list, static_cast<int32_t>(i + 1)) & 0xFF));
    block[count] = 0;
    return block;
}

uint32_t appendBytesToList(ScriptValue& list, const uint8_t* bytes, uint32_t count) {
    // Each byte value is made once, when it first occurs, and appended as
    // often as it does: the list keeps a reference of its own each time.
    ScriptValue values[256];
    bool made[256] = {};
    uint8_t madeInTurn[256];  // the values made, so that a short read releases only those
    uint32_t madeCount = 0;
    uint32_t taken = 0;
    for (; taken < count; ++taken) {
        const uint8_t byte = bytes[taken];
        if (!made[byte]) {
            values[byte] = ScriptValue{};
            if (host::integerToValue(byte, values[byte]) != statusOk) break;
            made[byte] = true;
            madeInTurn[madeCount++] = byte;
        }
        if (host::listAppend(list, values[byte]) != statusOk) break;
    }
    for (uint32_t i = 0; i < madeCount; ++i) host::releaseValue(values[madeInTurn[i]]);
    return taken;
}

bool appendByteToList(ScriptValue& list, uint8_t byte) { return appendBytesToList(list, &byte, 1) == 1; }

}  // namespace tarvex
