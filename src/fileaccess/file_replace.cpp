// Writing beside a file and replacing it.
#include "fileaccess/file_replace.h"

#include <cstring>

#include "fileaccess/file_pointer.h"
#include "fileaccess/paths.h"
#include "host/xtra_state.h"
#include "platform/platform.h"

namespace tarvex {

namespace {

// The name of the new content while it is written: the file's own name with
// a suffix, in the same folder, so that the replacement stays on one volume.
constexpr char besideSuffix[] = ".tarvex-new";

bool besideName(const char* path, char* out, size_t capacity) {
    const size_t length = std::strlen(path);
    if (length + sizeof besideSuffix > capacity) return false;
    std::memcpy(out, path, length);
    std::memcpy(out + length, besideSuffix, sizeof besideSuffix);
    return true;
}

// No file could be made beside it: the content goes in place, the size
// reserved first so that a full disk fails before the old content is touched.
ResultCode writeInPlace(FileHandle file, ContentWriter& writer, uint64_t sizeHint) {
    if (sizeHint > 0 && !platform::reserveSize(file, sizeHint).ok) {
        uint64_t ignored = 0;
        if (platform::handleSize(file, ignored).ok) platform::setHandleSize(file, ignored);
        return resultWriteFailed;
    }
    if (!seekToPosition(file, 0)) return resultWriteFailed;
    if (!writer.write(file)) return resultWriteFailed;
    return platform::truncateAtPointer(file).ok ? resultOk : resultWriteFailed;
}

}  // namespace

ResultCode replaceContent(const char* path, ContentWriter& writer, uint64_t sizeHint) {
    FileHandle target = noFile;
    const ResultCode opened = openFile(path, openWrite | openOrCreate, target);
    if (opened != resultOk) return opened;

    char beside[pathCapacity + sizeof besideSuffix + 1] = {};
    FileHandle fresh = noFile;
    if (!besideName(path, beside, sizeof beside) ||
        !platform::openHandle(beside, platform::Access::readWrite, platform::Disposition::createAlways,
                              platform::Sharing::exclusive, fresh)
             .ok) {
        const ResultCode code = writeInPlace(target, writer, sizeHint);
        closeFile(target);
        return code;
    }
    const bool written = (sizeHint == 0 || platform::reserveSize(fresh, sizeHint).ok) && writer.write(fresh) &&
                         platform::truncateAtPointer(fresh).ok;
    platform::closeHandle(fresh);
    // Windows replaces no file that is open, ours included.
    closeFile(target);
    if (written && platform::replaceFile(beside, path).ok) return resultOk;
    platform::removeFile(beside);
    return resultWriteFailed;
}

}  // namespace tarvex
