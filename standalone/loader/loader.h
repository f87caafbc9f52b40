// The loader: loads the built library from a path, speaks its five exports as
// the real host does (class form, class record, instance, registration,
// scripting interface) and calls methods by number or by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "loader/method_table.h"
#include "services/host_services.h"

namespace tarvex::standalone {

// Loads the library and reads the version it carries: on Windows its version
// resource's file version, elsewhere the version of its package note
// ("1.0.0"); empty when it carries none. False, with a message in `error`,
// when the library cannot be loaded.
bool readLibraryVersion(const std::string& libraryPath, std::string& version, std::string& error);

// The five exports of a loaded library.
struct XtraExports {
    DllGetClassFormFn getClassForm = nullptr;
    DllGetClassInfoFn getClassInfo = nullptr;
    DllGetInterfaceFn getInterface = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
};

// A host status as the messages show it: 0x and eight hexadecimal digits.
std::string hexStatus(HostStatus status);

class LoadedXtra {
public:
    // Loads the library, creates one instance on `host`, registers it and gets
    // its scripting interface. Null with a message in `error` on failure.
    static std::unique_ptr<LoadedXtra> load(const std::string& libraryPath, StandaloneHost& host, std::string& error);
    // Releases the interfaces, destroys the instance and unloads the library.
    ~LoadedXtra();
    // Does what the destructor does, once, and gives DllCanUnloadNow's answer.
    // The library stays loaded while it reports objects alive, since unloading
    // would leave them without their code.
    HostStatus close();

    // The text registered under "msgTable", unchanged.
    const std::string& methodTable() const;
    const std::vector<MethodInfo>& methods() const;
    // The method of that name, ignoring letter case; null when there is none.
    const MethodInfo* find(const std::string& name) const;
    // Calls a method through the scripting interface's `call`. `result` starts
    // void and belongs to the caller afterwards. Arguments missing from the
    // declared ones are passed as void values, so the library never reads past
    // the arguments it is given.
    HostStatus call(int32_t methodNumber, std::vector<ScriptValue>& arguments, ScriptValue& result);
    // Calls a method of methods() through the scripting interface's `call`
    // with `count` arguments, which the caller has already padded with void
    // values to the declared ones and to at least one; nothing is copied.
    HostStatus call(const MethodInfo& method, ScriptValue* arguments, int32_t count, ScriptValue& result);

    // Arms the library's fault seam through the fault switch the library
    // handed the host: every OS operation is counted from now on, and the nth
    // fails (0: none does). False when the library handed over no switch.
    bool failIo(uint32_t nth);
    // From now on `observer` is told of each OS operation the armed seam
    // counts (null stops it). False when the library handed over no switch.
    bool watchIo(OperationObserver observer, void* context);

    // --- The library as the host sees it, for tests of the exports.
    const XtraExports& exports() const;
    // The class identifier taken from the class record.
    const Guid& classId() const;
    // The instance, the size the class form declared, and the references the
    // host counts on it (1 while only the host holds it).
    XtraInstance* instance() const;
    uint32_t instanceSize() const;
    uint32_t instanceReferences() const;

    struct Impl;

private:
    explicit LoadedXtra(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tarvex::standalone
