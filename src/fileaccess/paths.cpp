// Path resolution and folder creation. Every buffer holds at most
// pathCapacity characters plus the terminator. A name whose path does not fit
// is refused rather than cut, so that two names never reach one file.
//
// The same name reaches the same place on every system: the folder step takes
// as level separators exactly the characters the system's open takes (slash
// and backslash on Windows; the slash elsewhere, where a name's backslashes
// have become slashes by then). A path that begins with a drive ("C:") names
// nothing on a system without drives.
#include "fileaccess/paths.h"

#include <cstring>

#include "host/host_adapter.h"
#include "platform/platform.h"

namespace tarvex {

namespace {

using platform::isSeparator;
using platform::separator;

// Appends all of `text` to the text in `out`; false, with `out` unchanged,
// when more than `capacity` characters would stand in it.
bool append(char* out, uint32_t capacity, const char* text) {
    const size_t length = std::strlen(out);
    const size_t extra = std::strlen(text);
    if (length > capacity || extra > capacity - length) return false;
    std::memcpy(out + length, text, extra + 1);
    return true;
}

bool copy(char* out, uint32_t capacity, const char* text) {
    out[0] = '\0';
    return append(out, capacity, text);
}

bool isPathMark(char c) { return c == '\\' || c == '/' || c == ':'; }

bool hasFolderPart(const char* name) {
    for (; *name; ++name)
        if (isPathMark(*name)) return true;
    return false;
}

bool hasDrive(const char* path) { return path[0] != '\0' && path[1] == ':'; }

// A path on a drive, where the system has none.
bool namesNothing(const char* path) { return !platform::hasDrives && hasDrive(path); }

// The length of the path's root, which a folder scan never takes as a level
// of its own: a drive with its separator ("C:\"), a drive alone ("C:"), a
// leading separator ("/"); nothing in a relative path.
size_t rootLength(const char* path) {
    if (hasDrive(path)) return isSeparator(path[2]) ? 3 : 2;
    return isSeparator(path[0]) ? 1 : 0;
}

// The path of a name into `out` (empty); false when it does not fit.
bool resolveInto(const char* name, char* out, uint32_t capacity) {
    if (!hasFolderPart(name)) {
        appDataFolder(out);
        return append(out, capacity, name);
    }
    if (name[0] == '@' && host::hasMoviePathService()) {
        // One character more than a path holds: an expansion that fills it
        // may have been cut, and then the rest of the name does not fit.
        char expanded[pathCapacity + 2] = {};
        // A host that cannot expand "@" leaves the name as it is.
        if (host::resolveMoviePath("@", expanded, pathCapacity + 2)) {
            if (!append(expanded, pathCapacity, name + 1)) return false;
            // The first two characters stay, so that a drive letter's colon survives.
            const size_t length = std::strlen(expanded);
            for (size_t i = 2; i < length; ++i)
                if (isPathMark(expanded[i])) expanded[i] = separator;
            return copy(out, capacity, expanded);
        }
    }
    if (!copy(out, capacity, name)) return false;
    // Where the system's separator is the slash, a script's backslash
    // separates levels all the same, as on Windows.
    if (separator != '\\')
        for (char* c = out; *c; ++c)
            if (*c == '\\') *c = separator;
    return true;
}

}  // namespace

void resolvePath(const char* name, char* out, uint32_t capacity) {
    if (!resolveInto(name ? name : "", out, capacity)) out[0] = '\0';
}

void appDataFolder(char* out) {
    char folder[pathCapacity + 1] = {};
    if (!platform::userDataFolder(folder, pathCapacity + 1)) return;
    copy(out, pathCapacity, folder);
    addTrailingSeparator(out);
}

void addTrailingSeparator(char* path) {
    const size_t length = std::strlen(path);
    if (length == 0 || isSeparator(path[length - 1]) || length >= pathCapacity) return;
    path[length] = separator;
    path[length + 1] = '\0';
}

void removeTrailingSeparator(char* path) {
    const size_t length = std::strlen(path);
    if (length > rootLength(path) && isSeparator(path[length - 1])) path[length - 1] = '\0';
}

void folderOfPath(const char* path, char* out, uint32_t capacity) {
    out[0] = '\0';
    if (!path) return;
    const size_t length = std::strlen(path);
    size_t end = hasDrive(path) ? 2 : 0;
    for (size_t i = end; i < length; ++i)
        if (isSeparator(path[i])) end = i + 1;
    if (end > capacity) end = capacity;
    std::memcpy(out, path, end);
    out[end] = '\0';
}

bool isFile(const char* path) {
    return path && !namesNothing(path) && platform::fileStatus(path) == platform::FileKind::regular;
}

bool isFolder(const char* path) {
    if (!path || namesNothing(path)) return false;
    char folder[pathCapacity + 1] = {};
    if (!copy(folder, pathCapacity, path)) return false;
    removeTrailingSeparator(folder);
    return platform::fileStatus(folder) == platform::FileKind::folder;
}

bool createFolders(const char* folder, uint32_t* madeFrom) {
    if (madeFrom) *madeFrom = 0;
    if (!folder || namesNothing(folder)) return false;
    char path[pathCapacity + 1] = {};
    if (!copy(path, pathCapacity, folder)) return false;
    removeTrailingSeparator(path);
    if (isFolder(path)) return true;
    const size_t length = std::strlen(path);
    const size_t root = rootLength(path);
    // Nothing but a root, a missing drive say: there is nothing to make.
    if (length <= root) return false;
    // Outermost level first; a level that exists already simply fails. Once
    // one level is made, every level inside it is new as well.
    uint32_t made = 0;
    for (size_t p = root; p < length; ++p) {
        if (!isSeparator(path[p])) continue;
        const char level = path[p];
        path[p] = '\0';
        if (platform::makeFolder(path) && made == 0) made = static_cast<uint32_t>(p);
        path[p] = level;
    }
    if (platform::makeFolder(path) && made == 0) made = static_cast<uint32_t>(length);
    if (isFolder(path)) {
        if (madeFrom) *madeFrom = made;
        return true;
    }
    removeMadeFolders(path, made);
    return false;
}

void removeMadeFolders(const char* folder, uint32_t madeFrom) {
    if (!folder || madeFrom == 0) return;
    char path[pathCapacity + 1] = {};
    if (!copy(path, pathCapacity, folder)) return;
    removeTrailingSeparator(path);
    size_t length = std::strlen(path);
    if (madeFrom > length) return;
    platform::removeFolder(path);
    while (length > madeFrom) {
        --length;
        if (!isSeparator(path[length])) continue;
        path[length] = '\0';
        platform::removeFolder(path);
    }
}

}  // namespace tarvex
