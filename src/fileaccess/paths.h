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
// name stays as it is. `out` must be all zero; the result is cut to
// `capacity` characters. Cannot fail.
void resolvePath(const char* name, char* out, uint32_t capacity);
// The user's application-data folder with a trailing separator; `out` stays
// untouched when the folder cannot be had.
void appDataFolder(char* out);
void addTrailingBackslash(char* path);
void removeTrailingBackslash(char* path);
// The drive and folder part of `path`, up to and including its last separator.
void folderOfPath(const char* path, char* out, uint32_t capacity);
bool isFile(const char* path);
bool isFolder(const char* path);
// Creates the folder and every missing level above it; true when the folder
// exists afterwards.
bool createFolders(const char* folder);

}  // namespace tarvex
