// The library's own view of its host: identifiers, the host's value type, the
// operation tables of every host service the library requests and of the two
// interfaces it implements, and the exported entry points. This header is the
// only place that would change to bind the library to the real host's SDK.
//
// Every table starts with query, add reference and release, then the
// operations in their fixed order. On Win32 the operations use the COM calling
// convention; elsewhere the default one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(_WIN32)
#define TV_CALL __stdcall
#else
#define TV_CALL
#endif

namespace tarvex {

// A 16-byte identifier in the usual Windows layout.
struct Guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
static_assert(sizeof(Guid) == 16);

inline bool operator==(const Guid& a, const Guid& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i]) return false;
    return true;
}

// Host statuses: 0 for success, the host's own codes passed through unchanged,
// and the library's own codes below.
using HostStatus = int32_t;
constexpr HostStatus statusOk = 0;
constexpr HostStatus statusOutOfMemory = static_cast<HostStatus>(0x80040002u);
constexpr HostStatus statusObjectsAlive = static_cast<HostStatus>(0x80040003u);
constexpr HostStatus statusNoInterface = static_cast<HostStatus>(0x80040004u);
constexpr HostStatus statusNoClassObject = static_cast<HostStatus>(0x80040005u);
// An export stopped by an exception other than running out of memory, which
// no code of the library throws.
constexpr HostStatus statusUnexpectedFailure = static_cast<HostStatus>(0x80040006u);

// An opaque host value, copied by value; only the host interprets its bits.
struct ScriptValue {
    uint32_t opaque[2];
};
static_assert(sizeof(ScriptValue) == 8 && std::is_trivially_copyable_v<ScriptValue>);

// Value type codes as the host reports them.
enum ValueType : int32_t {
    typeVoid = 0,
    typeInteger = 1,
    typeSymbol = 2,
    typeString = 3,
    typeFloat = 6,
    typeList = 7,
    typePropertyList = 10,
};

// A host symbol: an integer naming an interned name.
using Symbol = int32_t;

// One script call as the host hands it over. The library reads the arguments
// and writes `result`.
struct CallRecord {
    int32_t methodNumber;
    ScriptValue result;
    int32_t argumentCount;
    ScriptValue* arguments;  // the first at index 0
};

// ---------------------------------------------------------------------------
// Identifiers.

// The Xtra's one class, fixed for all builds.
constexpr Guid classTarvex = {0x5D6DBC00, 0x7A12, 0x4E3B, {0x9C, 0x41, 0x54, 0x61, 0x72, 0x76, 0x65, 0x78}};
constexpr Guid iidRegistration = {0xAC3E7803, 0x0002, 0x8FE5, {0x00, 0x00, 0x08, 0x00, 0x07, 0x16, 0x0D, 0xC3}};
constexpr Guid iidScripting = {0xAC401FB6, 0x0001, 0xF9B0, {0x00, 0x00, 0x08, 0x00, 0x07, 0x2C, 0x63, 0x26}};
// The interface identifier of the class entry in the class record.
constexpr Guid iidClassEntry = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr uint32_t tarvexVersion = 0x020100C0;

// Host services, in the order the instance requests them.
constexpr Guid serviceFirstValue = {0x151A5780, 0x32BD, 0x11D0, {0x81, 0x51, 0x00, 0xAA, 0x00, 0x5F, 0x3C, 0x08}};
constexpr Guid serviceAppInfo = {0xACC7E2B8, 0x000A, 0xB4D0, {0x00, 0x00, 0x08, 0x00, 0x07, 0x16, 0x0D, 0xC3}};
constexpr Guid serviceThird = {0x3F698780, 0x32BE, 0x11D0, {0x81, 0x51, 0x00, 0xAA, 0x00, 0x5F, 0x3C, 0x08}};
constexpr Guid serviceSecondValue = {0xAC96CF89, 0x0045, 0x5879, {0x00, 0x00, 0x00, 0x40, 0x10, 0x50, 0x23, 0xFB}};
constexpr Guid servicePath = {0xAC401B78, 0x0000, 0xFA7D, {0x00, 0x00, 0x08, 0x00, 0x07, 0x2C, 0x63, 0x26}};
constexpr Guid serviceMemory = {0x3A698C20, 0x39C3, 0x101C, {0x9A, 0x9F, 0x00, 0x00, 0xC0, 0xDD, 0xAA, 0x4B}};
constexpr Guid serviceList = {0xAC96CF98, 0x0045, 0x5C0B, {0x00, 0x00, 0x00, 0x40, 0x10, 0x50, 0x23, 0xFB}};
constexpr Guid serviceEighth = {0xAB9D9921, 0x7F02, 0x2F99, {0x48, 0x7F, 0x08, 0x00, 0x07, 0x16, 0x0D, 0xC3}};
constexpr Guid serviceNinth = {0xBA9FA4A5, 0x363E, 0x11D2, {0xAA, 0x59, 0x00, 0xA0, 0xC9, 0x09, 0x14, 0x28}};
// Asked for last, and only taken when offered: a test host's fault service.
// Director offers no service of this identifier.
constexpr Guid serviceFaults = {0x5D6DBC01, 0x7A12, 0x4E3B, {0x9C, 0x41, 0x46, 0x61, 0x75, 0x6C, 0x74, 0x73}};

// ---------------------------------------------------------------------------
// Host services. Each object starts with a pointer to its operation table.

// The three operations every object answers. `queryInterface` hands out a new
// reference in `out` or sets it to null; `addRef` and `release` return the
// reference count that remains.
#define TV_UNKNOWN_OPS(Self)                                                       \
    HostStatus(TV_CALL* queryInterface)(Self * self, const Guid* iid, void** out); \
    uint32_t(TV_CALL* addRef)(Self * self);                                        \
    uint32_t(TV_CALL* release)(Self * self)

// An object whose operations beyond the three are never called by the library.
struct UnknownService;
struct UnknownServiceOps {
    TV_UNKNOWN_OPS(UnknownService);
};
struct UnknownService {
    const UnknownServiceOps* ops;
};

// The value service. Both value services speak this table: the handlers'
// conversions go through the first, the operations' through the second.
struct ValueService;
struct ValueServiceOps {
    TV_UNKNOWN_OPS(ValueService);
    // The value's type code.
    int32_t(TV_CALL* valueType)(ValueService* self, const ScriptValue* value);
    // Integers as they are, floats rounded; every other kind fails.
    HostStatus(TV_CALL* valueToInteger)(ValueService* self, const ScriptValue* value, int32_t* out);
    // Floats and integers; every other kind fails.
    HostStatus(TV_CALL* valueToFloat)(ValueService* self, const ScriptValue* value, double* out);
    // Borrows a string's NUL-terminated text until `releaseStringPtr` on that
    // value; every other kind fails and sets `out` to null.
    HostStatus(TV_CALL* valueToStringPtr)(ValueService* self, const ScriptValue* value, const char** out);
    HostStatus(TV_CALL* releaseStringPtr)(ValueService* self, const ScriptValue* value);
    // Copies a string's text, NUL-terminated within `capacity`.
    HostStatus(TV_CALL* valueToStringBuffer)(ValueService* self, const ScriptValue* value, char* buffer,
                                             uint32_t capacity);
    HostStatus(TV_CALL* valueToSymbol)(ValueService* self, const ScriptValue* value, Symbol* out);
    HostStatus(TV_CALL* stringToSymbol)(ValueService* self, const char* text, Symbol* out);
    // The symbol's name, NUL-terminated within `capacity`.
    HostStatus(TV_CALL* symbolToString)(ValueService* self, Symbol symbol, char* buffer, uint32_t capacity);
    // Each makes a new value owned by the caller (a text is copied).
    HostStatus(TV_CALL* integerToValue)(ValueService* self, int32_t input, ScriptValue* out);
    HostStatus(TV_CALL* floatToValue)(ValueService* self, double input, ScriptValue* out);
    HostStatus(TV_CALL* symbolToValue)(ValueService* self, Symbol input, ScriptValue* out);
    HostStatus(TV_CALL* stringToValue)(ValueService* self, const char* input, ScriptValue* out);
    HostStatus(TV_CALL* voidValue)(ValueService* self, ScriptValue* out);
    // Gives back one reference to a value the caller owns.
    HostStatus(TV_CALL* releaseValue)(ValueService* self, ScriptValue* value);
};
struct ValueService {
    const ValueServiceOps* ops;
};

// Lists and property lists. Positions count from 1.
struct ListService;
struct ListServiceOps {
    TV_UNKNOWN_OPS(ListService);
    HostStatus(TV_CALL* newList)(ListService* self, ScriptValue* out);
    HostStatus(TV_CALL* newPropertyList)(ListService* self, ScriptValue* out);
    // The element count of a list or property list; 0 for any other value.
    int32_t(TV_CALL* listCount)(ListService* self, const ScriptValue* list);
    // The element (for a property list: the value) at a position, owned by the
    // caller; void when the position is out of range.
    HostStatus(TV_CALL* listGetAt)(ListService* self, const ScriptValue* list, int32_t position, ScriptValue* out);
    // Appends; the list keeps its own reference to the value.
    HostStatus(TV_CALL* listAppend)(ListService* self, ScriptValue* list, const ScriptValue* value);
    // The property name at a position, owned by the caller.
    HostStatus(TV_CALL* propertyNameAt)(ListService* self, const ScriptValue* propertyList, int32_t position,
                                        ScriptValue* out);
    // The value under the first entry of that name, owned by the caller; void
    // when there is none.
    HostStatus(TV_CALL* propertyValueOf)(ListService* self, const ScriptValue* propertyList, const ScriptValue* name,
                                         ScriptValue* out);
    // Adds the pair last; the list keeps its own references.
    HostStatus(TV_CALL* propertyListAppend)(ListService* self, ScriptValue* propertyList, const ScriptValue* name,
                                            const ScriptValue* value);
};
struct ListService {
    const ListServiceOps* ops;
};

// Memory for blocks: zero-filled, or null.
struct MemoryService;
struct MemoryServiceOps {
    TV_UNKNOWN_OPS(MemoryService);
    void*(TV_CALL* allocateMemory)(MemoryService* self, uint32_t byteCount);
    void(TV_CALL* freeMemory)(MemoryService* self, void* block);
};
struct MemoryService {
    const MemoryServiceOps* ops;
};

// Application information: a NUL-terminated text for an item number.
constexpr int32_t appInfoProductName = 5;
struct AppInfoService;
struct AppInfoServiceOps {
    TV_UNKNOWN_OPS(AppInfoService);
    HostStatus(TV_CALL* infoString)(AppInfoService* self, int32_t item, char* buffer, uint32_t capacity);
};
struct AppInfoService {
    const AppInfoServiceOps* ops;
};

// The player's path service: the host's expansion of a path text such as "@".
struct PathService;
struct PathServiceOps {
    TV_UNKNOWN_OPS(PathService);
    HostStatus(TV_CALL* resolveMoviePath)(PathService* self, const char* text, char* buffer, uint32_t capacity);
};
struct PathService {
    const PathServiceOps* ops;
};

// The library's switch for the fault seam of its OS layer, which it hands a
// host that offers the fault service. It lives as long as the library stays
// loaded and holds no references.
struct FaultSwitch;
// Told of each OS operation the seam counts, as it is counted and before the
// system is asked: its number from 1, the operation (a bit of the operations
// mask: 1 open, 2 read, 4 write, 8 reserve, 16 pointer move or query, 32 cut,
// 64 folder creation, 128 replace) and whether it is the one to fail.
using OperationObserver = void(TV_CALL*)(void* context, uint32_t number, uint32_t operation, int32_t fails);
struct FaultSwitchOps {
    TV_UNKNOWN_OPS(FaultSwitch);
    // Counts, from 0 again, every OS operation in the `operations` mask; the
    // `failAt`th fails with `error` (0 an I/O error, 1 a full disk, 2 access
    // denied, 3 in use, 4 too large, 5 not found), every other goes through;
    // a `failAt` of 0 fails none. An `operations` mask of 0 switches the seam off.
    void(TV_CALL* setFaults)(FaultSwitch* self, uint32_t operations, uint32_t failAt, uint32_t error);
    // From now on `observer` is told of every counted operation; null stops it.
    void(TV_CALL* watchOperations)(FaultSwitch* self, OperationObserver observer, void* context);
};
struct FaultSwitch {
    const FaultSwitchOps* ops;
};
// setFaults' `operations` mask that counts every operation, and its plain
// input/output `error`.
constexpr uint32_t faultEveryOperation = 1023;
constexpr uint32_t faultInputOutput = 0;

// A test host's fault service: the library hands it the fault switch once an
// instance is created. No production host offers it, so there the seam is
// never armed.
struct FaultService;
struct FaultServiceOps {
    TV_UNKNOWN_OPS(FaultService);
    void(TV_CALL* attachFaultSwitch)(FaultService* self, FaultSwitch* faultSwitch);
};
struct FaultService {
    const FaultServiceOps* ops;
};

// The service provider of an instance: a new reference to the service with
// that identifier, or a failing status.
struct ServiceProvider;
struct ServiceProviderOps {
    TV_UNKNOWN_OPS(ServiceProvider);
    HostStatus(TV_CALL* requestService)(ServiceProvider* self, const Guid* serviceId, void** out);
};
struct ServiceProvider {
    const ServiceProviderOps* ops;
};

// Registration: the host's registry of the class's entries.
struct RegistryDictionary;
struct RegistryDictionaryOps {
    TV_UNKNOWN_OPS(RegistryDictionary);
    // Stores a copy of `data` under `key`; a size of 0 means a NUL-terminated text.
    HostStatus(TV_CALL* putRegistryEntry)(RegistryDictionary* self, int32_t entryType, const void* data, uint32_t size,
                                          const char* key);
};
struct RegistryDictionary {
    const RegistryDictionaryOps* ops;
};
constexpr int32_t registryEntryText = 9;

struct RegistrationService;
struct RegistrationServiceOps {
    TV_UNKNOWN_OPS(RegistrationService);
    // Registers a class with its scripting interface and lends the class's
    // registry dictionary for the rest of the registration.
    HostStatus(TV_CALL* registerClass)(RegistrationService* self, void* context, const Guid* classId,
                                       const Guid* interfaceId, RegistryDictionary** dictionary);
};
struct RegistrationService {
    const RegistrationServiceOps* ops;
};

// ---------------------------------------------------------------------------
// The instance, allocated by the host with the size the class form declares.

struct XtraInstance;
struct InstanceOps {
    TV_UNKNOWN_OPS(XtraInstance);
};

// The host's own object header at the start of every instance.
struct HostObjectHeader {
    const InstanceOps* ops;  // the instance's query, add-reference and release
    ServiceProvider* serviceProvider;
    void* hostReserved[3];
};

// One handle per acquired service, null when not acquired.
struct HostServices {
    MemoryService* memory;
    UnknownService* third;
    ValueService* secondValue;
    ValueService* firstValue;
    PathService* path;
    ListService* list;
    UnknownService* eighth;
    UnknownService* ninth;
    AppInfoService* appInfo;
};

struct XtraInstance {
    HostObjectHeader header;
    HostServices services;
};
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(XtraInstance) == 56);
#endif

// ---------------------------------------------------------------------------
// The two interfaces the library implements.

struct RegistrationObject;
struct RegistrationOps {
    TV_UNKNOWN_OPS(RegistrationObject);
    // Registers the class and stores the method table text under "msgTable".
    HostStatus(TV_CALL* registerXtra)(RegistrationObject* self, RegistrationService* service, void* context);
};

struct ScriptingObject;
using MethodHandler = HostStatus(TV_CALL*)(ScriptingObject* self, CallRecord* record);
constexpr int methodCount = 49;
struct ScriptingOps {
    TV_UNKNOWN_OPS(ScriptingObject);
    // The one way in for a script call.
    HostStatus(TV_CALL* call)(ScriptingObject* self, CallRecord* record);
    // The handlers of methods 1 to 49, in method-table order.
    MethodHandler handlers[methodCount];
};

// Both interface objects share this layout: table, owner, own reference count.
struct RegistrationObject {
    const RegistrationOps* ops;
    XtraInstance* owner;
    uint32_t referenceCount;
};
struct ScriptingObject {
    const ScriptingOps* ops;
    XtraInstance* owner;
    uint32_t referenceCount;
};

// ---------------------------------------------------------------------------
// The exported entry points.

// One 40-byte entry of the class record.
#pragma pack(push, 4)
struct ClassRecordEntry {
    Guid classId;
    uint32_t classVersion;
    Guid interfaceId;
    uint32_t interfaceVersion;
};
#pragma pack(pop)
static_assert(sizeof(ClassRecordEntry) == 40);

using CreateInstanceOp = HostStatus(TV_CALL*)(XtraInstance* instance);
using DestroyInstanceOp = void(TV_CALL*)(XtraInstance* instance);

using DllGetClassFormFn = HostStatus(TV_CALL*)(const Guid* classId, uint32_t* instanceSize, CreateInstanceOp* create,
                                               DestroyInstanceOp* destroy);
using DllGetClassInfoFn = HostStatus(TV_CALL*)(MemoryService* allocator, ClassRecordEntry** record);
using DllGetInterfaceFn = HostStatus(TV_CALL*)(XtraInstance* owner, const Guid* classId, const Guid* interfaceId,
                                               void** object);
using DllGetClassObjectFn = HostStatus(TV_CALL*)(const void* classId, const void* interfaceId, void** object);
using DllCanUnloadNowFn = HostStatus(TV_CALL*)();

}  // namespace tarvex

#if defined(_WIN32)
#define TV_EXPORT
#else
#define TV_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// Fills the instance size and the two instance operations for the Xtra's class
// (or no class); 0x80040005 for any other class.
TV_EXPORT tarvex::HostStatus TV_CALL DllGetClassForm(const tarvex::Guid* classId, uint32_t* instanceSize,
                                                     tarvex::CreateInstanceOp* create,
                                                     tarvex::DestroyInstanceOp* destroy);
// Allocates the class record from `allocator`; the host frees it there.
TV_EXPORT tarvex::HostStatus TV_CALL DllGetClassInfo(tarvex::MemoryService* allocator,
                                                     tarvex::ClassRecordEntry** record);
// Creates a registration or scripting interface object owned by `owner`.
TV_EXPORT tarvex::HostStatus TV_CALL DllGetInterface(tarvex::XtraInstance* owner, const tarvex::Guid* classId,
                                                     const tarvex::Guid* interfaceId, void** object);
// Always 0x80040005: the class has no class object.
TV_EXPORT tarvex::HostStatus TV_CALL DllGetClassObject(const void* classId, const void* interfaceId, void** object);
// 0 when no interface object is alive, else 0x80040003.
TV_EXPORT tarvex::HostStatus TV_CALL DllCanUnloadNow();
}
