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

// A code plus the OS error number taken right at the failing call (errno, or
// the Windows error code). Out-arguments mean something only when `ok` is
// true. No result code depends on the error: a failed open is a refused open
// whatever the reason, a failed write a failed write; the number is there
// for the fault seam and for whoever debugs.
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

// --- The fault seam, for tests and `tarvex run --fail-io`: one switch that
// makes a chosen OS operation fail as the system would, before the system is
// asked, in both backends alike. Off at load.
enum class Operation : uint32_t {
    open = 1,           // openHandle, makeBesideFile, removeLeftovers (the folder's listing)
    read = 2,           // readHandle
    write = 4,          // writeHandle
    reserve = 8,        // reserveSize
    move = 16,          // seekHandle, the pointer move or query
    cut = 32,           // truncateAtPointer, setHandleSize
    makeFolder = 64,    // makeFolder
    replace = 128,      // placeBesideFile: naming the new file, putting it in the old one's place
    permissions = 256,  // takePermissions
    flush = 512,        // flushHandle, flushFolderOf
};
constexpr uint32_t everyOperation = 1023;
// The errors a fault can give; each backend turns them into its native number.
enum class FaultError : uint32_t { io, diskFull, denied, inUse, tooLarge, notFound };
constexpr uint64_t unlimitedSpace = ~uint64_t{0};
struct FaultPlan {
    uint32_t operations = everyOperation;  // the operations that are counted
    uint32_t failAt = 0;                   // the nth counted operation fails (1: the next); 0: none
    bool andAfter = false;                 // every counted operation from the nth on fails
    FaultError error = FaultError::io;
    // Disk full once files have grown by this many bytes: a write that
    // crosses it writes what fits and fails; a reservation past it fails whole.
    uint64_t spaceBytes = unlimitedSpace;
    // False: the system makes no unnamed files, as some file systems cannot,
    // so a replace names its new file from the start (Linux).
    bool unnamedFiles = true;
    // Flushes answer at once without reaching the disk, to measure their cost.
    bool flushesSkipped = false;
};
// Arms the plan and starts counting from 0.
void setFaults(const FaultPlan& plan);
// Switches the seam off.
void clearFaults();
// The operations counted since setFaults.
uint32_t countedOperations();
// Told of each operation the armed seam counts, as it is counted and before
// the system is asked: its number from 1 and whether the plan fails it.
using FaultObserver = void (*)(uint32_t number, Operation operation, bool fails);
// Sets the observer (null: none). It stays through setFaults and clearFaults.
void watchFaults(FaultObserver observer);
// The kinds of the operations failed since setFaults, as a set of Operation bits.
uint32_t failedOperations();

// Opens `path`. An exclusive open that finds the file held fails before
// anything is emptied.
PlatformResult openHandle(const char* path, Access access, Disposition disposition, Sharing sharing, FileHandle& file);
// Reads up to `size` bytes at the file pointer into `buffer`. `bytesRead`
// says how many arrived; fewer than asked means the end of the file.
PlatformResult readHandle(FileHandle file, void* buffer, uint32_t size, uint32_t& bytesRead);
// Writes `size` bytes at the file pointer; fails unless all were written.
PlatformResult writeHandle(FileHandle file, const void* buffer, uint32_t size);
// Moves the pointer to origin + distance. A target before the start is
// refused and the pointer stays; one past the end is accepted.
PlatformResult seekHandle(FileHandle file, int64_t distance, Origin origin, uint64_t& position);
// Cuts (or extends) the file at the pointer; the pointer stays.
PlatformResult truncateAtPointer(FileHandle file);
// Makes sure the file's storage reaches `size` bytes, extending it when it is
// shorter (the new bytes are zero). A full disk or a size limit fails here.
// The pointer stays where it was.
PlatformResult reserveSize(FileHandle file, uint64_t size);
// Sets the file's length to exactly `size`; the pointer stays.
PlatformResult setHandleSize(FileHandle file, uint64_t size);
PlatformResult handleSize(FileHandle file, uint64_t& size);
// Reserves the storage for the bytes from `from` up to `to` without changing
// the file's length, so that writing them later cannot meet a full disk; a
// cut or a close gives back what lies past the length. Fails for a full disk
// or past the file-size limit, and with `cannotReserve` as its error where
// the file system reserves nothing past the length (then nothing changed).
PlatformResult reserveSpace(FileHandle file, uint64_t from, uint64_t to);
constexpr int cannotReserve = -1;
void closeHandle(FileHandle file);
FileKind fileStatus(const char* path);
// Removes a file; false when it could not be removed.
bool removeFile(const char* path);
// Creates one folder; false when it could not be created (it may exist).
bool makeFolder(const char* path);
// Removes one empty folder; false when it could not be removed.
bool removeFolder(const char* path);
// The per-user application-data folder, NUL-terminated within `capacity`,
// without a guaranteed trailing separator; false when it cannot be had.
bool userDataFolder(char* out, uint32_t capacity);

// --- Replacing a file whole. The new content goes into a new file beside the
// old one that no one else can name or aim, is flushed, and takes the old
// one's place in one step; then the folder is flushed.

// The longest path the system takes (0: none below the library's own 1024
// characters).
#if defined(_WIN32)
constexpr uint32_t longestPath = 259;
#else
constexpr uint32_t longestPath = 0;
#endif
// The random characters (0-9, a-z) that end the name of a beside file.
constexpr uint32_t besideRandomLength = 12;
constexpr uint32_t besidePathCapacity = 1100;

// A new file made to take another's place. `named` says whether `path` is its
// name; an unnamed file (Linux) keeps there the stem it is named from when it
// takes the old one's place.
struct BesideFile {
    FileHandle file = noFile;
    bool named = false;
    char path[besidePathCapacity] = {};
};

// The longest last part a name may have in the folder that holds `path`
// (255 where the system cannot tell).
uint32_t longestNamePartBeside(const char* path);
// Makes a new empty file for reading and writing in the folder of `stem`,
// which no one else can open: unnamed where the system can (Linux, mode
// 0600), otherwise named `stem` plus random characters, created new (never
// at a name that is taken, which is tried again with other characters, and
// never through a link). POSIX gives it mode 0600; Windows holds it with no
// sharing, marks it hidden, system and temporary, and deletes it should the
// process end before it takes the old one's place.
PlatformResult makeBesideFile(const char* stem, BesideFile& beside);
// Gives the beside file the permissions of `old`, the open file it is to
// replace, through their handles: POSIX the mode bits (and the owner and
// group where this user may give them); Windows the hidden, system and
// archive attributes, and the access list when the old file's was set apart
// from its folder's (otherwise both have the folder's).
PlatformResult takePermissions(FileHandle old, const BesideFile& beside);
// Flushes what was written through the file to the disk.
PlatformResult flushHandle(FileHandle file);
// Puts the beside file in the place of the file at `path` in one step (a
// reader sees the old file or the new one, never a mix) and closes it and
// `old`, the open file at `path`, each when the system allows: Windows
// replaces no open file, while POSIX keeps `old` locked until the new file
// stands. On failure the beside file is removed and `path` keeps the old one.
PlatformResult placeBesideFile(BesideFile& beside, const char* path, FileHandle old);
// Closes and removes a beside file that is not to take any place.
void discardBesideFile(BesideFile& beside);
// Flushes the folder that holds `path`, so that a name made or replaced in it
// survives a power loss.
PlatformResult flushFolderOf(const char* path);
// Removes what interrupted replaces left in the folder of `stem`: the files
// named `stem` plus random characters as makeBesideFile names them, and only
// those that are this user's own regular files with no other name (never a
// link, a folder or anyone else's file; on Windows only files that still
// carry the mark makeBesideFile gives them).
void removeLeftovers(const char* stem);
// Whether the system refused for want of permission.
bool refusedAccess(const PlatformResult& result);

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
