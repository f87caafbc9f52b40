// The OS layer on POSIX systems. Exclusive use is an advisory flock taken on
// the open file before anything is emptied; a file is never opened with
// O_TRUNC, so a held file keeps its content when a second open fails.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/data_folder.h"
#include "platform/beside_names.h"
#include "platform/fault_seam.h"
#include "platform/platform.h"

namespace tarvex::platform {

namespace {

PlatformResult success() { return PlatformResult{true, 0}; }
PlatformResult failure(int error) { return PlatformResult{false, error}; }
PlatformResult lastError() { return failure(errno); }

// The native number of a fault the seam gives.
int nativeError(FaultError error) {
    switch (error) {
        case FaultError::diskFull:
            return ENOSPC;
        case FaultError::denied:
            return EACCES;
        case FaultError::inUse:
            return EWOULDBLOCK;
        case FaultError::tooLarge:
            return EFBIG;
        case FaultError::notFound:
            return ENOENT;
        case FaultError::io:
            break;
    }
    return EIO;
}

// True with `result` set when the seam fails this operation.
bool faulted(Operation operation, PlatformResult& result) {
    FaultError error = FaultError::io;
    if (!seam::fails(operation, error)) return false;
    result = failure(nativeError(error));
    return true;
}

// How many bytes a file's storage grows by when `size` bytes are written at
// its pointer: those past its length and past what is reserved.
uint64_t growthOf(int fd, uint32_t size) {
    struct stat status {};
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0 || ::fstat(fd, &status) != 0) return 0;
    const uint64_t end = static_cast<uint64_t>(at) + size;
    const uint64_t length = static_cast<uint64_t>(status.st_size);
    const uint64_t reserved = seam::reservedEnd(fd);
    const uint64_t current = reserved > length ? reserved : length;
    return end > current ? end - current : 0;
}

PlatformResult cutAt(int fd, uint64_t size) {
    seam::forgetReserved(fd);
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) return lastError();
    return success();
}

// The native open flags for an access and a disposition. Creation never
// empties: that waits until the lock is held. O_NONBLOCK keeps an open of a
// FIFO from hanging; it has no effect on the regular files that are kept.
int nativeFlags(Access access, Disposition disposition) {
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (access) {
        case Access::none:
        case Access::read:
            flags |= O_RDONLY;
            break;
        case Access::write:
            flags |= O_WRONLY;
            break;
        case Access::readWrite:
            flags |= O_RDWR;
            break;
    }
    if (disposition != Disposition::openExisting) flags |= O_CREAT;
    return flags;
}

int lockOperation(Sharing sharing) { return (sharing == Sharing::exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB; }

// Closes `fd` and gives the failure that made us give it up.
PlatformResult abandon(int fd, int error) {
    ::close(fd);
    return failure(error);
}

// 0 is never a file number: should standard input be closed and the system
// hand out descriptor 0, the file moves to another. Gives the errno of a
// failed move, with `fd` closed.
int moveOffZero(int& fd) {
    if (fd != noFile) return 0;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
    const int error = errno;
    ::close(fd);
    fd = moved;
    return moved < 0 ? error : 0;
}

}  // namespace

PlatformResult openHandle(const char* path, Access access, Disposition disposition, Sharing sharing, FileHandle& file) {
    file = noFile;
    if (!path || !path[0]) return failure(ENOENT);
    PlatformResult fault{};
    if (faulted(Operation::open, fault)) return fault;
    int fd = ::open(path, nativeFlags(access, disposition), 0666);
    if (fd < 0) return lastError();
    if (const int error = moveOffZero(fd)) return failure(error);
    struct stat status {};
    if (::fstat(fd, &status) != 0) return abandon(fd, errno);
    if (!S_ISREG(status.st_mode)) return abandon(fd, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    if (::flock(fd, lockOperation(sharing)) != 0) return abandon(fd, errno);
    if (disposition == Disposition::createAlways && ::ftruncate(fd, 0) != 0) return abandon(fd, errno);
    file = fd;
    return success();
}

PlatformResult readHandle(FileHandle file, void* buffer, uint32_t size, uint32_t& bytesRead) {
    bytesRead = 0;
    if (file <= noFile) return failure(EBADF);
    PlatformResult fault{};
    if (faulted(Operation::read, fault)) return fault;
    char* at = static_cast<char*>(buffer);
    // Short reads are retried, so fewer bytes than asked always mean the end.
    do {
        const ssize_t got = ::read(file, at + bytesRead, size - bytesRead);
        if (got < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (got == 0) break;
        bytesRead += static_cast<uint32_t>(got);
    } while (bytesRead < size);
    return success();
}

PlatformResult writeHandle(FileHandle file, const void* buffer, uint32_t size) {
    if (file <= noFile) return failure(EBADF);
    PlatformResult fault{};
    if (faulted(Operation::write, fault)) return fault;
    // A full disk under the seam: what fits is written, then the write fails.
    bool full = false;
    if (seam::limitsSpace()) {
        const uint64_t growth = growthOf(file, size);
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
        const ssize_t put = ::write(file, at + written, size - written);
        if (put < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (put == 0 && size > 0) return failure(EIO);
        written += static_cast<uint32_t>(put);
    } while (written < size);
    return full ? failure(ENOSPC) : success();
}

PlatformResult seekHandle(FileHandle file, int64_t distance, Origin origin, uint64_t& position) {
    position = 0;
    if (file <= noFile) return failure(EBADF);
    PlatformResult fault{};
    if (faulted(Operation::move, fault)) return fault;
    const int whence = origin == Origin::start ? SEEK_SET : origin == Origin::end ? SEEK_END : SEEK_CUR;
    const off_t at = ::lseek(file, static_cast<off_t>(distance), whence);
    if (at < 0) return lastError();
    position = static_cast<uint64_t>(at);
    return success();
}

PlatformResult truncateAtPointer(FileHandle file) {
    if (file <= noFile) return failure(EBADF);
    PlatformResult fault{};
    if (faulted(Operation::cut, fault)) return fault;
    const off_t position = ::lseek(file, 0, SEEK_CUR);
    if (position < 0) return lastError();
    return cutAt(file, static_cast<uint64_t>(position));
}

PlatformResult reserveSize(FileHandle file, uint64_t size) {
    if (file <= noFile) return failure(EBADF);
    PlatformResult fault{};
    if (faulted(Operation::reserve, fault)) return fault;
    struct stat status {};
    if (::fstat(file, &status) != 0) return lastError();
    const uint64_t current = static_cast<uint64_t>(status.st_size);
    if (current >= size) return success();
    if (seam::limitsSpace() && seam::takeSpace(size - current) < size - current) return failure(ENOSPC);
    // Allocate the blocks for real, so that a full disk fails here; where the
    // filesystem cannot, at least pass the file-size limit.
    const int error = ::posix_fallocate(file, static_cast<off_t>(current), static_cast<off_t>(size - current));
    if (error == 0) return success();
    if (error != EOPNOTSUPP && error != EINVAL) return failure(error);
    return cutAt(file, size);
}

PlatformResult setHandleSize(FileHandle file, uint64_t size) {
    if (file <= noFile) return failure(EBADF);
    PlatformResult fault{};
    if (faulted(Operation::cut, fault)) return fault;
    return cutAt(file, size);
}

PlatformResult handleSize(FileHandle file, uint64_t& size) {
    size = 0;
    if (file <= noFile) return failure(EBADF);
    struct stat status {};
    if (::fstat(file, &status) != 0) return lastError();
    size = static_cast<uint64_t>(status.st_size);
    return success();
}

// Past the length (FALLOC_FL_KEEP_SIZE), so that a crash never leaves bytes
// behind the length that was written. Such a reservation is not held to the
// file-size limit, so the limit is checked here.
PlatformResult reserveSpace(FileHandle file, uint64_t from, uint64_t to) {
    if (file <= noFile) return failure(EBADF);
    PlatformResult fault{};
    if (faulted(Operation::reserve, fault)) return fault;
    if (to <= from) return success();
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && to > limit.rlim_cur)
        return failure(EFBIG);
#if defined(FALLOC_FL_KEEP_SIZE)
    int reserved = 0;
    do {
        reserved = ::fallocate(file, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from), static_cast<off_t>(to - from));
    } while (reserved != 0 && errno == EINTR);
    if (reserved != 0) return errno == EOPNOTSUPP || errno == ENOSYS ? failure(cannotReserve) : lastError();
#else
    return failure(cannotReserve);
#endif
    // A full disk under the seam: the reservation goes whole or not at all.
    if (seam::limitsSpace()) {
        struct stat status {};
        if (::fstat(file, &status) != 0) return lastError();
        const uint64_t length = static_cast<uint64_t>(status.st_size);
        const uint64_t before = seam::reservedEnd(file) > length ? seam::reservedEnd(file) : length;
        if (to > before && !seam::takeAllSpace(to - before)) return failure(ENOSPC);
        if (to > before) seam::noteReserved(file, to);
    }
    return success();
}

void closeHandle(FileHandle file) {
    seam::forgetReserved(file);
    if (file > noFile) ::close(file);
}

FileKind fileStatus(const char* path) {
    struct stat status {};
    if (!path || ::stat(path, &status) != 0) return FileKind::missing;
    if (S_ISREG(status.st_mode)) return FileKind::regular;
    if (S_ISDIR(status.st_mode)) return FileKind::folder;
    return FileKind::other;
}

bool removeFile(const char* path) { return path && ::unlink(path) == 0; }

bool makeFolder(const char* path) {
    PlatformResult fault{};
    if (!path || faulted(Operation::makeFolder, fault)) return false;
    return ::mkdir(path, 0777) == 0;
}

bool removeFolder(const char* path) { return path && ::rmdir(path) == 0; }

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share.
bool userDataFolder(char* out, uint32_t capacity) {
    return posixDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), out, capacity);
}

namespace {

// The folder of `path` into `folder` ("." for a bare name), and where its last
// part begins.
const char* splitFolder(const char* path, char (&folder)[besidePathCapacity]) {
    const char* slash = std::strrchr(path, '/');
    if (!slash) {
        std::memcpy(folder, ".", 2);
        return path;
    }
    const size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
    if (length >= sizeof folder) return nullptr;
    std::memcpy(folder, path, length);
    folder[length] = 0;
    return slash + 1;
}

// `stem` followed by random characters, in `out`.
bool randomName(const char* stem, char (&out)[besidePathCapacity]) {
    uint8_t bytes[besideRandomLength] = {};
    const bool drawn = ::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bytes);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const uint64_t seed = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
                          (static_cast<uint64_t>(::getpid()) << 44);
    return beside::randomName(stem, drawn ? bytes : nullptr, seed, out);
}

// The path through which an open file can be given a name (Linux).
void procPath(int fd, char (&out)[64]) { std::snprintf(out, sizeof out, "/proc/self/fd/%d", fd); }

#if defined(O_TMPFILE)
// An unnamed file in `folder`, mode 0600, or -1 with errno set. It is kept
// only when the system can give it a name later.
int unnamedFile(const char* folder) {
    int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (const int error = moveOffZero(fd)) {
        errno = error;
        return -1;
    }
    char link[64];
    procPath(fd, link);
    struct stat viaLink {
    }, own{};
    if (::stat(link, &viaLink) != 0 || ::fstat(fd, &own) != 0 || viaLink.st_ino != own.st_ino ||
        viaLink.st_dev != own.st_dev) {
        ::close(fd);
        errno = EOPNOTSUPP;
        return -1;
    }
    return fd;
}
#endif

}  // namespace

uint32_t longestNamePartBeside(const char* path) {
    char folder[besidePathCapacity];
    const long longest = path && splitFolder(path, folder) ? ::pathconf(folder, _PC_NAME_MAX) : -1;
    return longest > 0 && longest < 4096 ? static_cast<uint32_t>(longest) : 255;
}

PlatformResult makeBesideFile(const char* stem, BesideFile& beside) {
    beside = BesideFile{};
    char folder[besidePathCapacity];
    if (!stem || !splitFolder(stem, folder) || std::strlen(stem) + besideRandomLength >= sizeof beside.path)
        return failure(ENAMETOOLONG);
    PlatformResult fault{};
#if defined(O_TMPFILE)
    if (seam::makesUnnamedFiles()) {
        int error = 0;
        if (faulted(Operation::open, fault)) {
            error = fault.osError;
        } else {
            const int fd = unnamedFile(folder);
            if (fd >= 0) {
                beside.file = fd;
                std::memcpy(beside.path, stem, std::strlen(stem) + 1);
                return success();
            }
            error = errno;
        }
        // A folder that refuses new files refuses a named one too; any other
        // failure (a file system without unnamed files, say) tries one.
        if (error == EACCES || error == EPERM) return failure(error);
    }
#endif
    if (faulted(Operation::open, fault)) return fault;
    for (uint32_t attempt = 0; attempt < beside::namingAttempts; ++attempt) {
        if (!randomName(stem, beside.path)) return failure(ENAMETOOLONG);
        int fd = ::open(beside.path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return lastError();
        }
        if (const int error = moveOffZero(fd)) {
            ::unlink(beside.path);
            return failure(error);
        }
        beside.file = fd;
        beside.named = true;
        return success();
    }
    return failure(EEXIST);
}

PlatformResult takePermissions(FileHandle old, const BesideFile& beside) {
    if (old <= noFile || beside.file <= noFile) return failure(EBADF);
    PlatformResult fault{};
    if (faulted(Operation::permissions, fault)) return fault;
    struct stat from {
    }, to{};
    if (::fstat(old, &from) != 0 || ::fstat(beside.file, &to) != 0) return lastError();
    // The owner and group first, as a change of owner clears the set-id bits;
    // a user who may not give the owner may still give one of their groups.
    if ((from.st_uid != to.st_uid || from.st_gid != to.st_gid) && ::fchown(beside.file, from.st_uid, from.st_gid) != 0)
        (void)::fchown(beside.file, static_cast<uid_t>(-1), from.st_gid);
    if (::fchmod(beside.file, from.st_mode & 07777) != 0) return lastError();
    return success();
}

PlatformResult flushHandle(FileHandle file) {
    if (file <= noFile) return failure(EBADF);
    PlatformResult fault{};
    if (faulted(Operation::flush, fault)) return fault;
    if (seam::skipsFlushes()) return success();
    if (::fsync(file) != 0) return lastError();
    return success();
}

PlatformResult placeBesideFile(BesideFile& beside, const char* path, FileHandle old) {
    PlatformResult result = success();
    if (beside.file <= noFile || !path) {
        result = failure(EBADF);
    } else if (!beside.named && !faulted(Operation::replace, result)) {
        // The unnamed file gets a name of its own first: a name can only be
        // given to a free one, and rename then puts it in the old one's place.
        char stem[besidePathCapacity];
        std::memcpy(stem, beside.path, sizeof stem);
        char link[64];
        procPath(beside.file, link);
        result = failure(EEXIST);
        for (uint32_t attempt = 0; attempt < beside::namingAttempts && !result.ok && result.osError == EEXIST;
             ++attempt) {
            if (!randomName(stem, beside.path)) break;
            result = ::linkat(AT_FDCWD, link, AT_FDCWD, beside.path, AT_SYMLINK_FOLLOW) == 0 ? success() : lastError();
        }
        beside.named = result.ok;
    }
    if (result.ok && !faulted(Operation::replace, result) && ::rename(beside.path, path) != 0) result = lastError();
    if (!result.ok && beside.named) ::unlink(beside.path);
    closeHandle(beside.file);
    closeHandle(old);
    beside = BesideFile{};
    return result;
}

void discardBesideFile(BesideFile& beside) {
    closeHandle(beside.file);
    if (beside.named) ::unlink(beside.path);
    beside = BesideFile{};
}

PlatformResult flushFolderOf(const char* path) {
    char folder[besidePathCapacity];
    if (!path || !splitFolder(path, folder)) return failure(ENAMETOOLONG);
    PlatformResult fault{};
    if (faulted(Operation::flush, fault)) return fault;
    if (seam::skipsFlushes()) return success();
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder this user may not read cannot be flushed by them at all.
    if (fd < 0) return errno == EACCES ? success() : lastError();
    const int flushed = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems flush no folders: what they keep, they keep.
    if (flushed != 0 && error != EINVAL && error != EOPNOTSUPP) return failure(error);
    return success();
}

void removeLeftovers(const char* stem) {
    char folder[besidePathCapacity];
    const char* part = stem ? splitFolder(stem, folder) : nullptr;
    PlatformResult fault{};
    if (!part || faulted(Operation::open, fault)) return;
    DIR* entries = ::opendir(folder);
    if (!entries) return;
    const size_t partLength = std::strlen(part);
    const uid_t self = ::geteuid();
    while (const dirent* entry = ::readdir(entries)) {
        if (std::strncmp(entry->d_name, part, partLength) != 0 || !beside::isRandomPart(entry->d_name + partLength))
            continue;
        // Asked of the name itself, never of what a link points at.
        struct stat status {};
        if (::fstatat(::dirfd(entries), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
            status.st_uid == self && status.st_nlink == 1)
            ::unlinkat(::dirfd(entries), entry->d_name, 0);
    }
    ::closedir(entries);
}

bool refusedAccess(const PlatformResult& result) {
    return !result.ok && (result.osError == EACCES || result.osError == EPERM);
}

}  // namespace tarvex::platform
