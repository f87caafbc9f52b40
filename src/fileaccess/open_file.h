// Opening files by name, and the file numbers that scripts hold.
#pragma once

#include <cstdint>

#include "host/result_codes.h"
#include "platform/platform.h"

namespace tarvex {

using platform::FileHandle;
using platform::noFile;

// Open flags.
enum OpenFlags : uint32_t {
    openRead = 1,
    openWrite = 2,
    openReplace = 4,
    openOrCreate = 16,
};

// Opens or creates the file at a full path for exclusive use. Gives a
// ResultCode (0, 2, 3 or 5) and, on 0, the handle; records nothing.
ResultCode openFile(const char* path, uint32_t flags, FileHandle& file);
// Closes a handle that openFile gave.
void closeFile(FileHandle file);

// The operation behind tvGetFile: resolves the name, opens it by the Mode's
// letters, records the code as lastResult and gives the file number, or 0.
int32_t openScriptFile(const char* name, const char* mode);
// The handle behind a file number that tvGetFile handed out and tvCloseFile
// has not closed; noFile for any other number, so that the number never
// reaches the system.
FileHandle scriptFile(int32_t fileNum);
// tvCloseFile: closes a handed-out number, flushing what was written through
// it to the disk; any other number is ignored.
void closeScriptFile(int32_t fileNum);

struct ReadAhead;
struct FileFacts;
// The read-ahead state of a handed-out file, and what the library knows of
// it; null for any other handle.
ReadAhead* readAheadOf(FileHandle file);
FileFacts* factsOf(FileHandle file);
// The handed-out files, by index below scriptFileCount(), with their state.
uint32_t scriptFileCount();
FileHandle scriptFileAt(uint32_t index, ReadAhead*& ahead);

}  // namespace tarvex
