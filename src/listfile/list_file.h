// The two list file operations behind tvWriteList and tvReadList: a whole
// host list or property list saved to a file by name and loaded back,
// enciphered when a key is given.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "host/result_codes.h"

namespace tarvex {

// Writes `data`, a list or property list, as the named file's new content. A
// null or empty key writes a plain file. Gives 0, or 4 when the file could not
// be opened or created, a write failed, or the list nests deeper than
// maxListDepth or holds itself; after a failure the file is as it was (a new
// one empty). A value that is no list at all touches no file and gives and
// stores 4; nothing else is stored.
ResultCode writeListFile(const char* name, const ScriptValue& data, const char* key);

// Reads the named list file into currentCall's result. Gives 0; 2 when the
// file cannot be opened or its first record is no container header; 6 when
// no memory could be had; 7 for a bad record anywhere in the file, which
// includes a wrong key. The code is stored as lastResult. After a failure the
// result is an empty list.
ResultCode readListFile(const char* name, const char* key);

// tvReadList stops reading files for as long as the library stays loaded once
// more than this many reads ended with a bad record.
constexpr int32_t listFailureLimit = 50;

}  // namespace tarvex
