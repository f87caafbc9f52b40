// The adapter through which handlers and file operations reach the host's
// services. Every call goes to the services of the newest instance, held in
// xtraState. Before any instance exists, allocateMemory yields null, freeMemory
// does nothing and the conversions fail with statusNoServices.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "host/xtra_state.h"

namespace tarvex::host {

// The status given while the library holds no value or list service.
constexpr HostStatus statusNoServices = static_cast<HostStatus>(0x80040001u);

// --- The values of the call being dispatched, its arguments and its result,
// through the first value service.
namespace call {
int32_t valueType(const ScriptValue& value);
HostStatus valueToInteger(const ScriptValue& value, int32_t& out);
HostStatus valueToFloat(const ScriptValue& value, double& out);
// Borrows the text of a string value until releaseStringPtr on that value.
HostStatus valueToStringPtr(const ScriptValue& value, const char*& out);
HostStatus releaseStringPtr(const ScriptValue& value);
HostStatus integerToValue(int32_t input, ScriptValue& out);
HostStatus floatToValue(double input, ScriptValue& out);
// Copies the text up to its first zero byte into a new value.
HostStatus stringToValue(const char* input, ScriptValue& out);
}  // namespace call

// --- Values, symbols and lists used by the operations, through the second
// value service and the list service. Values made here belong to the caller.
// valueToInteger, releaseValue, listGetAt and listAppend are defined inline
// below.
int32_t valueType(const ScriptValue& value);
HostStatus valueToFloat(const ScriptValue& value, double& out);
HostStatus valueToStringPtr(const ScriptValue& value, const char*& out);
HostStatus releaseStringPtr(const ScriptValue& value);
HostStatus valueToStringBuffer(const ScriptValue& value, char* buffer, uint32_t capacity);
HostStatus valueToSymbol(const ScriptValue& value, Symbol& out);
HostStatus stringToSymbol(const char* text, Symbol& out);
HostStatus symbolToString(Symbol symbol, char* buffer, uint32_t capacity);
HostStatus integerToValue(int32_t input, ScriptValue& out);
HostStatus floatToValue(double input, ScriptValue& out);
HostStatus symbolToValue(Symbol input, ScriptValue& out);
HostStatus stringToValue(const char* input, ScriptValue& out);
HostStatus voidValue(ScriptValue& out);

HostStatus newList(ScriptValue& out);
HostStatus newPropertyList(ScriptValue& out);
// Whether the value is a list of either kind, a list or a property list.
inline bool isList(const ScriptValue& value) {
    const int32_t kind = valueType(value);
    return kind == typeList || kind == typePropertyList;
}
int32_t listCount(const ScriptValue& list);
HostStatus propertyNameAt(const ScriptValue& propertyList, int32_t position, ScriptValue& out);
HostStatus propertyValueOf(const ScriptValue& propertyList, const ScriptValue& name, ScriptValue& out);
HostStatus propertyListAppend(ScriptValue& propertyList, const ScriptValue& name, const ScriptValue& value);

// --- Memory: zero-filled blocks, or null.
void* allocateMemory(uint32_t byteCount);
void freeMemory(void* block);

// --- Queries.
// True when the host offers the path service (only under Director).
bool hasMoviePathService();
// The host's expansion of `text` (the library asks only for "@"),
// NUL-terminated within `capacity`; false without the service or on failure.
bool resolveMoviePath(const char* text, char* buffer, uint32_t capacity);

// The forwarders that run once for every element a list read or written
// holds are inline, so that an element costs the host's call and no other.
inline HostStatus valueToInteger(const ScriptValue& value, int32_t& out) {
    ValueService* const values = xtraState.services.secondValue;
    return values ? values->ops->valueToInteger(values, &value, &out) : statusNoServices;
}
inline void releaseValue(ScriptValue& value) {
    ValueService* const values = xtraState.services.secondValue;
    if (values) values->ops->releaseValue(values, &value);
}
inline HostStatus listGetAt(const ScriptValue& list, int32_t position, ScriptValue& out) {
    ListService* const lists = xtraState.services.list;
    return lists ? lists->ops->listGetAt(lists, &list, position, &out) : statusNoServices;
}
inline HostStatus listAppend(ScriptValue& list, const ScriptValue& value) {
    ListService* const lists = xtraState.services.list;
    return lists ? lists->ops->listAppend(lists, &list, &value) : statusNoServices;
}

// A block of host memory that goes back to the host when the scope ends.
class HostBlock {
public:
    explicit HostBlock(uint32_t byteCount) : bytes_(static_cast<char*>(allocateMemory(byteCount))) {}
    explicit HostBlock(char* adopted, bool) : bytes_(adopted) {}
    ~HostBlock() { freeMemory(bytes_); }
    HostBlock(const HostBlock&) = delete;
    HostBlock& operator=(const HostBlock&) = delete;
    char* get() const { return bytes_; }
    explicit operator bool() const { return bytes_ != nullptr; }
    // Hands the block to the caller, who frees it.
    char* release() {
        char* b = bytes_;
        bytes_ = nullptr;
        return b;
    }

private:
    char* bytes_;
};

// A value owned by the caller, released when the scope ends.
class OwnedValue {
public:
    OwnedValue() : value_{} { voidValue(value_); }
    ~OwnedValue() { releaseValue(value_); }
    OwnedValue(const OwnedValue&) = delete;
    OwnedValue& operator=(const OwnedValue&) = delete;
    ScriptValue& get() { return value_; }

private:
    ScriptValue value_;
};

}  // namespace tarvex::host
