// Byte lists at the pointer of an open file.
#include "bytedata/file_byte_lists.h"

#include "bytedata/byte_lists.h"
#include "fileaccess/file_pointer.h"
#include "host/host_adapter.h"
#include "host/xtra_state.h"

namespace tarvex {
namespace {

// Bytes read with one system read. Each read asks for no more than the count
// still wants, so the pointer never passes the last byte appended.
constexpr uint32_t readChunkBytes = 4096;

ResultCode finish(ResultCode code) {
    storeResult(code);
    return code;
}

}  // namespace

ResultCode readByteList(FileHandle file, int32_t count, ScriptValue& list) {
    if (count == 0) return finish(resultReadFailed);
    const bool toEnd = count < 0;
    uint32_t wanted = toEnd ? 0 : static_cast<uint32_t>(count);
    uint8_t chunk[readChunkBytes];
    for (;;) {
        const uint32_t ask = toEnd || wanted > readChunkBytes ? readChunkBytes : wanted;
        uint32_t bytesRead = 0;
        // A read that fails part way has still consumed the bytes that came:
        // they go into the list before the failure is reported. A byte the
        // host cannot take fails the read as well, and the pointer goes back
        // to it, so that no byte is passed without being listed.
        const bool readOk = readAtPointer(file, chunk, ask, bytesRead);
        const uint32_t came = bytesRead < ask ? bytesRead : ask;
        const uint32_t taken = appendBytesToList(list, chunk, came);
        if (taken < came) {
            seekBy(file, -static_cast<int64_t>(came - taken));
            return finish(resultReadFailed);
        }
        if (!readOk) return finish(resultReadFailed);
        if (bytesRead < ask) return finish(resultOk);  // the end of the file
        if (!toEnd) {
            wanted -= bytesRead;
            if (wanted == 0) return finish(resultOk);
        }
    }
}

int32_t writeByteList(FileHandle file, const ScriptValue& list) {
    // Data that is no list at all writes nothing.
    if (!host::isList(list)) return 0;
    uint32_t count = 0;
    host::HostBlock block(bytesFromList(list, count), true);
    // Without memory for the block nothing is written: bytes written one at a
    // time over the old ones could not be taken back when a later one failed.
    if (!block) return 0;
    return writeBlock(file, block.get(), count, writePlain) ? 1 : 0;
}

int32_t insertByteList(FileHandle file, const ScriptValue& list) {
    if (!host::isList(list)) return 0;
    uint32_t count = 0;
    host::HostBlock block(bytesFromList(list, count), true);
    if (!block) return resultOutOfMemory;
    return writeBlock(file, block.get(), count, writeInsert) ? 1 : 0;
}

}  // namespace tarvex
