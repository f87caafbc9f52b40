// The whole-file reader and writer.
#include "wholefile/whole_file.h"

#include "cipher/blowfish.h"
#include "fileaccess/file_pointer.h"
#include "fileaccess/file_replace.h"
#include "fileaccess/open_file.h"
#include "fileaccess/paths.h"
#include "host/host_adapter.h"
#include "host/xtra_state.h"
#include "platform/platform.h"

namespace tarvex {
namespace {

// The largest content a block of size + 4 bytes can hold.
constexpr uint64_t largestWholeFile = 0xFFFFFFFFu - 4u;

// The new content of a replaced file: the bytes as they are.
class BytesWriter final : public ContentWriter {
public:
    BytesWriter(const char* bytes, uint32_t length) : bytes_(bytes), length_(length) {}
    bool write(FileHandle file) override { return length_ == 0 || writeBlock(file, bytes_, length_, writePlain); }

private:
    const char* bytes_;
    uint32_t length_;
};

// Takes the `length` bytes that an insert put before the `size` bytes of a
// file out again: the old bytes move back to the start, front to back, and
// the file is cut to its old size.
void takeBackInsert(FileHandle file, uint32_t length, uint64_t size) {
    char buffer[16384];
    for (uint64_t at = 0; at < size;) {
        const uint32_t chunk = size - at < sizeof buffer ? static_cast<uint32_t>(size - at) : sizeof buffer;
        uint32_t got = 0;
        if (!seekToPosition(file, at + length) || !readBytes(file, buffer, chunk, got) || got != chunk ||
            !seekToPosition(file, at) || !platform::writeHandle(file, buffer, chunk).ok)
            break;
        at += chunk;
    }
    platform::setHandleSize(file, size);
}

// Appends or inserts at the start, in place: the final size is reserved
// first, a failure leaves the old content as it was, and what was written is
// flushed before the call answers.
ResultCode addInPlace(const char* path, const char* data, uint32_t length, WholeFileMode mode) {
    FileHandle file = noFile;
    const bool existed = isFile(path);
    const uint32_t flags = mode == wholeAppend ? openWrite | openOrCreate : openRead | openWrite | openOrCreate;
    const ResultCode opened = openFile(path, flags, file);
    if (opened != resultOk) return opened;
    ResultCode code = resultOk;
    uint64_t size = 0;
    if (!platform::handleSize(file, size).ok) {
        code = mode == wholeAppend ? resultWriteFailed : resultReadFailed;
    } else if (mode == wholeInsert && size + length > largestWholeFile) {
        // The file would outgrow 32-bit sizes.
        code = resultOutOfMemory;
    } else if (length > 0 && mode == wholeAppend) {
        code = seekFrom(file, 0, "end") && overwriteAt(file, data, length) ? resultOk : resultWriteFailed;
    } else if (length > 0) {
        const InsertOutcome outcome =
            seekToPosition(file, 0) ? insertAt(file, data, length) : InsertOutcome::writeFailed;
        code = outcome == InsertOutcome::done         ? resultOk
               : outcome == InsertOutcome::readFailed ? resultReadFailed
                                                      : resultWriteFailed;
    }
    if (code == resultOk && (length > 0 || !existed) && !flushWrittenInPlace(file, path, !existed)) {
        // Not surely on the disk: the new bytes come out again, so that a
        // script that tries again does not write them twice.
        if (mode == wholeInsert)
            takeBackInsert(file, length, size);
        else
            platform::setHandleSize(file, size);
        code = resultWriteFailed;
    }
    closeFile(file);
    return code;
}

// Writes a zero into every page of the first `bytes` of a zero-filled block,
// which the read is to fill: a read into pages never touched can cost two
// faults a page (where the system reads the buffer before it writes it, as
// wine does, the first fault maps a page of zeros to be copied at the
// second); touched first, one each.
void touchPages(char* block, uint32_t bytes) {
    constexpr uint32_t pageBytes = 4096;
    for (uint32_t at = 0; at < bytes; at += pageBytes) block[at] = 0;
}

}  // namespace

bool flushWrittenInPlace(FileHandle file, const char* path, bool made) {
    return platform::flushHandle(file).ok && (!made || platform::flushFolderOf(path).ok);
}

char* readWholeFile(const char* path, uint32_t& size, WholeFileRoom room) {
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
    if (!platform::handleSize(file, fileBytes).ok) {
        code = resultReadFailed;
    } else if (fileBytes > largestWholeFile ||
               (room == WholeFileRoom::decipher && textRoomBytes(static_cast<uint32_t>(fileBytes)) == 0)) {
        code = resultOutOfMemory;
    } else {
        const uint32_t wanted = static_cast<uint32_t>(fileBytes);
        const uint32_t deciphered = room == WholeFileRoom::decipher ? textRoomBytes(wanted) : 0;
        host::HostBlock block(deciphered > wanted + 4 ? deciphered : wanted + 4);
        if (!block) {
            code = resultOutOfMemory;
        } else {
            touchPages(block.get(), wanted);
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
    ResultCode code = resultOk;
    if (mode == wholeWrite) {
        BytesWriter writer(data, length);
        code = replaceContent(path, writer, length);
    } else {
        code = addInPlace(path, data, length, mode);
    }
    storeResult(code);
    return code;
}

}  // namespace tarvex
