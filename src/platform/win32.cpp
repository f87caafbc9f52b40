// The OS layer on Windows. Exclusive use is share mode 0; a file number is the
// handle's value, which is never 0 and never INVALID_HANDLE_VALUE.
#define WIN32_LEAN_AND_MEAN
#include <shlobj.h>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <ntsecapi.h>

#include <cstdint>
#include <cstring>

#include "platform/beside_names.h"
#include "platform/fault_seam.h"
#include "platform/platform.h"

namespace tarvex::platform {

namespace {

PlatformResult success() { return PlatformResult{true, 0}; }
PlatformResult failure(DWORD error) { return PlatformResult{false, static_cast<int>(error)}; }
PlatformResult lastError() { return failure(GetLastError()); }

// The native number of a fault the seam gives.
DWORD nativeError(FaultError error) {
    switch (error) {
        case FaultError::diskFull:
            return ERROR_DISK_FULL;
        case FaultError::denied:
            return ERROR_ACCESS_DENIED;
        case FaultError::inUse:
            return ERROR_SHARING_VIOLATION;
        case FaultError::tooLarge:
            return ERROR_FILE_TOO_LARGE;
        case FaultError::notFound:
            return ERROR_FILE_NOT_FOUND;
        case FaultError::io:
            break;
    }
    return ERROR_WRITE_FAULT;
}

// True with `result` set when the seam fails this operation.
bool faulted(Operation operation, PlatformResult& result) {
    FaultError error = FaultError::io;
    if (!seam::fails(operation, error)) return false;
    result = failure(nativeError(error));
    return true;
}

HANDLE handleOf(FileHandle file) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(file)); }
FileHandle numberOf(HANDLE handle) { return static_cast<FileHandle>(reinterpret_cast<intptr_t>(handle)); }

DWORD accessMask(Access access) {
    switch (access) {
        case Access::read:
            return GENERIC_READ;
        case Access::write:
            return GENERIC_WRITE;
        case Access::readWrite:
            return GENERIC_READ | GENERIC_WRITE;
        case Access::none:
            break;
    }
    return 0;
}

DWORD creationOf(Disposition disposition) {
    switch (disposition) {
        case Disposition::createAlways:
            return CREATE_ALWAYS;
        case Disposition::openAlways:
            return OPEN_ALWAYS;
        case Disposition::openExisting:
            break;
    }
    return OPEN_EXISTING;
}

DWORD shareMode(Sharing sharing) { return sharing == Sharing::exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE; }

// Sets the pointer and gives where it stands.
bool movePointer(HANDLE handle, int64_t distance, DWORD method, uint64_t& position) {
    LARGE_INTEGER move;
    move.QuadPart = distance;
    LARGE_INTEGER at;
    at.QuadPart = 0;
    if (!SetFilePointerEx(handle, move, &at, method)) return false;
    position = static_cast<uint64_t>(at.QuadPart);
    return true;
}

uint64_t sizeOf(HANDLE handle) {
    LARGE_INTEGER bytes;
    bytes.QuadPart = 0;
    if (!GetFileSizeEx(handle, &bytes)) return 0;
    return static_cast<uint64_t>(bytes.QuadPart);
}

// How many bytes a file's storage grows by when `size` bytes are written at
// its pointer: those past its length and past what is reserved.
uint64_t growthOf(HANDLE handle, uint32_t size) {
    uint64_t at = 0;
    if (!movePointer(handle, 0, FILE_CURRENT, at)) return 0;
    const uint64_t end = at + size;
    const uint64_t length = sizeOf(handle);
    const uint64_t reserved = seam::reservedEnd(numberOf(handle));
    const uint64_t current = reserved > length ? reserved : length;
    return end > current ? end - current : 0;
}

// Sets the end of the file at `size`; the pointer stays.
PlatformResult cutAt(HANDLE handle, uint64_t size) {
    seam::forgetReserved(numberOf(handle));
    uint64_t pointer = 0;
    uint64_t ignored = 0;
    if (!movePointer(handle, 0, FILE_CURRENT, pointer)) return lastError();
    if (!movePointer(handle, static_cast<int64_t>(size), FILE_BEGIN, ignored)) return lastError();
    const bool cut = SetEndOfFile(handle) != 0;
    const DWORD error = GetLastError();
    movePointer(handle, static_cast<int64_t>(pointer), FILE_BEGIN, ignored);
    return cut ? success() : failure(error);
}

}  // namespace

PlatformResult openHandle(const char* path, Access access, Disposition disposition, Sharing sharing, FileHandle& file) {
    file = noFile;
    if (!path || !path[0]) return failure(ERROR_FILE_NOT_FOUND);
    PlatformResult fault{};
    if (faulted(Operation::open, fault)) return fault;
    const HANDLE handle = CreateFileA(path, accessMask(access), shareMode(sharing), nullptr, creationOf(disposition),
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    // Devices, pipes and consoles are not files: reading them could wait forever.
    if (GetFileType(handle) != FILE_TYPE_DISK || numberOf(handle) == noFile) {
        CloseHandle(handle);
        return failure(ERROR_INVALID_NAME);
    }
    file = numberOf(handle);
    return success();
}

PlatformResult readHandle(FileHandle file, void* buffer, uint32_t size, uint32_t& bytesRead) {
    bytesRead = 0;
    if (file == noFile) return failure(ERROR_INVALID_HANDLE);
    PlatformResult fault{};
    if (faulted(Operation::read, fault)) return fault;
    char* at = static_cast<char*>(buffer);
    // Short reads are retried, so fewer bytes than asked always mean the end.
    do {
        DWORD got = 0;
        if (!ReadFile(handleOf(file), at + bytesRead, size - bytesRead, &got, nullptr)) return lastError();
        if (got == 0) break;
        bytesRead += got;
    } while (bytesRead < size);
    return success();
}

PlatformResult writeHandle(FileHandle file, const void* buffer, uint32_t size) {
    if (file == noFile) return failure(ERROR_INVALID_HANDLE);
    PlatformResult fault{};
    if (faulted(Operation::write, fault)) return fault;
    // A full disk under the seam: what fits is written, then the write fails.
    bool full = false;
    if (seam::limitsSpace()) {
        const uint64_t growth = growthOf(handleOf(file), size);
        const uint64_t room = seam::takeSpace(growth);
        if (room < growth) {
            full = true;
            size -= static_cast<uint32_t>(growth - room);
        }
    }
    const char* at = static_cast<const char*>(buffer);
    uint32_t written = 0;
    // A zero-byte write still asks the system, so that a file without write
    // access refuses it.
    do {
        DWORD put = 0;
        if (!WriteFile(handleOf(file), at + written, size - written, &put, nullptr)) return lastError();
        if (put == 0 && size > 0) return failure(ERROR_WRITE_FAULT);
        written += put;
    } while (written < size);
    return full ? failure(ERROR_DISK_FULL) : success();
}

PlatformResult seekHandle(FileHandle file, int64_t distance, Origin origin, uint64_t& position) {
    position = 0;
    if (file == noFile) return failure(ERROR_INVALID_HANDLE);
    PlatformResult fault{};
    if (faulted(Operation::move, fault)) return fault;
    const DWORD method = origin == Origin::start ? FILE_BEGIN : origin == Origin::end ? FILE_END : FILE_CURRENT;
    if (!movePointer(handleOf(file), distance, method, position)) return lastError();
    return success();
}

PlatformResult truncateAtPointer(FileHandle file) {
    if (file == noFile) return failure(ERROR_INVALID_HANDLE);
    PlatformResult fault{};
    if (faulted(Operation::cut, fault)) return fault;
    if (!SetEndOfFile(handleOf(file))) return lastError();
    return success();
}

PlatformResult reserveSize(FileHandle file, uint64_t size) {
    if (file == noFile) return failure(ERROR_INVALID_HANDLE);
    PlatformResult fault{};
    if (faulted(Operation::reserve, fault)) return fault;
    LARGE_INTEGER bytes;
    bytes.QuadPart = 0;
    if (!GetFileSizeEx(handleOf(file), &bytes)) return lastError();
    const uint64_t current = static_cast<uint64_t>(bytes.QuadPart);
    if (current >= size) return success();
    if (seam::limitsSpace() && seam::takeSpace(size - current) < size - current) return failure(ERROR_DISK_FULL);
    // Setting the end allocates the clusters, so a full disk fails here.
    return cutAt(handleOf(file), size);
}

PlatformResult setHandleSize(FileHandle file, uint64_t size) {
    if (file == noFile) return failure(ERROR_INVALID_HANDLE);
    PlatformResult fault{};
    if (faulted(Operation::cut, fault)) return fault;
    return cutAt(handleOf(file), size);
}

PlatformResult handleSize(FileHandle file, uint64_t& size) {
    size = 0;
    if (file == noFile) return failure(ERROR_INVALID_HANDLE);
    LARGE_INTEGER bytes;
    bytes.QuadPart = 0;
    if (!GetFileSizeEx(handleOf(file), &bytes)) return lastError();
    size = static_cast<uint64_t>(bytes.QuadPart);
    return success();
}

namespace {

using SetInformationFunction = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);

// SetFileInformationByHandle, looked up rather than imported, so that the
// library still loads on a system without it; null there.
SetInformationFunction setInformationFunction() {
    static const SetInformationFunction function = []() -> SetInformationFunction {
        const HMODULE kernel = GetModuleHandleA("kernel32.dll");
        const FARPROC address = kernel ? GetProcAddress(kernel, "SetFileInformationByHandle") : nullptr;
        SetInformationFunction found = nullptr;
        std::memcpy(&found, &address, sizeof found);
        return found;
    }();
    return function;
}

}  // namespace

// The file's allocation size, which leaves its end of file where it is. Not
// every system has it (wine, for one, does not).
PlatformResult reserveSpace(FileHandle file, uint64_t from, uint64_t to) {
    if (file == noFile) return failure(ERROR_INVALID_HANDLE);
    PlatformResult fault{};
    if (faulted(Operation::reserve, fault)) return fault;
    if (to <= from) return success();
    const SetInformationFunction setInformation = setInformationFunction();
    if (!setInformation) return failure(static_cast<DWORD>(cannotReserve));
    FILE_ALLOCATION_INFO allocation;
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(to);
    if (!setInformation(handleOf(file), FileAllocationInfo, &allocation, sizeof allocation)) {
        const DWORD error = GetLastError();
        const bool unknown = error == ERROR_CALL_NOT_IMPLEMENTED || error == ERROR_INVALID_PARAMETER ||
                             error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION;
        return failure(unknown ? static_cast<DWORD>(cannotReserve) : error);
    }
    // A full disk under the seam: the reservation goes whole or not at all.
    if (seam::limitsSpace()) {
        const uint64_t length = sizeOf(handleOf(file));
        const uint64_t before = seam::reservedEnd(file) > length ? seam::reservedEnd(file) : length;
        if (to > before && !seam::takeAllSpace(to - before)) return failure(ERROR_DISK_FULL);
        if (to > before) seam::noteReserved(file, to);
    }
    return success();
}

void closeHandle(FileHandle file) {
    seam::forgetReserved(file);
    if (file != noFile) CloseHandle(handleOf(file));
}

FileKind fileStatus(const char* path) {
    if (!path || !path[0]) return FileKind::missing;
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::missing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return FileKind::other;
    return FileKind::regular;
}

bool removeFile(const char* path) { return path && DeleteFileA(path) != 0; }

bool makeFolder(const char* path) {
    PlatformResult fault{};
    if (!path || faulted(Operation::makeFolder, fault)) return false;
    return CreateDirectoryA(path, nullptr) != 0;
}

bool removeFolder(const char* path) { return path && RemoveDirectoryA(path) != 0; }

namespace {

using FolderPathFunction = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);

// The shell's folder lookup, from the system folder's shell32.dll the first
// time a name needs it. The library does not import the shell: it brings the
// windowing libraries with it, which a process that never asks for the
// folder would otherwise start for nothing. Null when it cannot be had.
FolderPathFunction folderPathFunction() {
    static const FolderPathFunction function = []() -> FolderPathFunction {
        char path[MAX_PATH + 16] = {};
        const UINT length = GetSystemDirectoryA(path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return nullptr;
        std::memcpy(path + length, "\\shell32.dll", sizeof "\\shell32.dll");
        const HMODULE shell = LoadLibraryA(path);
        if (!shell) return nullptr;
        const FARPROC address = GetProcAddress(shell, "SHGetFolderPathA");
        FolderPathFunction found = nullptr;
        std::memcpy(&found, &address, sizeof found);
        return found;
    }();
    return function;
}

}  // namespace

// The shell's per-user application-data folder (CSIDL_APPDATA).
bool userDataFolder(char* out, uint32_t capacity) {
    char folder[MAX_PATH + 1] = {};
    const FolderPathFunction folderPath = folderPathFunction();
    if (!folderPath || folderPath(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK) return false;
    const size_t length = std::strlen(folder);
    if (length == 0 || length >= capacity) return false;
    std::memcpy(out, folder, length + 1);
    return true;
}

namespace {

// The attributes a beside file is made with: hidden while it is written, and
// the mark by which a leftover is known as one (a link cannot be told from
// its target everywhere, but it does not carry this mark unless its target
// does).
constexpr DWORD besideAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY;
constexpr DWORD besideMark = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
// The attributes a replaced file passes on.
constexpr DWORD keptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Where the last part of `path` begins: behind its last separator, or behind
// the drive of "C:name".
const char* lastPart(const char* path) {
    const char* part = path;
    for (const char* c = path; *c; ++c)
        if (isSeparator(*c) || (*c == ':' && c == path + 1)) part = c + 1;
    return part;
}

// `stem` followed by random characters, in `out`.
bool randomName(const char* stem, char (&out)[besidePathCapacity]) {
    uint8_t bytes[besideRandomLength] = {};
    const bool drawn = RtlGenRandom(bytes, sizeof bytes);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const uint64_t seed = static_cast<uint64_t>(now.QuadPart) ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 40);
    return beside::randomName(stem, drawn ? bytes : nullptr, seed, out);
}

bool setDeletion(HANDLE handle, bool deleted) {
    FILE_DISPOSITION_INFO disposition;
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Whether the file's owner is the user this process runs as.
bool ownedByThisUser(HANDLE handle) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    bool same = false;
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        union {
            TOKEN_USER user;
            char bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
        } info;
        DWORD length = 0;
        same = GetTokenInformation(token, TokenUser, &info, sizeof info, &length) && owner &&
               EqualSid(owner, info.user.User.Sid);
        CloseHandle(token);
    }
    LocalFree(descriptor);
    return same;
}

}  // namespace

// What NTFS, FAT32 and exFAT take alike.
uint32_t longestNamePartBeside(const char*) { return 255; }

PlatformResult makeBesideFile(const char* stem, BesideFile& beside) {
    beside = BesideFile{};
    if (!stem || std::strlen(stem) + besideRandomLength >= sizeof beside.path)
        return failure(ERROR_FILENAME_EXCED_RANGE);
    PlatformResult fault{};
    if (faulted(Operation::open, fault)) return fault;
    for (uint32_t attempt = 0; attempt < beside::namingAttempts; ++attempt) {
        if (!randomName(stem, beside.path)) return failure(ERROR_FILENAME_EXCED_RANGE);
        // CREATE_NEW opens nothing that stands at the name, a link included.
        const HANDLE handle = CreateFileA(beside.path, GENERIC_READ | GENERIC_WRITE | DELETE | READ_CONTROL | WRITE_DAC,
                                          0, nullptr, CREATE_NEW, besideAttributes, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            return failure(error);
        }
        if (numberOf(handle) == noFile) {
            setDeletion(handle, true);
            CloseHandle(handle);
            return failure(ERROR_INVALID_HANDLE);
        }
        // Deleted with the last handle, so that a process that ends before
        // the replace leaves nothing; placeBesideFile takes it back.
        setDeletion(handle, true);
        beside.file = numberOf(handle);
        beside.named = true;
        return success();
    }
    return failure(ERROR_FILE_EXISTS);
}

PlatformResult takePermissions(FileHandle old, const BesideFile& beside) {
    if (old == noFile || beside.file == noFile) return failure(ERROR_INVALID_HANDLE);
    PlatformResult fault{};
    if (faulted(Operation::permissions, fault)) return fault;
    PACL access = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD error = GetSecurityInfo(handleOf(old), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &access,
                                  nullptr, &descriptor);
    if (error != ERROR_SUCCESS) return failure(error);
    // A file takes the access list of its folder, as the old one did unless
    // it was set apart from it: then the new one gets the old one's list.
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (GetSecurityDescriptorControl(descriptor, &control, &revision) && (control & SE_DACL_PROTECTED))
        error = SetSecurityInfo(handleOf(beside.file), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                access, nullptr);
    LocalFree(descriptor);
    if (error != ERROR_SUCCESS) return failure(error);
    // The old file's attributes (where its handle may read them) in place of
    // the mark.
    BY_HANDLE_FILE_INFORMATION information;
    FILE_BASIC_INFO basic;
    std::memset(&basic, 0, sizeof basic);  // times of 0 stay as they are
    if (GetFileInformationByHandle(handleOf(old), &information))
        basic.FileAttributes = information.dwFileAttributes & keptAttributes;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(handleOf(beside.file), FileBasicInfo, &basic, sizeof basic)) return lastError();
    return success();
}

PlatformResult flushHandle(FileHandle file) {
    if (file == noFile) return failure(ERROR_INVALID_HANDLE);
    PlatformResult fault{};
    if (faulted(Operation::flush, fault)) return fault;
    if (seam::skipsFlushes()) return success();
    if (!FlushFileBuffers(handleOf(file))) return lastError();
    return success();
}

PlatformResult placeBesideFile(BesideFile& beside, const char* path, FileHandle old) {
    // Windows moves no file that is open, and replaces none: both are closed
    // first, the old one before the new one's deletion is taken back, so
    // that a process ending in between leaves as little as can be.
    closeHandle(old);
    PlatformResult result = success();
    if (beside.file == noFile || !path) {
        result = failure(ERROR_INVALID_HANDLE);
    } else if (!faulted(Operation::replace, result) && !setDeletion(handleOf(beside.file), false)) {
        result = lastError();
    }
    if (!result.ok) {
        discardBesideFile(beside);
        return result;
    }
    closeHandle(beside.file);
    // Write-through returns once the move is on the disk.
    if (!MoveFileExA(beside.path, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        result = lastError();
        DeleteFileA(beside.path);
    }
    beside = BesideFile{};
    return result;
}

void discardBesideFile(BesideFile& beside) {
    // Marked for deletion when it was made, it goes with its handle.
    if (beside.file != noFile && !setDeletion(handleOf(beside.file), true)) {
        closeHandle(beside.file);
        DeleteFileA(beside.path);
    } else {
        closeHandle(beside.file);
    }
    beside = BesideFile{};
}

// Windows flushes no folder by itself: the replace is moved write-through,
// and a file's flush takes the entry that names it along (NTFS logs both).
PlatformResult flushFolderOf(const char* path) {
    if (!path) return failure(ERROR_INVALID_NAME);
    PlatformResult fault{};
    if (faulted(Operation::flush, fault)) return fault;
    return success();
}

void removeLeftovers(const char* stem) {
    if (!stem) return;
    const char* part = lastPart(stem);
    const size_t folderLength = static_cast<size_t>(part - stem);
    const size_t stemLength = std::strlen(stem);
    char pattern[besidePathCapacity];
    if (stemLength + 2 > sizeof pattern) return;
    std::memcpy(pattern, stem, stemLength);
    std::memcpy(pattern + stemLength, "*", 2);
    PlatformResult fault{};
    if (faulted(Operation::open, fault)) return;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    const size_t partLength = stemLength - folderLength;
    do {
        const DWORD attributes = found.dwFileAttributes;
        if (std::strncmp(found.cFileName, part, partLength) != 0 ||
            !beside::isRandomPart(found.cFileName + partLength) ||
            (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
            (attributes & besideMark) != besideMark)
            continue;
        char path[besidePathCapacity];
        const size_t nameLength = std::strlen(found.cFileName);
        if (folderLength + nameLength >= sizeof path) continue;
        std::memcpy(path, stem, folderLength);
        std::memcpy(path + folderLength, found.cFileName, nameLength + 1);
        // Opened as itself, never through a link, only to be deleted.
        const HANDLE handle = CreateFileA(path, DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) continue;
        BY_HANDLE_FILE_INFORMATION information;
        if (GetFileInformationByHandle(handle, &information) && information.nNumberOfLinks == 1 &&
            !(information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
            (information.dwFileAttributes & besideMark) == besideMark && ownedByThisUser(handle))
            setDeletion(handle, true);
        CloseHandle(handle);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

bool refusedAccess(const PlatformResult& result) { return !result.ok && result.osError == ERROR_ACCESS_DENIED; }

}  // namespace tarvex::platform
