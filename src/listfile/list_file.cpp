// The list file operations: the name resolved, the file opened for the call,
// the cipher keyed, and the top-level container handed to the writer or reader.
#include "listfile/list_file.h"

#include <cstring>

#include "cipher/blowfish.h"
#include "fileaccess/file_pointer.h"
#include "fileaccess/open_file.h"
#include "fileaccess/paths.h"
#include "host/host_adapter.h"
#include "host/xtra_state.h"
#include "listfile/list_reader.h"
#include "listfile/list_writer.h"

namespace tarvex {
namespace {

// Keys the context when a key is given and not empty; the cipher to use, or null.
const BlowfishContext* keyed(BlowfishContext& context, const char* key) {
    return key && context.setTextKey(key) ? &context : nullptr;
}

}  // namespace

ResultCode writeListFile(const char* name, const ScriptValue& data, const char* key) {
    BlowfishContext context;
    char path[pathCapacity + 1] = {};
    resolvePath(name, path, pathCapacity);
    FileHandle file = noFile;
    if (openFile(path, openWrite | openReplace, file) != resultOk) return resultWriteFailed;
    const BlowfishContext* cipher = keyed(context, key);
    clearFile(file);
    ResultCode code = resultOk;
    const int32_t kind = host::valueType(data);
    if (kind == typeList || kind == typePropertyList) {
        FileSink sink(file);
        code = writeContainer(sink, data, kind, nullptr, 0, cipher);
        // What could not be written whole is not left behind as a list file.
        if (code != resultOk) clearFile(file);
    }
    closeFile(file);
    return code;
}

ResultCode readListFile(const char* name, const char* key) {
    CallRecord* call = xtraState.currentCall;
    if (!call) return resultReadFailed;
    BlowfishContext context;
    char path[pathCapacity + 1] = {};
    resolvePath(name, path, pathCapacity);
    FileHandle file = noFile;
    ResultCode code = resultReadFailed;
    if (openFile(path, openRead, file) == resultOk) {
        const BlowfishContext* cipher = keyed(context, key);
        {
            FileSource source(file);
            code = readListFrom(source, call->result, cipher);
        }
        closeFile(file);
    } else {
        host::newList(call->result);
    }
    storeResult(code);
    return code;
}

}  // namespace tarvex
