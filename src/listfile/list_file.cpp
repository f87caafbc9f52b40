// The list file operations: the name resolved, the file opened for the call,
// the cipher keyed, and the top-level container handed to the writer or reader.
#include "listfile/list_file.h"

#include <cstring>

#include "cipher/blowfish.h"
#include "fileaccess/file_pointer.h"
#include "fileaccess/file_replace.h"
#include "fileaccess/open_file.h"
#include "fileaccess/paths.h"
#include "host/host_adapter.h"
#include "host/xtra_state.h"
#include "listfile/list_reader.h"
#include "listfile/list_writer.h"
#include "platform/platform.h"

namespace tarvex {
namespace {

// Keys the context when a key is given and not empty; the cipher to use, or null.
const BlowfishContext* keyed(BlowfishContext& context, const char* key) {
    return key && context.setTextKey(key) ? &context : nullptr;
}

// Counts the bytes a list file would take, keeping none of them.
class CountingSink final : public RecordSink {
public:
    bool put(const void*, uint32_t count) override {
        bytes += count;
        return true;
    }
    uint64_t bytes = 0;
};

}  // namespace

ResultCode writeListFile(const char* name, const ScriptValue& data, const char* key) {
    // Data that is no list at all writes nothing: the file stays as it was.
    if (!host::isList(data)) {
        storeResult(resultWriteFailed);
        return resultWriteFailed;
    }
    BlowfishContext context;
    char path[pathCapacity + 1] = {};
    resolvePath(name, path, pathCapacity);
    const BlowfishContext* cipher = keyed(context, key);
    // Everything the writers need is taken before the file is touched.
    ListWriteArea area(listWriteBufferFor(data));
    if (!area.ready()) return resultWriteFailed;
    // The list's size is known only once it is written: it goes into a file
    // beside the old one, which it replaces once it is whole.
    class ListContent final : public ContentWriter {
    public:
        ListContent(const ScriptValue& data, const BlowfishContext* cipher, ListWriteArea& area)
            : data_(data), cipher_(cipher), area_(area) {}
        bool write(FileHandle file) override {
            const int32_t kind = host::valueType(data_);
            // A file that holds bytes is written in place (a new one beside
            // the old starts empty). Its final size, found by a walk that
            // only counts, is reserved first, so that a full disk fails while
            // the old content is whole.
            uint32_t oldBytes = 0;
            if (fileSize(file, oldBytes) && oldBytes > 0) {
                CountingSink counter;
                if (writeContainer(counter, data_, kind, nullptr, 0, cipher_, area_) != resultOk) return false;
                if (!platform::reserveSize(file, counter.bytes).ok) {
                    platform::setHandleSize(file, oldBytes);
                    return false;
                }
            }
            FileSink sink(file);
            return writeContainer(sink, data_, kind, nullptr, 0, cipher_, area_) == resultOk;
        }

    private:
        const ScriptValue& data_;
        const BlowfishContext* cipher_;
        ListWriteArea& area_;
    } content(data, cipher, area);
    return replaceContent(path, content, 0) == resultOk ? resultOk : resultWriteFailed;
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
