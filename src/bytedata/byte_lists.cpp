// Host byte lists to and from bytes.
#include "bytedata/byte_lists.h"

#include "host/host_adapter.h"

namespace tarvex {

char* bytesFromList(const ScriptValue& list, uint32_t& count) {
    const int32_t elements = host::listCount(list);
    count = elements > 0 ? static_cast<uint32_t>(elements) : 0;
    char* const block = static_cast<char*>(host::allocateMemory(count + 4));
    if (!block) {
        count = 0;
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i) {
        ScriptValue element{};
        host::listGetAt(list, static_cast<int32_t>(i + 1), element);
        // An element that is no number (a text, a symbol, a list) gives 0.
        int32_t value = 0;
        if (host::opValueToInteger(element, value) != statusOk) value = 0;
        block[i] = static_cast<char>(static_cast<uint8_t>(value & 0xFF));
        host::releaseValue(element);
    }
    block[count] = 0;
    return block;
}

void appendByteToList(ScriptValue& list, uint8_t byte) {
    ScriptValue value{};
    if (host::opIntegerToValue(byte, value) != statusOk) return;
    host::listAppend(list, value);
    host::releaseValue(value);
}

}  // namespace tarvex
