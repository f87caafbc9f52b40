// Writing beside a file and replacing it.
#include "fileaccess/file_replace.h"

#include <cstring>

#include "fileaccess/file_pointer.h"
#include "fileaccess/paths.h"
#include "host/xtra_state.h"
#include "platform/platform.h"

namespace tarvex {

namespace {

// What the names of new contents carry behind the name of their file, before
// the random characters: the mark by which a leftover is known.
constexpr char besideMark[] = ".tarvex-";
constexpr size_t markLength = sizeof besideMark - 1;
// A name too long to carry the mark is shortened to its leading characters,
// "~" and eight hex digits of the whole name.
constexpr size_t hashLength = 9;

// FNV-1a over the name's bytes: the same name always gives the same stem.
uint32_t nameHash(const char* name) {
    uint32_t hash = 2166136261u;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c) hash = (hash ^ *c) * 16777619u;
    return hash;
}

// Whether a last part of `length` characters, with the mark and the random
// characters behind it, fits the limits: `longest` for a last part, the
// system's for a path.
bool fits(size_t folderLength, size_t length, size_t longest) {
    const size_t part = length + markLength + platform::besideRandomLength;
    return part <= longest && (platform::longestPath == 0 || folderLength + part <= platform::longestPath);
}

// The stem of the beside names of the file at `path`: the path with the mark
// behind it, in the same folder so that the replace stays on one volume. A
// name too long for that keeps as many of its leading ASCII characters as
// fit, then "~" and its hash. False when not even that fits (a path close to
// the Windows limit, or a file system of very short names).
bool besideStem(const char* path, char* out, size_t capacity) {
    const char* part = path;
    for (const char* c = path; *c; ++c)
        if (platform::isSeparator(*c) || (platform::hasDrives && *c == ':' && c == path + 1)) part = c + 1;
    const size_t folderLength = static_cast<size_t>(part - path);
    const size_t longest = platform::longestNamePartBeside(path);
    size_t kept = std::strlen(part);
    const bool whole = fits(folderLength, kept, longest);
    if (!whole) {
        if (!fits(folderLength, hashLength, longest)) return false;
        size_t ascii = 0;
        while (part[ascii] && static_cast<unsigned char>(part[ascii]) < 0x80) ++ascii;
        kept = ascii;
        while (kept > 0 && !fits(folderLength, kept + hashLength, longest)) --kept;
    }
    const size_t length = folderLength + kept + (whole ? 0 : hashLength) + markLength;
    if (length + 1 > capacity) return false;
    std::memcpy(out, path, folderLength + kept);
    char* at = out + folderLength + kept;
    if (!whole) {
        static constexpr char hex[] = "0123456789abcdef";
        const uint32_t hash = nameHash(part);
        *at++ = '~';
        for (int shift = 28; shift >= 0; shift -= 4) *at++ = hex[(hash >> shift) & 0xF];
    }
    std::memcpy(at, besideMark, markLength + 1);
    return true;
}

// No file can be made beside it: the content goes in place, the size
// reserved first so that a full disk fails before the old content is touched,
// and flushed.
ResultCode writeInPlace(FileHandle file, ContentWriter& writer, uint64_t sizeHint) {
    if (sizeHint > 0 && !platform::reserveSize(file, sizeHint).ok) {
        uint64_t ignored = 0;
        if (platform::handleSize(file, ignored).ok) platform::setHandleSize(file, ignored);
        return resultWriteFailed;
    }
    if (!seekToPosition(file, 0)) return resultWriteFailed;
    if (!writer.write(file)) return resultWriteFailed;
    return platform::truncateAtPointer(file).ok && platform::flushHandle(file).ok ? resultOk : resultWriteFailed;
}

}  // namespace

ResultCode replaceContent(const char* path, ContentWriter& writer, uint64_t sizeHint) {
    FileHandle target = noFile;
    const ResultCode opened = openFile(path, openWrite | openOrCreate, target);
    if (opened != resultOk) return opened;

    char stem[platform::besidePathCapacity] = {};
    platform::BesideFile beside;
    const bool stemmed = besideStem(path, stem, sizeof stem);
    platform::PlatformResult made{false, 0};
    if (stemmed) {
        // The file is ours alone now: whatever interrupted writes of it left
        // behind goes first.
        platform::removeLeftovers(stem);
        made = platform::makeBesideFile(stem, beside);
    }
    if (!made.ok) {
        // In place only in a folder that refuses new files (while its file
        // may be written), or where no name beside it fits (Windows).
        const ResultCode code =
            !stemmed || platform::refusedAccess(made) ? writeInPlace(target, writer, sizeHint) : resultWriteFailed;
        closeFile(target);
        return code;
    }
    // The new content whole and on the disk, with the old file's permissions,
    // before it takes the old one's place.
    const bool written = (sizeHint == 0 || platform::reserveSize(beside.file, sizeHint).ok) &&
                         writer.write(beside.file) && platform::truncateAtPointer(beside.file).ok &&
                         platform::takePermissions(target, beside).ok && platform::flushHandle(beside.file).ok;
    if (!written) {
        platform::discardBesideFile(beside);
        closeFile(target);
        return resultWriteFailed;
    }
    if (!platform::placeBesideFile(beside, path, target).ok) return resultWriteFailed;
    // Only once the folder is flushed does the new name survive a power loss.
    return platform::flushFolderOf(path).ok ? resultOk : resultWriteFailed;
}

}  // namespace tarvex
