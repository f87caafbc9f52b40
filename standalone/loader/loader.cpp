// The loader: the host side of the five exports. It loads the library, reads
// the class record and the class form, allocates and creates one instance,
// registers it, parses the method table it registered and keeps the scripting
// interface for calls. The instance's query, add-reference and release live
// here, as the host implements them.
#include "loader/loader.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "host/ascii_case.h"

#if defined(_WIN32)
// Lean: the full header declares COM entry points under the same names as
// the library's exports.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winver.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

namespace tarvex::standalone {

namespace {

// The library itself: load, look up a name, unload.
#if defined(_WIN32)
void* openLibrary(const std::string& path, std::string& error) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) error = "cannot load " + path + ": error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}
template <typename Fn>
bool lookUp(void* library, const char* name, Fn& fn) {
    const FARPROC address = GetProcAddress(static_cast<HMODULE>(library), name);
    std::memcpy(&fn, &address, sizeof(fn));
    return address != nullptr;
}
void closeLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

// The file version of a loaded library's version resource, read as Windows
// reads it (GetFileVersionInfo); empty when it has none.
std::string versionOf(void* library) {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(static_cast<HMODULE>(library), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0) return {};
    std::vector<char> block(size);
    void* fixed = nullptr;
    UINT fixedSize = 0;
    if (!GetFileVersionInfoA(path, 0, size, block.data()) || !VerQueryValueA(block.data(), "\\", &fixed, &fixedSize) ||
        fixedSize < sizeof(VS_FIXEDFILEINFO))
        return {};
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    std::string version = std::to_string(HIWORD(info->dwFileVersionMS)) + "." +
                          std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
                          std::to_string(HIWORD(info->dwFileVersionLS));
    if (LOWORD(info->dwFileVersionLS) != 0) version += "." + std::to_string(LOWORD(info->dwFileVersionLS));
    return version;
}
#else
void* openLibrary(const std::string& path, std::string& error) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        error = "cannot load " + path + ": " + (reason ? reason : "unknown error");
    }
    return library;
}
template <typename Fn>
bool lookUp(void* library, const char* name, Fn& fn) {
    void* address = dlsym(library, name);
    static_assert(sizeof(fn) == sizeof(address));
    std::memcpy(&fn, &address, sizeof(fn));
    return address != nullptr;
}
void closeLibrary(void* library) { dlclose(library); }

// The "version" of the JSON in a loaded library's package note (name "FDO",
// type 0xcafe1a7e), found among its note segments in memory; empty when it
// has none.
struct NoteSearch {
    ElfW(Addr) base = 0;
    std::string version;
};

std::string versionInPackageNote(const unsigned char* note, size_t size, size_t alignment) {
    const auto rounded = [alignment](size_t n) { return (n + alignment - 1) / alignment * alignment; };
    constexpr uint32_t packageNote = 0xcafe1a7e;
    size_t at = 0;
    while (size - at >= 12) {
        uint32_t nameSize = 0, textSize = 0, type = 0;
        std::memcpy(&nameSize, note + at, 4);
        std::memcpy(&textSize, note + at + 4, 4);
        std::memcpy(&type, note + at + 8, 4);
        const size_t name = at + 12;
        if (rounded(nameSize) > size - name) break;
        const size_t text = name + rounded(nameSize);
        if (textSize > size - text) break;
        if (type == packageNote && nameSize == 4 && std::memcmp(note + name, "FDO", 4) == 0) {
            const std::string json(reinterpret_cast<const char*>(note + text), textSize);
            const std::string key = "\"version\":\"";
            const size_t start = json.find(key);
            if (start == std::string::npos) return {};
            const size_t end = json.find('"', start + key.size());
            return end == std::string::npos ? std::string() : json.substr(start + key.size(), end - start - key.size());
        }
        if (rounded(textSize) > size - text) break;
        at = text + rounded(textSize);
    }
    return {};
}

int searchNotes(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<NoteSearch*>(data);
    if (info->dlpi_addr != search->base) return 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum && search->version.empty(); ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_NOTE) continue;
        const auto* note = reinterpret_cast<const unsigned char*>(info->dlpi_addr + segment.p_vaddr);
        search->version = versionInPackageNote(note, segment.p_memsz, segment.p_align == 8 ? 8 : 4);
    }
    return 1;
}

std::string versionOf(void* library) {
    link_map* map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map) return {};
    NoteSearch search;
    search.base = map->l_addr;
    dl_iterate_phdr(&searchNotes, &search);
    return search.version;
}
#endif

bool isZero(const Guid& id) { return id == Guid{}; }

// A record entry beyond this many means the terminator is missing.
constexpr int maxClassRecordEntries = 64;
// More than any instance layout could need; a larger size is not trusted.
constexpr uint32_t maxInstanceSize = 1u << 16;
// The bytes behind the host's header start as this, not zero, so the library
// cannot come to rely on memory it never set.
constexpr unsigned char unsetInstanceByte = 0xA5;

// The methods of a registered table text. The table read last in this process
// is kept with its text and shared while the two match: every load of a
// library registers the same text, and reading it takes far longer than the
// comparison. A different text is read afresh and then kept instead.
std::shared_ptr<const std::vector<MethodInfo>> methodsOfTable(const std::string& text) {
    static std::mutex guard;
    static std::string keptText;
    static std::shared_ptr<const std::vector<MethodInfo>> kept;
    const std::lock_guard<std::mutex> lock(guard);
    if (!kept || keptText != text) {
        kept = std::make_shared<const std::vector<MethodInfo>>(parseMethodTable(text));
        keptText = text;
    }
    return kept;
}

}  // namespace

std::string hexStatus(HostStatus status) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(status));
    return text;
}

struct LoadedXtra::Impl {
    explicit Impl(StandaloneHost& h) : host(h) {}
    ~Impl() { shutDown(); }

    StandaloneHost& host;
    void* library = nullptr;
    XtraExports exports;
    Guid classId{};
    uint32_t instanceSize = 0;
    CreateInstanceOp create = nullptr;
    DestroyInstanceOp destroy = nullptr;
    unsigned char* instanceMemory = nullptr;
    bool created = false;  // the create operation ran, so destroy must too
    uint32_t instanceReferences = 0;
    ScriptingObject* scripting = nullptr;
    FaultSwitch* faultSwitch = nullptr;  // handed to the host while the instance was created
    std::string methodTable;
    // Shared with other loads that registered the same text; never null.
    std::shared_ptr<const std::vector<MethodInfo>> methods = std::make_shared<const std::vector<MethodInfo>>();
    bool closed = false;
    HostStatus unloadStatus = statusOk;

    XtraInstance* instance() const { return reinterpret_cast<XtraInstance*>(instanceMemory); }

    static Impl* of(XtraInstance* instance) { return static_cast<Impl*>(instance->header.hostReserved[0]); }

    // The instance's own operations. A query makes the interface object of
    // that identifier, as the library's DllGetInterface does.
    static HostStatus TV_CALL queryInstance(XtraInstance* self, const Guid* iid, void** out) {
        Impl* impl = of(self);
        return impl->exports.getInterface(self, &impl->classId, iid, out);
    }
    static uint32_t TV_CALL addInstanceReference(XtraInstance* self) { return ++of(self)->instanceReferences; }
    static uint32_t TV_CALL releaseInstance(XtraInstance* self) {
        Impl* impl = of(self);
        if (impl->instanceReferences > 0) --impl->instanceReferences;
        return impl->instanceReferences;
    }

    bool resolve(std::string& error) {
        const bool all = lookUp(library, "DllGetClassForm", exports.getClassForm) &&
                         lookUp(library, "DllGetClassInfo", exports.getClassInfo) &&
                         lookUp(library, "DllGetInterface", exports.getInterface) &&
                         lookUp(library, "DllGetClassObject", exports.getClassObject) &&
                         lookUp(library, "DllCanUnloadNow", exports.canUnloadNow);
        if (!all) error = "the library lacks one of the five exports";
        return all;
    }

    // Finds the class entry and checks that the class offers both interfaces.
    bool readClassRecord(std::string& error) {
        ClassRecordEntry* record = nullptr;
        const HostStatus status = exports.getClassInfo(host.memory(), &record);
        if (status != statusOk || !record) {
            error = "DllGetClassInfo failed with status " + hexStatus(status);
            return false;
        }
        bool found = false, registration = false, scripting = false, terminated = false;
        for (int i = 0; i < maxClassRecordEntries; ++i) {
            const ClassRecordEntry& entry = record[i];
            if (isZero(entry.classId) && isZero(entry.interfaceId)) {
                terminated = true;
                break;
            }
            if (entry.interfaceId == iidClassEntry && !found) {
                classId = entry.classId;
                found = true;
            }
            registration = registration || entry.interfaceId == iidRegistration;
            scripting = scripting || entry.interfaceId == iidScripting;
        }
        host.memory()->ops->freeMemory(host.memory(), record);
        if (!terminated || !found || !registration || !scripting) {
            error = "the class record lacks its class, an interface or its terminator";
            return false;
        }
        return true;
    }

    bool createInstance(std::string& error) {
        const HostStatus form = exports.getClassForm(&classId, &instanceSize, &create, &destroy);
        if (form != statusOk) {
            error = "DllGetClassForm failed with status " + hexStatus(form);
            return false;
        }
        if (!create || !destroy || instanceSize < sizeof(HostObjectHeader) || instanceSize > maxInstanceSize) {
            error = "DllGetClassForm gave an unusable class form";
            return false;
        }
        instanceMemory = new unsigned char[instanceSize];
        std::memset(instanceMemory, unsetInstanceByte, instanceSize);
        static const InstanceOps instanceOps = {&queryInstance, &addInstanceReference, &releaseInstance};
        HostObjectHeader header{};
        header.ops = &instanceOps;
        header.serviceProvider = host.serviceProvider();
        header.hostReserved[0] = this;
        std::memcpy(instanceMemory, &header, sizeof(header));
        instanceReferences = 1;
        created = true;
        host.takeFaultSwitch();
        const HostStatus status = create(instance());
        faultSwitch = host.takeFaultSwitch();
        if (status != statusOk) {
            error = "creating the instance failed with status " + hexStatus(status);
            return false;
        }
        return true;
    }

    bool registerInstance(std::string& error) {
        void* object = nullptr;
        HostStatus status = exports.getInterface(instance(), &classId, &iidRegistration, &object);
        if (status != statusOk || !object) {
            error = "DllGetInterface for registration failed with status " + hexStatus(status);
            return false;
        }
        auto* registration = static_cast<RegistrationObject*>(object);
        status = registration->ops->registerXtra(registration, host.registration(), instance());
        registration->ops->release(registration);
        if (status != statusOk) {
            error = "registration failed with status " + hexStatus(status);
            return false;
        }
        const auto entry = host.registry().find("msgTable");
        if (entry == host.registry().end()) {
            error = "registration stored no method table";
            return false;
        }
        methodTable = entry->second;
        methods = methodsOfTable(methodTable);
        return true;
    }

    bool getScripting(std::string& error) {
        void* object = nullptr;
        const HostStatus status = exports.getInterface(instance(), &classId, &iidScripting, &object);
        if (status != statusOk || !object) {
            error = "DllGetInterface for scripting failed with status " + hexStatus(status);
            return false;
        }
        scripting = static_cast<ScriptingObject*>(object);
        return true;
    }

    HostStatus shutDown() {
        if (closed) return unloadStatus;
        closed = true;
        // The seam and its observer go back to off, as they were at load.
        if (faultSwitch) {
            faultSwitch->ops->watchOperations(faultSwitch, nullptr, nullptr);
            faultSwitch->ops->setFaults(faultSwitch, 0, 0, 0);
            faultSwitch = nullptr;
        }
        if (scripting) scripting->ops->release(scripting);
        scripting = nullptr;
        if (created) destroy(instance());
        delete[] instanceMemory;
        instanceMemory = nullptr;
        if (!library) return unloadStatus;
        unloadStatus = exports.canUnloadNow ? exports.canUnloadNow() : statusOk;
        if (unloadStatus == statusOk) closeLibrary(library);
        library = nullptr;
        return unloadStatus;
    }
};

bool readLibraryVersion(const std::string& libraryPath, std::string& version, std::string& error) {
    void* library = openLibrary(libraryPath, error);
    if (!library) return false;
    version = versionOf(library);
    closeLibrary(library);
    return true;
}

LoadedXtra::LoadedXtra(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

LoadedXtra::~LoadedXtra() = default;

std::unique_ptr<LoadedXtra> LoadedXtra::load(const std::string& libraryPath, StandaloneHost& host, std::string& error) {
    auto impl = std::make_unique<Impl>(host);
    impl->library = openLibrary(libraryPath, error);
    if (!impl->library) return nullptr;
    if (!impl->resolve(error) || !impl->readClassRecord(error) || !impl->createInstance(error) ||
        !impl->registerInstance(error) || !impl->getScripting(error))
        return nullptr;
    return std::unique_ptr<LoadedXtra>(new LoadedXtra(std::move(impl)));
}

HostStatus LoadedXtra::close() { return impl_->shutDown(); }

bool LoadedXtra::failIo(uint32_t nth) {
    FaultSwitch* faults = impl_->faultSwitch;
    if (!faults) return false;
    faults->ops->setFaults(faults, faultEveryOperation, nth, faultInputOutput);
    return true;
}

bool LoadedXtra::watchIo(OperationObserver observer, void* context) {
    FaultSwitch* faults = impl_->faultSwitch;
    if (!faults) return false;
    faults->ops->watchOperations(faults, observer, context);
    return true;
}

const std::string& LoadedXtra::methodTable() const { return impl_->methodTable; }

const std::vector<MethodInfo>& LoadedXtra::methods() const { return *impl_->methods; }

const MethodInfo* LoadedXtra::find(const std::string& name) const {
    for (const MethodInfo& method : *impl_->methods)
        if (equalIgnoringAsciiCase(method.name, name)) return &method;
    return nullptr;
}

HostStatus LoadedXtra::call(int32_t methodNumber, std::vector<ScriptValue>& arguments, ScriptValue& result) {
    // Pad to the declared arguments with void values; the count stays what
    // the caller gave.
    size_t declared = 0;
    for (const MethodInfo& method : *impl_->methods)
        if (method.number == methodNumber) declared = method.argumentTypes.size();
    std::vector<ScriptValue> passed = arguments;
    while (passed.size() < declared) passed.push_back(impl_->host.makeVoid());
    if (passed.empty()) passed.push_back(impl_->host.makeVoid());
    MethodInfo method;
    method.number = methodNumber;
    return call(method, passed.data(), static_cast<int32_t>(arguments.size()), result);
}

HostStatus LoadedXtra::call(const MethodInfo& method, ScriptValue* arguments, int32_t count, ScriptValue& result) {
    result = ScriptValue{};
    if (!impl_->scripting) return statusNoInterface;
    CallRecord record{};
    record.methodNumber = method.number;
    record.result = result;
    record.argumentCount = count;
    record.arguments = arguments;
    const HostStatus status = impl_->scripting->ops->call(impl_->scripting, &record);
    result = record.result;
    return status;
}

const XtraExports& LoadedXtra::exports() const { return impl_->exports; }

const Guid& LoadedXtra::classId() const { return impl_->classId; }

XtraInstance* LoadedXtra::instance() const { return impl_->instance(); }

uint32_t LoadedXtra::instanceSize() const { return impl_->instanceSize; }

uint32_t LoadedXtra::instanceReferences() const { return impl_->instanceReferences; }

}  // namespace tarvex::standalone
