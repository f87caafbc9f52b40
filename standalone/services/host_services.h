// The stand-alone host's services: values of the seven kinds (integers,
// symbols and void inside the value itself; floats, texts, lists and property
// lists reference-counted), interned symbols, zero-filled memory with a
// failure switch, the product name, the "@" path service and the registry.
// Everything the library's view of the host declares, implemented for real, so
// that the library runs and is tested without the real host.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/host_api.h"
#include "memory/block_pool.h"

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

class StandaloneHost {
public:
    explicit StandaloneHost(HostSettings settings = {});
    // Frees every value still alive, cycles included.
    ~StandaloneHost();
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

    // --- Values, for the script language and for tests. Made values belong
    // to the caller, who releases them. Integers, symbols and void take no
    // memory; the others throw std::bad_alloc when memory runs out.
    // The floats, texts, lists and property lists alive.
    uint32_t liveValueCount() const { return static_cast<uint32_t>(live_.size()); }
    ScriptValue makeVoid();
    ScriptValue makeInteger(int32_t value);
    ScriptValue makeFloat(double value);
    // The text up to its first zero byte, as the host's strings end there.
    ScriptValue makeString(const std::string& text);
    ScriptValue makeSymbol(const std::string& name);
    ScriptValue makeList();
    ScriptValue makePropertyList();
    // Appends, the list taking its own reference; a property list gets a void name.
    void append(ScriptValue list, ScriptValue value);
    void addProp(ScriptValue propertyList, ScriptValue name, ScriptValue value);
    // Puts the value at a position from 1, the container taking its own
    // reference: a property list's value there (nothing when out of range), a
    // list's element, padding with void up to a position past the end.
    void setAt(ScriptValue container, int32_t position, ScriptValue value);
    // Inserts into a list before a position from 1; past the end appends.
    void insertAt(ScriptValue list, int32_t position, ScriptValue value);
    // Removes the element (or the pair) at a position; out of range does nothing.
    void deleteAt(ScriptValue container, int32_t position);
    // Renames a property list's entry at a position; out of range does nothing.
    void setNameAt(ScriptValue propertyList, int32_t position, ScriptValue name);
    // A copy of lists and property lists all the way down (shared lists stay
    // shared within the copy, a list holding itself holds its copy); any
    // other value is a new reference to itself.
    ScriptValue duplicate(ScriptValue value);
    // A new reference to the same value.
    ScriptValue retain(ScriptValue value) {
        if (Box* b = box(value)) ++b->references;
        return value;
    }
    void release(ScriptValue value) {
        Box* b = box(value);
        if (b && --b->references == 0) drop(b);
    }

    int32_t typeOf(ScriptValue value) const;
    int32_t integerOf(ScriptValue value) const;
    double floatOf(ScriptValue value) const;
    // The text of a string, the name of a symbol; empty for other kinds.
    std::string textOf(ScriptValue value) const;
    int32_t countOf(ScriptValue value) const;
    // Element (or value) at a position from 1; a borrowed reference, void when out of range.
    ScriptValue itemAt(ScriptValue container, int32_t position) const;
    ScriptValue nameAt(ScriptValue propertyList, int32_t position) const;
    Symbol symbolOf(ScriptValue value) const;
    std::string symbolName(Symbol symbol) const;
    Symbol intern(const std::string& name);
    // The host's literal form: 5, 2.5000, "text", #name, <Void>, [1, "a"],
    // [#a: 1], [:]. A list met again inside itself prints as [...].
    std::string literal(ScriptValue value) const;
    // Deep equality of kinds and contents; lists that hold themselves compare
    // equal when nothing along the way differs.
    bool equal(ScriptValue a, ScriptValue b) const;

    // The host behind a service object this host made.
    static StandaloneHost* owning(const void* serviceObject);

    // The head of every value that takes memory.
    struct Box {
        uint32_t references;
        int16_t type;
        uint16_t onPath;  // set while a walk is inside this list
        union {
            size_t index;     // place in live_ while alive
            Box* nextToFree;  // the chain of lists being freed
        };
    };
    template <typename Object>
    struct Service {
        Object object;
        StandaloneHost* host;
        uint32_t references;
    };

private:
    friend struct ServiceOps;

    struct ListBox;
    struct TextBox;
    // The box behind a value; null for void, integers and symbols, which
    // carry a tag in their first word where a box's aligned address has none.
    static Box* box(ScriptValue value) {
        if ((value.opaque[0] & 7u) != 0) return nullptr;
        const uint64_t bits = value.opaque[0] | uint64_t{value.opaque[1]} << 32;
        return reinterpret_cast<Box*>(static_cast<uintptr_t>(bits));
    }
    static ListBox* listBox(ScriptValue value, bool propertyOnly);
    // A new box of `bytes` listed as alive, or null when memory runs out.
    Box* newBox(size_t bytes, int32_t type);
    TextBox* newText(const char* text, size_t length);
    // The text up to its first zero byte at the start of a memory block of
    // `bound` bytes (the text is the whole block when no zero is in it).
    TextBox* newTextWithin(const char* text, size_t bound);
    ListBox* newList(int32_t type, uint32_t slots);
    void unlist(Box* box);
    void freeBox(Box* box);
    static size_t boxBytes(const Box* box);
    // Room for `slots` values in the list; false when memory runs out.
    static bool reserve(ListBox* list, size_t slots);
    // A new reference to the value in a list's slot (retains).
    void put(ListBox* list, size_t slot, ScriptValue value);
    void drop(Box* box);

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

    std::vector<Box*> live_;  // every boxed value alive; a box knows its index
    std::vector<std::string> symbols_;
    std::unordered_map<std::string, Symbol> symbolIndex_;  // by lower-cased name
    BlockPool pool_;                                       // memory for boxes
};

// True when a product name counts as the real host's: "Director", ignoring case.
bool isDirector(const std::string& productName);

}  // namespace tarvex::standalone
