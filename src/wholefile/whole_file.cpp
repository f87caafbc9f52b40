// The whole-file reader and writer.
#include "wholefile/whole_file.h"

#include "fileaccess/file_pointer.h"
#include "fileaccess/open_file.h"
#include "fileaccess/paths.h"
#include "host/host_adapter.h"
#include "host/xtra_state.h"
#include "platform/platform.h"

namespace tarvex {
namespace {

// The largest content a block of size + 4 bytes can hold.
constexpr uint64_t largestWholeFile = 0xFFFFFFFFu - 4u;

uint32_t openFlagsOf(WholeFileMode mode) {
    return mode == wholeWrite ? openWrite | openReplace : openWrite | openOrCreate;
}

// Writes `length` bytes at the pointer; nothing to write is no failure.
bool writeAll(FileHandle file, const char* bytes, uint32_t length) {
    return length == 0 || writeBlock(file, bytes, length, writePlain);
}

// Puts `bytes` before the `oldSize` bytes of old content that the file holds
// (and `old` holds as well). The final size is reserved first, so that a full
// disk or a size limit fails while the file is still whole; should a write
// fail all the same, the old content is written back.
bool insertBeforeOldContent(FileHandle file, const char* bytes, uint32_t length, const char* old, uint32_t oldSize) {
    const uint64_t finalSize = uint64_t{length} + oldSize;
    uint64_t sizeNow = oldSize;
    if (!platform::fileSize(file, sizeNow).ok) return false;
    if (!platform::reserveSize(file, finalSize).ok) {
        // A reservation that got part of the way gives its bytes back.
        platform::setFileLength(file, sizeNow);
        return false;
    }
    if (seekFrom(file, 0, "start") && writeAll(file, bytes, length) && writeAll(file, old, oldSize) &&
        platform::setFileLength(file, finalSize).ok)
        return true;
    if (seekFrom(file, 0, "start") && writeAll(file, old, oldSize)) platform::setFileLength(file, oldSize);
    return false;
}

}  // namespace

char* readWholeFile(const char* path, uint32_t& size) {
    size = 0;
    // An empty path (a name that gives none) goes on to the open, which refuses it.
    if (path && path[0] && !isFile(path)) {
        storeResult(resultFileNotFound);
        return nullptr;
    }
    FileHandle file = noFile;
    const ResultCode opened = openFile(path, openRead, file);
    if (opened != resultOk) {
        storeResult(opened);
        return nullptr;
    }
    ResultCode code = resultOk;
    char* content = nullptr;
    uint64_t fileBytes = 0;
    if (!platform::fileSize(file, fileBytes).ok) {
        code = resultReadFailed;
    } else if (fileBytes > largestWholeFile) {
        code = resultOutOfMemory;
    } else {
        const uint32_t wanted = static_cast<uint32_t>(fileBytes);
        host::HostBlock block(wanted + 4);
        if (!block) {
            code = resultOutOfMemory;
        } else {
            // A short read is the end of the file; keep what arrived.
            uint32_t total = 0;
            bool failed = false;
            while (total < wanted) {
                uint32_t got = 0;
                if (!readBytes(file, block.get() + total, wanted - total, got)) {
                    failed = true;
                    break;
                }
                if (got == 0) break;
                total += got;
            }
            if (failed) {
                code = resultReadFailed;
            } else {
                size = total;
                content = block.release();
            }
        }
    }
    closeFile(file);
    storeResult(code);
    return content;
}

ResultCode writeWholeFile(const char* path, const void* bytes, uint32_t length, WholeFileMode mode) {
    const char* data = static_cast<const char*>(bytes);
    uint32_t oldSize = 0;
    char* oldContent = nullptr;
    if (mode == wholeInsert) {
        oldContent = readWholeFile(path, oldSize);
        // A missing file is no failure here: the insert creates it. Any other
        // failure to read the old content leaves the file alone.
        if (!oldContent && xtraState.lastResult != resultFileNotFound) return xtraState.lastResult;
    }
    const host::HostBlock old(oldContent, true);
    if (old && oldSize > 0xFFFFFFFFu - length) {
        // The file would outgrow 32-bit sizes.
        storeResult(resultOutOfMemory);
        return resultOutOfMemory;
    }

    FileHandle file = noFile;
    ResultCode code = openFile(path, openFlagsOf(mode), file);
    if (code != resultOk) {
        storeResult(code);
        return code;
    }
    bool written = false;
    if (mode == wholeAppend) {
        written = seekFrom(file, 0, "end") && writeAll(file, data, length);
    } else if (old) {
        written = insertBeforeOldContent(file, data, length, old.get(), oldSize);
    } else {
        clearFile(file);
        written = writeAll(file, data, length);
    }
    closeFile(file);
    code = written ? resultOk : resultWriteFailed;
    storeResult(code);
    return code;
}

}  // namespace tarvex
