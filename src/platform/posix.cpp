// The OS layer on POSIX systems. Exclusive use is an advisory flock taken on
// the open file before anything is emptied; a file is never opened with
// O_TRUNC, so a held file keeps its content when a second open fails.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/data_folder.h"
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

}  // namespace

PlatformResult openHandle(const char* path, Access access, Disposition disposition, Sharing sharing, FileHandle& file) {
    file = noFile;
    if (!path || !path[0]) return failure(ENOENT);
    PlatformResult fault{};
    if (faulted(Operation::open, fault)) return fault;
    int fd = ::open(path, nativeFlags(access, disposition), 0666);
    if (fd < 0) return lastError();
    // 0 is never a file number; should standard input be closed, move off it.
    if (fd == noFile) {
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
        const int error = errno;
        ::close(fd);
        if (moved < 0) return failure(error);
        fd = moved;
    }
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

PlatformResult replaceFile(const char* from, const char* to) {
    if (!from || !to) return failure(ENOENT);
    PlatformResult fault{};
    if (faulted(Operation::replace, fault)) return fault;
    // The new file takes the old one's permission bits.
    struct stat status {};
    if (::stat(to, &status) == 0) ::chmod(from, status.st_mode & 07777);
    if (::rename(from, to) != 0) return lastError();
    return success();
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

}  // namespace tarvex::platform
