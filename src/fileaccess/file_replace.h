// Writing a file's whole new content beside it and then putting it in the
// file's place, so that a failure at any step leaves the old file as it was.
#pragma once

#include <cstdint>

#include "fileaccess/open_file.h"

namespace tarvex {

// Writes a file's new content at the pointer of the file it is given.
class ContentWriter {
public:
    virtual ~ContentWriter() = default;
    // True when all of it was written.
    virtual bool write(FileHandle file) = 0;
};

// Replaces the content of the file at a full path by what `writer` writes.
// The file is opened first for exclusive use, created when it is missing
// together with the missing folders on its path: 3 when the system refuses
// (a file a script holds open keeps its content), 5 when a folder cannot be
// made. Leftovers of interrupted replaces of it are removed. The content then
// goes into a new file beside it that no one else can name or aim, `sizeHint`
// bytes reserved first; once it is whole, has the old file's permissions and
// is flushed, it takes the file's place in one step, and the folder is
// flushed. Any failure before that step removes it and gives 4, with the old
// file as it was (a new one empty); a failed flush of the folder gives 4 with
// the new content in place. Only where the folder refuses new files, or no
// name beside it fits (Windows), is the content written in place, the size
// reserved first. Gives 0 when the file holds the new content on the disk.
ResultCode replaceContent(const char* path, ContentWriter& writer, uint64_t sizeHint);

}  // namespace tarvex
