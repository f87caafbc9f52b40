// The registration and scripting objects. Both share one layout (table, owner,
// count), so one set of reference-counting operations serves both. Every
// object holds two references to its owner: one for as long as it lives, and
// one that each of its own references balances.
#include "xtra/interface_objects.h"

#include <cstring>
#include <new>
#include <utility>

#include "host/xtra_state.h"
#include "methods/dispatch.h"
#include "methods/method_table.h"

namespace tarvex {

namespace {

constexpr uint32_t methodTableCapacity = 4000;
constexpr char methodTableKey[] = "msgTable";

uint32_t addOwnerReference(XtraInstance* owner) { return owner->header.ops->addRef(owner); }
uint32_t releaseOwner(XtraInstance* owner) { return owner->header.ops->release(owner); }

template <typename Object>
HostStatus TV_CALL queryInterface(Object* self, const Guid* iid, void** out) {
    XtraInstance* owner = self->owner;
    return owner->header.ops->queryInterface(owner, iid, out);
}

template <typename Object>
uint32_t TV_CALL addRef(Object* self) {
    addOwnerReference(self->owner);
    return ++self->referenceCount;
}

template <typename Object>
uint32_t TV_CALL release(Object* self) {
    XtraInstance* owner = self->owner;
    const uint32_t remaining = --self->referenceCount;
    if (remaining == 0) {
        MemoryService* memory = owner->services.memory;
        memory->ops->freeMemory(memory, self);
        --xtraState.liveObjectCount;
        releaseOwner(owner);
    }
    releaseOwner(owner);
    return remaining;
}

HostStatus TV_CALL registerXtra(RegistrationObject* self, RegistrationService* service, void* context) {
    RegistryDictionary* dictionary = nullptr;
    if (const HostStatus s = service->ops->registerClass(service, context, &classTarvex, &iidScripting, &dictionary))
        return s;
    MemoryService* memory = self->owner->services.memory;
    char* text = memory ? static_cast<char*>(memory->ops->allocateMemory(memory, methodTableCapacity)) : nullptr;
    if (!text) return statusOutOfMemory;
    const uint32_t length = methodTableLength < methodTableCapacity ? methodTableLength : methodTableCapacity - 1;
    std::memcpy(text, methodTableText, length);
    text[length] = '\0';
    const HostStatus status = dictionary->ops->putRegistryEntry(dictionary, registryEntryText, text, 0, methodTableKey);
    memory->ops->freeMemory(memory, text);
    return status;
}

// A handler slot goes through the handler of its number, recording the call
// first as `call` does, so a host that uses the slot directly leaves no stale
// currentCall behind.
template <int number>
HostStatus TV_CALL methodSlot(ScriptingObject* self, CallRecord* record) {
    xtraState.currentCall = record;
    return runHandler(number, self, record);
}

template <int... index>
constexpr ScriptingOps makeScriptingOps(std::integer_sequence<int, index...>) {
    return ScriptingOps{&queryInterface<ScriptingObject>,
                        &addRef<ScriptingObject>,
                        &release<ScriptingObject>,
                        &dispatchCall,
                        {&methodSlot<index + 1>...}};
}

// The memory for one object, from the owner's memory service.
void* allocateObject(XtraInstance* owner, uint32_t size) {
    MemoryService* memory = owner->services.memory;
    // An instance without a memory service can never succeed: asking the
    // new-handler again and again would hang the host.
    if (!memory) return nullptr;
    for (;;) {
        if (void* block = memory->ops->allocateMemory(memory, size)) return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) return nullptr;
        handler();
    }
}

template <typename Object, typename Ops>
HostStatus makeObject(XtraInstance* owner, const Ops* ops, void** out) {
    auto* object = static_cast<Object*>(allocateObject(owner, sizeof(Object)));
    if (!object) {
        *out = nullptr;
        return statusOutOfMemory;
    }
    object->owner = owner;
    object->referenceCount = 1;
    addOwnerReference(owner);
    addOwnerReference(owner);
    ++xtraState.liveObjectCount;
    object->ops = ops;
    *out = object;
    return statusOk;
}

}  // namespace

constinit const RegistrationOps registrationOps = {&queryInterface<RegistrationObject>, &addRef<RegistrationObject>,
                                                   &release<RegistrationObject>, &registerXtra};
constinit const ScriptingOps scriptingOps = makeScriptingOps(std::make_integer_sequence<int, methodCount>{});

HostStatus createInterfaceObject(XtraInstance* owner, const Guid& interfaceId, void** out) {
    if (interfaceId == iidRegistration) return makeObject<RegistrationObject>(owner, &registrationOps, out);
    if (interfaceId == iidScripting) return makeObject<ScriptingObject>(owner, &scriptingOps, out);
    *out = nullptr;
    return statusNoInterface;
}

}  // namespace tarvex
