// The adapter: each operation forwards to the service of the newest instance.
#include "host/host_adapter.h"

#include "host/xtra_state.h"

namespace tarvex {

// The process-wide state, zero at load.
XtraState xtraState;

}  // namespace tarvex

namespace tarvex::host {
namespace {

// Looks the pointer up afresh on each use, so a forwarder follows whichever instance the state
// holds at that moment. The result may be null and has to be tested before its ops are touched.
ValueService* first() { return xtraState.services.firstValue; }
ValueService* second() { return xtraState.services.secondValue; }
ListService* lists() { return xtraState.services.list; }

}  // namespace

// The service is passed back as the first argument of its own operation, so `TV_FORWARD(lists(),
// newList, &out)` becomes `lists()->ops->newList(lists(), &out)` behind a null test. The service
// expression is evaluated up to three times and must therefore have no side effects.
#define TV_FORWARD(service, op, ...) ((service) ? (service)->ops->op((service), __VA_ARGS__) : statusNoServices)

namespace call {

// There is no status to return here, so a missing service looks the same as a void value.
int32_t valueType(const ScriptValue& value) { return first() ? first()->ops->valueType(first(), &value) : typeVoid; }
// Without a service `out` keeps its old content, so only the status tells whether it was set.
HostStatus valueToInteger(const ScriptValue& value, int32_t& out) {
    return TV_FORWARD(first(), valueToInteger, &value, &out);
}
HostStatus valueToFloat(const ScriptValue& value, double& out) {
    return TV_FORWARD(first(), valueToFloat, &value, &out);
}
// Cleared first, so that without a service the caller holds null and not a stale pointer.
HostStatus valueToStringPtr(const ScriptValue& value, const char*& out) {
    out = nullptr;
    return TV_FORWARD(first(), valueToStringPtr, &value, &out);
}
HostStatus releaseStringPtr(const ScriptValue& value) { return TV_FORWARD(first(), releaseStringPtr, &value); }
HostStatus integerToValue(int32_t input, ScriptValue& out) { return TV_FORWARD(first(), integerToValue, input, &out); }
HostStatus floatToValue(double input, ScriptValue& out) { return TV_FORWARD(first(), floatToValue, input, &out); }
HostStatus stringToValue(const char* input, ScriptValue& out) {
    return TV_FORWARD(first(), stringToValue, input, &out);
}

}  // namespace call

int32_t valueType(const ScriptValue& value) { return second() ? second()->ops->valueType(second(), &value) : typeVoid; }
HostStatus valueToFloat(const ScriptValue& value, double& out) {
    return TV_FORWARD(second(), valueToFloat, &value, &out);
}
HostStatus valueToStringPtr(const ScriptValue& value, const char*& out) {
    out = nullptr;
    return TV_FORWARD(second(), valueToStringPtr, &value, &out);
}
HostStatus releaseStringPtr(const ScriptValue& value) { return TV_FORWARD(second(), releaseStringPtr, &value); }
// Ending the buffer before the call makes it read as empty text when there is no service. With a
// capacity of 0 not even that byte is written.
HostStatus valueToStringBuffer(const ScriptValue& value, char* buffer, uint32_t capacity) {
    if (capacity > 0) buffer[0] = '\0';
    return TV_FORWARD(second(), valueToStringBuffer, &value, buffer, capacity);
}
HostStatus valueToSymbol(const ScriptValue& value, Symbol& out) {
    return TV_FORWARD(second(), valueToSymbol, &value, &out);
}
HostStatus stringToSymbol(const char* text, Symbol& out) { return TV_FORWARD(second(), stringToSymbol, text, &out); }
HostStatus symbolToString(Symbol symbol, char* buffer, uint32_t capacity) {
    if (capacity > 0) buffer[0] = '\0';
    return TV_FORWARD(second(), symbolToString, symbol, buffer, capacity);
}
HostStatus integerToValue(int32_t input, ScriptValue& out) { return TV_FORWARD(second(), integerToValue, input, &out); }
HostStatus floatToValue(double input, ScriptValue& out) { return TV_FORWARD(second(), floatToValue, input, &out); }
HostStatus symbolToValue(Symbol input, ScriptValue& out) { return TV_FORWARD(second(), symbolToValue, input, &out); }
HostStatus stringToValue(const char* input, ScriptValue& out) {
    return TV_FORWARD(second(), stringToValue, input, &out);
}
HostStatus voidValue(ScriptValue& out) { return TV_FORWARD(second(), voidValue, &out); }

HostStatus newList(ScriptValue& out) { return TV_FORWARD(lists(), newList, &out); }
HostStatus newPropertyList(ScriptValue& out) { return TV_FORWARD(lists(), newPropertyList, &out); }
// A missing service counts as an empty list, so a loop up to this count does not run.
int32_t listCount(const ScriptValue& list) { return lists() ? lists()->ops->listCount(lists(), &list) : 0; }
HostStatus propertyNameAt(const ScriptValue& propertyList, int32_t position, ScriptValue& out) {
    return TV_FORWARD(lists(), propertyNameAt, &propertyList, position, &out);
}
HostStatus propertyValueOf(const ScriptValue& propertyList, const ScriptValue& name, ScriptValue& out) {
    return TV_FORWARD(lists(), propertyValueOf, &propertyList, &name, &out);
}
HostStatus propertyListAppend(ScriptValue& propertyList, const ScriptValue& name, const ScriptValue& value) {
    return TV_FORWARD(lists(), propertyListAppend, &propertyList, &name, &value);
}

void* allocateMemory(uint32_t byteCount) {
    MemoryService* memory = xtraState.services.memory;
    return memory ? memory->ops->allocateMemory(memory, byteCount) : nullptr;
}
// Accepts null, which lets HostBlock's destructor call it after release() or a failed allocation.
void freeMemory(void* block) {
    MemoryService* memory = xtraState.services.memory;
    if (memory && block) memory->ops->freeMemory(memory, block);
}

// Tells a missing service apart from a failed expansion, since resolveMoviePath gives false for
// both.
bool hasMoviePathService() { return xtraState.services.path != nullptr; }
// The capacity test must come before the writes: with 0, `capacity - 1` would wrap to 4294967295.
// The first terminator leaves empty text if the service writes nothing; the last one bounds the
// text even if the service fills the buffer, so with a capacity of 260 index 259 is always zero.
// When the service or the capacity is missing, the buffer stays untouched.
bool resolveMoviePath(const char* text, char* buffer, uint32_t capacity) {
    PathService* path = xtraState.services.path;
    if (!path || capacity == 0) return false;
    buffer[0] = '\0';
    const bool ok = path->ops->resolveMoviePath(path, text, buffer, capacity) == statusOk;
    buffer[capacity - 1] = '\0';
    return ok;
}

}  // namespace tarvex::host
