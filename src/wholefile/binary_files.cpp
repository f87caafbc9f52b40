// Whole binary files: one byte per list element, no header. Writing goes
// through one block and the whole-file writer; when the block cannot be had,
// writing and appending fall back to one byte at a time from the list.
#include "wholefile/binary_files.h"

#include "bytedata/byte_lists.h"
#include "fileaccess/file_pointer.h"
#include "fileaccess/file_replace.h"
#include "fileaccess/open_file.h"
#include "fileaccess/paths.h"
#include "fileaccess/read_ahead.h"
#include "host/host_adapter.h"
#include "host/xtra_state.h"
#include "platform/platform.h"
#include "wholefile/text_files.h"
#include "wholefile/whole_file.h"

namespace tarvex {
namespace {

// How much of the file one system read brings in.
constexpr uint32_t readChunkBytes = 16384;

// Writes the list's bytes one system write at a time, for want of memory.
// The count is asked again before each element, as the list is the host's;
// a byte that fails does not stop the rest.
class ByteByByteWriter final : public ContentWriter {
public:
    ByteByByteWriter(const ScriptValue& list, uint32_t flags) : list_(list), flags_(flags) {}
    bool write(FileHandle file) override {
        bool ok = true;
        for (int32_t i = 1; i <= host::listCount(list_); ++i)
            if (!writeOneByte(file, integerAt(list_, i), flags_)) ok = false;
        return ok;
    }

private:
    const ScriptValue& list_;
    uint32_t flags_;
};

// The memory-short path: the new content is written beside the file and
// takes its place, or the bytes go at the end behind the space reserved for
// them; a failure leaves the file as it was. A file that cannot be opened
// gives 6, as there was no memory for the block either.
ResultCode writeByteByByte(const char* path, const ScriptValue& list, WholeFileMode mode) {
    const int32_t elements = host::listCount(list);
    const uint32_t count = elements > 0 ? static_cast<uint32_t>(elements) : 0;
    if (mode != wholeAppend) {
        ByteByByteWriter writer(list, writePlain);
        const ResultCode code = replaceContent(path, writer, count);
        return code == resultOpenFailed || code == resultFolderFailed ? resultOutOfMemory : code;
    }
    FileHandle file = noFile;
    const bool existed = isFile(path);
    if (openFile(path, openRead | openWrite | openOrCreate, file) != resultOk) return resultOutOfMemory;
    uint64_t size = 0;
    if (!platform::handleSize(file, size).ok) {
        closeFile(file);
        return resultWriteFailed;
    }
    ResultCode code = resultWriteFailed;
    if (platform::reserveSize(file, size + count).ok) {
        uint64_t at = 0;
        ByteByByteWriter writer(list, writePlain);
        // Behind the old end, then the file cut behind the last byte written.
        if (platform::seekHandle(file, static_cast<int64_t>(size), platform::Origin::start, at).ok &&
            writer.write(file) && platform::truncateAtPointer(file).ok && flushWrittenInPlace(file, path, !existed))
            code = resultOk;
    }
    // What did not go through whole is taken back, with the reservation.
    if (code != resultOk) platform::setHandleSize(file, size);
    closeFile(file);
    return code;
}

// The list's byte values as the file named `name`, written, appended or
// inserted.
ResultCode writeByteListFile(const char* name, const ScriptValue& list, WholeFileMode mode) {
    // Data that is no list at all (VOID from a misspelt name, say) writes
    // nothing: the file stays as it was.
    if (!host::isList(list)) {
        storeResult(resultWriteFailed);
        return resultWriteFailed;
    }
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
    settleAll();  // the file may be one that a script holds
    // Asked first, as the open routine does: a path on a drive names no file
    // where there are no drives, whatever the system would open.
    if (!isFile(path) || !platform::openHandle(path, platform::Access::read, platform::Disposition::openExisting,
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
        if (!platform::readHandle(file, chunk, wanted, got).ok) {
            // A block may fail part of the way in. Go back to its start and
            // read on one byte at a time, so that the list still gets every
            // byte before the one that cannot be read.
            uint64_t position = 0;
            if (wanted == 1 ||
                !platform::seekHandle(file, static_cast<int64_t>(listed), platform::Origin::start, position).ok) {
                code = resultReadFailed;
                break;
            }
            wanted = 1;
            continue;
        }
        if (got == 0) break;
        // A byte the host cannot take ends the read as a failure, rather
        // than going missing from a list reported whole.
        const uint32_t taken = appendBytesToList(list, chunk, got);
        listed += taken;
        if (taken < got) {
            code = resultReadFailed;
            break;
        }
    }
    platform::closeHandle(file);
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
