// Whole binary files: one byte per list element, no header. Writing goes
// through one block and the whole-file writer; when the block cannot be had,
// writing and appending fall back to one byte at a time from the list.
#include "wholefile/binary_files.h"

#include "bytedata/byte_lists.h"
#include "fileaccess/file_pointer.h"
#include "fileaccess/open_file.h"
#include "fileaccess/paths.h"
#include "host/host_adapter.h"
#include "host/xtra_state.h"
#include "platform/platform.h"
#include "wholefile/text_files.h"
#include "wholefile/whole_file.h"

namespace tarvex {
namespace {

// How much of the file one system read brings in.
constexpr uint32_t readChunkBytes = 16384;

// Writes the list's bytes one system write at a time, for want of memory:
// replacing the content or at the end. A byte that fails does not stop the
// rest.
ResultCode writeByteByByte(const char* path, const ScriptValue& list, WholeFileMode mode) {
    FileHandle file = noFile;
    if (openFile(path, openRead | openWrite | openOrCreate, file) != resultOk) return resultOutOfMemory;
    uint32_t flags = writePlain;
    if (mode == wholeAppend) {
        seekFrom(file, 0, "end");
        flags = writeAtEnd;
    } else {
        clearFile(file);
    }
    ResultCode code = resultOk;
    // The count is asked again before each element, as the list is the host's.
    for (int32_t i = 1; i <= host::listCount(list); ++i)
        if (!writeOneByte(file, integerAt(list, i), flags)) code = resultWriteFailed;
    closeFile(file);
    return code;
}

// The list's byte values as the file named `name`, written, appended or
// inserted.
ResultCode writeByteListFile(const char* name, const ScriptValue& list, WholeFileMode mode) {
    char path[pathCapacity + 1] = {};
    resolvePath(name, path, pathCapacity);
    uint32_t count = 0;
    const host::HostBlock block(bytesFromList(list, count), true);
    ResultCode code = resultOk;
    if (block)
        code = writeWholeFile(path, block.get(), count, mode);
    else if (mode == wholeInsert)
        code = resultOutOfMemory;
    else
        code = writeByteByByte(path, list, mode);
    storeResult(code);
    return code;
}

}  // namespace

ResultCode readBinaryFile(const char* name, ScriptValue& list) {
    char path[pathCapacity + 1] = {};
    resolvePath(name, path, pathCapacity);
    FileHandle file = noFile;
    // Asked first, as the open routine does: a path on a drive names no file
    // where there are no drives, whatever the system would open.
    if (!isFile(path) || !platform::openFile(path, platform::Access::read, platform::Disposition::openExisting,
                                             platform::Sharing::shared, file)
                              .ok) {
        storeResult(resultReadFailed);
        return resultReadFailed;
    }
    ResultCode code = resultOk;
    uint8_t chunk[readChunkBytes];
    uint32_t wanted = readChunkBytes;
    uint64_t listed = 0;
    for (;;) {
        uint32_t got = 0;
        if (!platform::readFile(file, chunk, wanted, got).ok) {
            // A block may fail part of the way in. Go back to its start and
            // read on one byte at a time, so that the list still gets every
            // byte before the one that cannot be read.
            uint64_t position = 0;
            if (wanted == 1 ||
                !platform::seekFile(file, static_cast<int64_t>(listed), platform::Origin::start, position).ok) {
                code = resultReadFailed;
                break;
            }
            wanted = 1;
            continue;
        }
        if (got == 0) break;
        for (uint32_t i = 0; i < got; ++i) appendByteToList(list, chunk[i]);
        listed += got;
    }
    platform::closeFile(file);
    storeResult(code);
    return code;
}

ResultCode writeBinaryFile(const char* name, const ScriptValue& list) {
    return writeByteListFile(name, list, wholeWrite);
}
ResultCode appendBinaryFile(const char* name, const ScriptValue& list) {
    return writeByteListFile(name, list, wholeAppend);
}
ResultCode insertBinaryFile(const char* name, const ScriptValue& list) {
    return writeByteListFile(name, list, wholeInsert);
}

}  // namespace tarvex
