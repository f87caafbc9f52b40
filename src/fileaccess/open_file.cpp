// Opening files by name for exclusive use, and the set of file numbers that
// tvGetFile has handed out. Only a number in that set reaches the system: a
// stray number from a script (1, say, which the host itself may hold open)
// behaves as a number that names no open file.
#include "fileaccess/open_file.h"

#include "fileaccess/file_calls.h"
#include "fileaccess/paths.h"
#include "fileaccess/read_ahead.h"
#include "host/xtra_state.h"

namespace tarvex {

namespace {

// The numbers handed out and not yet closed, each with its read-ahead
// buffer and what the library knows of it: a plain array, since the library has no global constructors and
// open files outlive every instance (and the library itself, should the host
// unload it with files open).
struct HandedOut {
    FileHandle file;
    bool writable;  // opened for writing: flushed when it is closed
    ReadAhead ahead;
    FileFacts facts;
};
constexpr uint32_t handedOutCapacity = 4096;
HandedOut handedOut[handedOutCapacity];
uint32_t handedOutCount = 0;
// The index found last: a loop of reads asks for the same file each time.
uint32_t lastFound = 0;

bool remember(FileHandle file, bool writable) {
    if (handedOutCount == handedOutCapacity) return false;
    handedOut[handedOutCount++] = HandedOut{file, writable, ReadAhead{}, factsOfOpenedFile};
    return true;
}

// The index of a handed-out number, or handedOutCount when it is not one.
uint32_t indexOf(int32_t fileNum) {
    if (lastFound < handedOutCount && handedOut[lastFound].file == fileNum) return lastFound;
    uint32_t i = 0;
    while (i < handedOutCount && handedOut[i].file != fileNum) ++i;
    if (i < handedOutCount) lastFound = i;
    return i;
}

platform::Access accessOf(uint32_t flags) {
    const bool read = flags & openRead;
    const bool write = flags & openWrite;
    if (read && write) return platform::Access::readWrite;
    if (read) return platform::Access::read;
    if (write) return platform::Access::write;
    return platform::Access::none;
}

platform::Disposition dispositionOf(uint32_t flags) {
    if (flags & openOrCreate) return platform::Disposition::openAlways;
    if (flags & openReplace) return platform::Disposition::createAlways;
    return platform::Disposition::openExisting;
}

}  // namespace

ResultCode openFile(const char* path, uint32_t flags, FileHandle& file) {
    file = noFile;
    // An empty path is a name that gives no path (one too long, say).
    if (!path || !path[0]) return resultOpenFailed;
    char folder[pathCapacity + 1] = {};
    uint32_t madeFrom = 0;
    // The file may be one that a script holds (the open is then refused).
    settleAll();
    if (!isFile(path)) {
        if ((flags & openRead) && !(flags & openWrite)) return resultReadFailed;
        if ((flags & openWrite) && (flags & (openReplace | openOrCreate))) {
            folderOfPath(path, folder, pathCapacity);
            // A name without a folder part lies in the current folder, which exists.
            if (folder[0] && !createFolders(folder, &madeFrom)) return resultFolderFailed;
        }
    }
    FileHandle opened = noFile;
    if (!platform::openHandle(path, accessOf(flags), dispositionOf(flags), platform::Sharing::exclusive, opened).ok) {
        // The folders made for the file go again with it.
        removeMadeFolders(folder, madeFrom);
        return resultOpenFailed;
    }
    file = opened;
    return resultOk;
}

void closeFile(FileHandle file) { platform::closeHandle(file); }

int32_t openScriptFile(const char* name, const char* mode) {
    char path[pathCapacity + 1] = {};
    resolvePath(name, path, pathCapacity);
    uint32_t flags = openRead;
    for (const char* m = mode ? mode : ""; *m; ++m)
        if (*m == 'w' || *m == 'W') flags |= openWrite;
    flags |= openReplace | openOrCreate;
    FileHandle file = noFile;
    ResultCode code = openFile(path, flags, file);
    if (code == resultOk && !remember(file, flags & openWrite)) {
        closeFile(file);
        file = noFile;
        code = resultOpenFailed;
    }
    storeResult(code);
    return code == resultOk ? file : noFile;
}

FileHandle scriptFile(int32_t fileNum) {
    if (fileNum == noFile) return noFile;
    return indexOf(fileNum) < handedOutCount ? fileNum : noFile;
}

void closeScriptFile(int32_t fileNum) {
    const uint32_t i = indexOf(fileNum);
    if (fileNum == noFile || i == handedOutCount) return;
    releaseReadAhead(fileNum, handedOut[i].ahead);
    releaseReserved(fileNum);
    // What the script wrote reaches the disk before the file is let go;
    // tvCloseFile reports nothing, whatever the flush gives.
    if (handedOut[i].writable) platform::flushHandle(fileNum);
    handedOut[i] = handedOut[--handedOutCount];
    closeFile(fileNum);
}

ReadAhead* readAheadOf(FileHandle file) {
    if (file == noFile) return nullptr;
    const uint32_t i = indexOf(file);
    return i < handedOutCount ? &handedOut[i].ahead : nullptr;
}

FileFacts* factsOf(FileHandle file) {
    if (file == noFile) return nullptr;
    const uint32_t i = indexOf(file);
    return i < handedOutCount ? &handedOut[i].facts : nullptr;
}

uint32_t scriptFileCount() { return handedOutCount; }

FileHandle scriptFileAt(uint32_t index, ReadAhead*& ahead) {
    ahead = &handedOut[index].ahead;
    return handedOut[index].file;
}

}  // namespace tarvex
