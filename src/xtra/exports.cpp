// The five exported entry points through which the host finds the Xtra's
// class, creates its instances and interface objects and decides when the
// library may be unloaded, and the library's entry point. No exception leaves
// an export: a guard turns std::bad_alloc into the out-of-memory status and
// any other exception into statusUnexpectedFailure.
#include <cstdint>
#include <new>

#include "host/host_api.h"
#include "host/xtra_state.h"
#include "xtra/class_record.h"
#include "xtra/instance.h"
#include "xtra/interface_objects.h"

using namespace tarvex;

namespace {

template <typename Body>
HostStatus guarded(Body body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return statusOutOfMemory;
    } catch (...) {
        return statusUnexpectedFailure;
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

}  // extern "C"

#if defined(_WIN32)
// The library's entry point: success for every notification, nothing else.
extern "C" int32_t TV_CALL DllMain(void*, uint32_t, void*) { return 1; }
#endif
