// The OS layer: exactly what the file operations need, one implementation per
// system (posix.cpp, win32.cpp). Nothing outside this folder includes a system
// header.
#pragma once

#include <cstdint>

namespace tarvex::platform {

// A system file handle as a small non-zero integer; 0 names no file, and every
// operation on it fails without reaching the system.
using FileHandle = int32_t;
constexpr FileHandle noFile = 0;

// A code plus the OS error number taken right at the failing call. Out-arguments
// mean something only when `ok` is true.
struct PlatformResult {
    bool ok;
    int osError;
};

enum class Access { none, read, write, readWrite };
enum class Disposition {
    openExisting,  // only an existing file
    createAlways,  // a new empty file, emptying an existing one
    openAlways,    // an existing file as it is, or a new empty one
};
enum class Sharing {
    exclusive,  // no other open of the file succeeds meanwhile, nor this one while another holds it
    shared,     // others may read and write meanwhile; fails while someone holds it exclusively
};
enum class Origin { start, current, end };
enum class FileKind { missing, regular, folder, other };

// Opens `path`. An exclusive open that finds the file held fails before
// anything is emptied.
PlatformResult openFile(const char* path, Access access, Disposition disposition, Sharing sharing, FileHandle& file);
// Reads up to `size` bytes at the file pointer into `buffer`. `bytesRead`
// says how many arrived; fewer than asked means the end of the file.
PlatformResult readFile(FileHandle file, void* buffer, uint32_t size, uint32_t& bytesRead);
// Writes `size` bytes at the file pointer; fails unless all were written.
PlatformResult writeFile(FileHandle file, const void* buffer, uint32_t size);
// Moves the pointer to origin + distance. A target before the start is
// refused and the pointer stays; one past the end is accepted.
PlatformResult seekFile(FileHandle file, int64_t distance, Origin origin, uint64_t& position);
// Cuts (or extends) the file at the pointer; the pointer stays.
PlatformResult truncateAtPointer(FileHandle file);
// Makes sure the file's storage reaches `size` bytes, extending it when it is
// shorter (the new bytes are zero). A full disk or a size limit fails here.
// The pointer stays where it was.
PlatformResult reserveSize(FileHandle file, uint64_t size);
// Sets the file's length to exactly `size`; the pointer stays.
PlatformResult setFileLength(FileHandle file, uint64_t size);
PlatformResult fileSize(FileHandle file, uint64_t& size);
void closeFile(FileHandle file);
FileKind fileStatus(const char* path);
// Creates one folder; false when it could not be created (it may exist).
bool makeFolder(const char* path);
// Removes one empty folder; false when it could not be removed.
bool removeFolder(const char* path);
// The per-user application-data folder, NUL-terminated within `capacity`,
// without a guaranteed trailing separator; false when it cannot be had.
bool appDataFolder(char* out, uint32_t capacity);

// The level separator of paths on this system, the other character the
// system takes as one too (Windows takes the slash as well), and whether a
// path may begin with a drive ("C:").
#if defined(_WIN32)
constexpr char separator = '\\';
constexpr char otherSeparator = '/';
constexpr bool hasDrives = true;
#else
constexpr char separator = '/';
constexpr char otherSeparator = '/';
constexpr bool hasDrives = false;
#endif

constexpr bool isSeparator(char c) { return c == separator || c == otherSeparator; }

}  // namespace tarvex::platform
