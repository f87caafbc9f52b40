// The stand-alone host's services: values of the seven kinds (integers,
// symbols and void inside the value itself; floats, texts, lists and property
// lists reference-counted) with interned symbols, zero-filled memory with a
// failure switch, the product name, the "@" path service, the registry and the
// fault service that takes the library's fault switch.
// Everything the library's view of the host declares, implemented for real, so
// that the library runs and is tested without the real host.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/host_api.h"
#include "values/value_store.h"

namespace tarvex::standalone {

struct HostSettings {
    std::string productName = "Director";
    std::string moviePath;  // what the path service answers for "@"
};

// Statuses of this host's own failures.
constexpr HostStatus statusWrongType = static_cast<HostStatus>(0x80041001u);
constexpr HostStatus statusNotBorrowed = static_cast<HostStatus>(0x80041002u);
constexpr HostStatus statusBadValue = static_cast<HostStatus>(0x80041003u);
constexpr HostStatus statusRequestRefused = static_cast<HostStatus>(0x80041004u);

// The host: its values (what ValueStore offers, for the script language and
// for tests) and the services that reach them.
class StandaloneHost : public ValueStore {
public:
    explicit StandaloneHost(HostSettings settings = {});
    StandaloneHost(const StandaloneHost&) = delete;
    StandaloneHost& operator=(const StandaloneHost&) = delete;

    HostSettings& settings() { return settings_; }

    // --- The service objects, each with its own reference count.
    ServiceProvider* serviceProvider() { return &provider_.object; }
    ValueService* firstValue() { return &firstValue_.object; }
    ValueService* secondValue() { return &secondValue_.object; }
    ListService* lists() { return &lists_.object; }
    MemoryService* memory() { return &memory_.object; }
    AppInfoService* appInfo() { return &appInfo_.object; }
    PathService* path() { return &path_.object; }
    RegistrationService* registration() { return &registration_.object; }
    // The fault service, which only a test host such as this one offers: the
    // library hands it its fault switch when an instance is created.
    FaultService* faults() { return &faults_.object; }
    // The switch the library handed over since the last take; null when none
    // did. The host forgets it.
    FaultSwitch* takeFaultSwitch() { return std::exchange(faultSwitch_, nullptr); }
    // The reference count of the service behind an identifier (0 when unknown).
    uint32_t serviceReferences(const Guid& serviceId) const;
    // Handles for all nine services, as an instance would hold them; the path
    // and ninth services only when the product counts as Director. Adds no
    // references.
    HostServices directServices();

    // --- Service requests, for lifecycle tests.
    // The identifiers requested so far, in order.
    const std::vector<Guid>& requestedServices() const { return requested_; }
    // Makes the request for this identifier fail with `status` (0 clears).
    void failServiceRequest(const Guid& serviceId, HostStatus status);
    // Every service object released so far, in order (compare with the
    // handles of directServices).
    const std::vector<const void*>& releasedServices() const { return released_; }

    // --- Memory.
    // Makes the nth allocation from now fail (1: the next); with `andAfter`
    // every allocation from it on fails too. 0 switches failures off.
    void failAllocation(uint32_t nth, bool andAfter = false);

    // --- Borrowed texts: from now on every releaseStringPtr gives the text
    // back and answers `status` (0 switches it off).
    void failStringRelease(HostStatus status) { failStringRelease_ = status; }
    uint32_t liveBlockCount() const { return liveBlocks_; }
    uint32_t allocationCount() const { return allocations_; }

    // --- Registry: the entries put through registration, by key.
    const std::map<std::string, std::string>& registry() const { return registry_; }
    HostStatus& registerClassStatus() { return registerClassStatus_; }
    // The class and interface identifiers named by the last registerClass.
    const Guid& registeredClassId() const { return registeredClassId_; }
    const Guid& registeredInterfaceId() const { return registeredInterfaceId_; }

    // The host behind a service object this host made.
    static StandaloneHost* owning(const void* serviceObject);

    template <typename Object>
    struct Service {
        Object object;
        StandaloneHost* host;
        uint32_t references;
    };

private:
    friend struct ServiceOps;

    HostSettings settings_;
    Service<ServiceProvider> provider_;
    Service<ValueService> firstValue_;
    Service<ValueService> secondValue_;
    Service<ListService> lists_;
    Service<MemoryService> memory_;
    Service<AppInfoService> appInfo_;
    Service<PathService> path_;
    Service<UnknownService> third_;
    Service<UnknownService> eighth_;
    Service<UnknownService> ninth_;
    Service<RegistrationService> registration_;
    Service<RegistryDictionary> dictionary_;
    Service<FaultService> faults_;
    FaultSwitch* faultSwitch_ = nullptr;

    std::vector<Guid> requested_;
    std::vector<std::pair<Guid, HostStatus>> failingRequests_;
    std::vector<const void*> released_;
    HostStatus failStringRelease_ = statusOk;
    uint32_t failAt_ = 0;
    bool failAfter_ = false;
    uint32_t allocations_ = 0;
    uint32_t liveBlocks_ = 0;
    // The memory blocks of at least largeBlockBytes alive, by the address
    // handed out, with the bytes asked for: a text at the start of one is
    // known to end within it.
    static constexpr uint32_t largeBlockBytes = 256 * 1024;
    std::unordered_map<const void*, uint32_t> largeBlocks_;
    std::map<std::string, std::string> registry_;
    HostStatus registerClassStatus_ = statusOk;
    Guid registeredClassId_{};
    Guid registeredInterfaceId_{};
};

// True when a product name counts as the real host's: "Director", ignoring case.
bool isDirector(const std::string& productName);

}  // namespace tarvex::standalone
