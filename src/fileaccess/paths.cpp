// Path resolution and folder creation. Every buffer holds at most
// pathCapacity characters plus the terminator; copies and appends are cut to
// fit. The system's separator stands where the rules speak of the backslash.
#include "fileaccess/paths.h"

#include <cstring>

#include "host/host_adapter.h"
#include "platform/platform.h"

namespace tarvex {

namespace {

using platform::separator;

// Appends `text` to the text in `out`, cut so that at most `capacity`
// characters stand in it.
void appendCut(char* out, uint32_t capacity, const char* text) {
    size_t length = std::strlen(out);
    while (length < capacity && *text) out[length++] = *text++;
    out[length] = '\0';
}

void copyCut(char* out, uint32_t capacity, const char* text) {
    out[0] = '\0';
    appendCut(out, capacity, text);
}

bool isPathMark(char c) { return c == '\\' || c == '/' || c == ':'; }

bool hasFolderPart(const char* name) {
    for (; *name; ++name)
        if (isPathMark(*name)) return true;
    return false;
}

}  // namespace

void resolvePath(const char* name, char* out, uint32_t capacity) {
    if (!name) name = "";
    if (!hasFolderPart(name)) {
        appDataFolder(out);
        appendCut(out, capacity, name);
        return;
    }
    copyCut(out, capacity, name);
    if (name[0] != '@' || !host::hasMoviePathService()) return;
    char expanded[pathCapacity + 1] = {};
    // A host that cannot expand "@" leaves the name as it is.
    if (!host::resolveMoviePath("@", expanded, pathCapacity)) return;
    expanded[pathCapacity] = '\0';
    appendCut(expanded, pathCapacity, name + 1);
    // The first two characters stay, so that a drive letter's colon survives.
    const size_t length = std::strlen(expanded);
    for (size_t i = 2; i < length; ++i)
        if (isPathMark(expanded[i])) expanded[i] = separator;
    copyCut(out, capacity, expanded);
}

void appDataFolder(char* out) {
    char folder[pathCapacity + 1] = {};
    if (!platform::appDataFolder(folder, pathCapacity + 1)) return;
    copyCut(out, pathCapacity, folder);
    addTrailingBackslash(out);
}

void addTrailingBackslash(char* path) {
    const size_t length = std::strlen(path);
    if (length == 0 || path[length - 1] == separator || length >= pathCapacity) return;
    path[length] = separator;
    path[length + 1] = '\0';
}

void removeTrailingBackslash(char* path) {
    const size_t length = std::strlen(path);
    if (length > platform::rootLength && path[length - 1] == separator) path[length - 1] = '\0';
}

void folderOfPath(const char* path, char* out, uint32_t capacity) {
    out[0] = '\0';
    if (!path) return;
    const size_t length = std::strlen(path);
    size_t end = (length >= 2 && path[1] == ':') ? 2 : 0;
    for (size_t i = end; i < length; ++i)
        if (path[i] == '\\' || path[i] == '/') end = i + 1;
    if (end > capacity) end = capacity;
    std::memcpy(out, path, end);
    out[end] = '\0';
}

bool isFile(const char* path) { return platform::fileStatus(path) == platform::FileKind::regular; }

bool isFolder(const char* path) {
    if (!path) return false;
    char folder[pathCapacity + 1] = {};
    copyCut(folder, pathCapacity, path);
    removeTrailingBackslash(folder);
    return platform::fileStatus(folder) == platform::FileKind::folder;
}

bool createFolders(const char* folder) {
    if (!folder) return false;
    char path[pathCapacity + 1] = {};
    copyCut(path, pathCapacity, folder);
    removeTrailingBackslash(path);
    if (isFolder(path)) return true;
    const size_t length = std::strlen(path);
    if (length < platform::rootLength) return false;
    // Outermost level first; a level that exists already simply fails.
    for (size_t p = platform::rootLength; p < length; ++p) {
        if (path[p] != separator) continue;
        path[p] = '\0';
        platform::makeFolder(path);
        path[p] = separator;
    }
    platform::makeFolder(path);
    return isFolder(path);
}

}  // namespace tarvex
