// The fault switch: the host's side of the OS layer's fault seam.
#include "xtra/fault_switch.h"

#include "platform/platform.h"

namespace tarvex {

namespace {

// The host's observer, which the seam's own observer forwards to.
struct Watcher {
    OperationObserver observer;
    void* context;
};
// One slot for the whole library: each watchOperations call overwrites the previous observer and
// context.
Watcher watcher;

void forward(uint32_t number, platform::Operation operation, bool fails) {
    if (watcher.observer) watcher.observer(watcher.context, number, static_cast<uint32_t>(operation), fails ? 1 : 0);
}

HostStatus TV_CALL query(FaultSwitch*, const Guid*, void** out) {
    if (out) *out = nullptr;
    return statusNoInterface;
}
// The switch is part of the library, not counted.
uint32_t TV_CALL addRef(FaultSwitch*) { return 1; }
uint32_t TV_CALL release(FaultSwitch*) { return 1; }

// The host's numbers are passed on without translation, so both sides must keep the same values; a
// mismatch stops the build.
static_assert(faultEveryOperation == platform::everyOperation);
static_assert(faultInputOutput == static_cast<uint32_t>(platform::FaultError::io));

void TV_CALL setFaults(FaultSwitch*, uint32_t operations, uint32_t failAt, uint32_t error) {
    // A zero mask withdraws the plan, and failAt and error are then ignored.
    if (operations == 0) {
        platform::clearFaults();
        return;
    }
    platform::FaultPlan plan;
    plan.operations = operations;
    plan.failAt = failAt;
    // The host's number is checked before the cast: anything above notFound is taken as io.
    plan.error = error <= static_cast<uint32_t>(platform::FaultError::notFound)
                     ? static_cast<platform::FaultError>(error)
                     : platform::FaultError::io;
    platform::setFaults(plan);
}

void TV_CALL watchOperations(FaultSwitch*, OperationObserver observer, void* context) {
    // Stored before forward is installed, so that the first operation reported already finds the
    // new observer; a null observer uninstalls forward.
    watcher = Watcher{observer, context};
    platform::watchFaults(observer ? &forward : nullptr);
}

const FaultSwitchOps switchOps = {&query, &addRef, &release, &setFaults, &watchOperations};
FaultSwitch theSwitch = {&switchOps};

}  // namespace

FaultSwitch* faultSwitch() { return &theSwitch; }

void offerFaultSwitch(XtraInstance* instance) {
    ServiceProvider* provider = instance->header.serviceProvider;
    void* handle = nullptr;
    // A host that does not offer the service is no error: the switch is simply not attached.
    if (provider->ops->requestService(provider, &serviceFaults, &handle) != statusOk || !handle) return;
    auto* service = static_cast<FaultService*>(handle);
    service->ops->attachFaultSwitch(service, &theSwitch);
    // Only the service reference is given back; theSwitch has static storage, so the pointer
    // handed over stays valid while the library is loaded.
    service->ops->release(service);
}

}  // namespace tarvex
