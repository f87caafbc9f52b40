// The five exported entry points through which the host finds the Xtra's
// class, creates its instances and interface objects and decides when the
// library may be unloaded, and the library's entry point. No exception leaves
// an export: a guard turns std::bad_alloc into the out-of-memory status.
#include <cstdint>
#include <new>

#include "host/host_api.h"
#include "host/xtra_state.h"
#include "platform/platform.h"
#include "xtra/class_record.h"
#include "xtra/instance.h"
#include "xtra/interface_objects.h"

using namespace tarvex;

namespace {

template <typename Body>
HostStatus guarded(Body body) {
    try {
        return body();
    } catch (...) {
        return statusOutOfMemory;
    }
}

bool isOurClass(const Guid* classId) { return classId == nullptr || *classId == classTarvex; }

}  // namespace

extern "C" {

TV_EXPORT HostStatus TV_CALL DllGetClassForm(const Guid* classId, uint32_t* instanceSize, CreateInstanceOp* create,
                                             DestroyInstanceOp* destroy) {
    if (!isOurClass(classId)) return statusNoClassObject;
    if (instanceSize) *instanceSize = static_cast<uint32_t>(sizeof(XtraInstance));
    if (create) *create = &createInstance;
    if (destroy) *destroy = &destroyInstance;
    return statusOk;
}

TV_EXPORT HostStatus TV_CALL DllGetClassInfo(MemoryService* allocator, ClassRecordEntry** record) {
    return guarded([&] {
        void* block = allocator ? allocator->ops->allocateMemory(allocator, classRecordBytes) : nullptr;
        if (!block) return statusOutOfMemory;
        auto* entries = static_cast<ClassRecordEntry*>(block);
        fillClassRecord(entries);
        *record = entries;
        return statusOk;
    });
}

TV_EXPORT HostStatus TV_CALL DllGetInterface(XtraInstance* owner, const Guid* classId, const Guid* interfaceId,
                                             void** object) {
    return guarded([&] {
        if (object) *object = nullptr;
        if (!isOurClass(classId) || !owner || !interfaceId || !object) return statusNoInterface;
        return createInterfaceObject(owner, *interfaceId, object);
    });
}

TV_EXPORT HostStatus TV_CALL DllGetClassObject(const void*, const void*, void**) { return statusNoClassObject; }

TV_EXPORT HostStatus TV_CALL DllCanUnloadNow() {
    return xtraState.liveObjectCount == 0 ? statusOk : statusObjectsAlive;
}

// No entry point of the host's: the stand-alone host's switch for the OS
// layer's fault seam (`tarvex run --fail-io N`). From now on the `failAt`th
// OS operation of those in the `operations` mask fails with `error` (a
// platform::FaultError); a `failAt` of 0 switches the seam off.
TV_EXPORT void TV_CALL TarvexSetFaults(uint32_t operations, uint32_t failAt, uint32_t error) {
    if (failAt == 0) {
        platform::clearFaults();
        return;
    }
    platform::FaultPlan plan;
    plan.operations = operations;
    plan.failAt = failAt;
    plan.error = error <= static_cast<uint32_t>(platform::FaultError::notFound)
                     ? static_cast<platform::FaultError>(error)
                     : platform::FaultError::io;
    platform::setFaults(plan);
}

}  // extern "C"

#if defined(_WIN32)
// The library's entry point: success for every notification, nothing else.
extern "C" int32_t TV_CALL DllMain(void*, uint32_t, void*) { return 1; }
#endif
