// Instance creation and destruction.
#include "xtra/instance.h"

#include "fileaccess/read_ahead.h"
#include "host/ascii_case.h"
#include "host/xtra_state.h"
#include "xtra/fault_switch.h"

namespace tarvex {

namespace {

constexpr uint32_t productNameCapacity = 64;

// Requests one service into both the instance's slot and xtraState's.
template <typename Service>
HostStatus acquire(XtraInstance* instance, const Guid& serviceId, Service* HostServices::*slot) {
    ServiceProvider* provider = instance->header.serviceProvider;
    void* handle = nullptr;
    const HostStatus status = provider->ops->requestService(provider, &serviceId, &handle);
    if (status != statusOk) return status;
    instance->services.*slot = static_cast<Service*>(handle);
    xtraState.services.*slot = static_cast<Service*>(handle);
    return statusOk;
}

// The handle stays in the instance: an interface object released after its
// instance still frees itself through the instance's memory service.
template <typename Service>
void releaseHandle(Service* handle) {
    if (handle) handle->ops->release(handle);
}

}  // namespace

bool productIsDirector(std::string_view productName) { return equalIgnoringAsciiCase(productName, "Director"); }

HostStatus TV_CALL createInstance(XtraInstance* instance) {
    char productName[productNameCapacity] = {};
    // The host's memory is not ours to trust: every handle starts empty, so a
    // creation that stops early leaves nothing for destroyInstance to misread.
    instance->services = HostServices{};

    if (const HostStatus s = acquire(instance, serviceFirstValue, &HostServices::firstValue)) return s;
    if (const HostStatus s = acquire(instance, serviceAppInfo, &HostServices::appInfo)) return s;
    AppInfoService* appInfo = instance->services.appInfo;
    appInfo->ops->infoString(appInfo, appInfoProductName, productName, productNameCapacity);
    productName[productNameCapacity - 1] = '\0';
    const bool director = productIsDirector(productName);
    if (!director) {
        // Without Director there is no path service: the newest instance's
        // state must not keep an older instance's.
        xtraState.services.path = nullptr;
        xtraState.services.ninth = nullptr;
    }

    if (const HostStatus s = acquire(instance, serviceThird, &HostServices::third)) return s;
    if (const HostStatus s = acquire(instance, serviceSecondValue, &HostServices::secondValue)) return s;
    if (director) {
        if (const HostStatus s = acquire(instance, servicePath, &HostServices::path)) return s;
    }
    if (const HostStatus s = acquire(instance, serviceMemory, &HostServices::memory)) return s;
    if (const HostStatus s = acquire(instance, serviceList, &HostServices::list)) return s;
    if (const HostStatus s = acquire(instance, serviceEighth, &HostServices::eighth)) return s;
    if (director) {
        if (const HostStatus s = acquire(instance, serviceNinth, &HostServices::ninth)) return s;
    }
    // A test host takes the fault switch; any other host refuses, which
    // changes nothing.
    offerFaultSwitch(instance);

    xtraState.byteOrder = lowByteFirst;
    xtraState.returnStyle = returnWindows;
    return statusOk;
}

void TV_CALL destroyInstance(XtraInstance* instance) {
    const HostServices& held = instance->services;
    // Read-ahead buffers go back to the memory service that gave them while it is still held.
    releaseReadAheads(held.memory);
    releaseHandle(held.firstValue);
    releaseHandle(held.secondValue);
    releaseHandle(held.third);
    releaseHandle(held.path);
    releaseHandle(held.list);
    releaseHandle(held.memory);
    releaseHandle(held.eighth);
    releaseHandle(held.ninth);
    releaseHandle(held.appInfo);
}

}  // namespace tarvex
