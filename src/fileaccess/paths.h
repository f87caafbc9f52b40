// Path resolution: script file names to full paths, and the folder operations
// with which missing folders are created before a file.
#pragma once

#include <cstdint>

namespace tarvex {

// Every resolved path holds at most this many characters; buffers that
// receive one hold this plus the terminator.
constexpr uint32_t pathCapacity = 1024;

// The full path for a script's file name: a bare name (no backslash, colon or
// slash) lands in the application-data folder; "@" names with a folder part
// are expanded through the host's path service when it is there; every other
// name stays as it is, except that on systems whose separator is the slash
// its backslashes become slashes. `out` must be all zero. A name whose full
// path does not fit in `capacity` characters leaves `out` empty: an empty
// path names no file, and the open routine refuses it.
void resolvePath(const char* name, char* out, uint32_t capacity);
// The user's application-data folder with a trailing separator; `out` stays
// untouched when the folder cannot be had.
void appDataFolder(char* out);
// Appends the system's separator unless the path is empty or already ends
// with a separator.
void addTrailingSeparator(char* path);
// Removes one trailing separator, unless it belongs to the path's root ("C:\"
// or "/"), which stays a valid root.
void removeTrailingSeparator(char* path);
// The drive and folder part of `path`, up to and including its last separator.
void folderOfPath(const char* path, char* out, uint32_t capacity);
// Whether the path names an existing regular file or folder. A path on a
// drive names neither on a system without drives.
bool isFile(const char* path);
bool isFolder(const char* path);
// Creates the folder and every missing level above it, outermost first; true
// when the folder exists afterwards. A false leaves no level behind that this
// call made. `madeFrom`, when given, receives the length of the outermost
// level that this call made (0 when it made none), for removeMadeFolders.
bool createFolders(const char* folder, uint32_t* madeFrom = nullptr);
// Removes again, innermost first, the levels of `folder` that createFolders
// made, from the level of `madeFrom` characters inwards. A level that is no
// longer empty stays.
void removeMadeFolders(const char* folder, uint32_t madeFrom);

}  // namespace tarvex
