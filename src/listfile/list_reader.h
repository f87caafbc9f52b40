// The list file readers: records read ahead from an open file and made into
// host lists and property lists.
#pragma once

#include <cstdint>

#include "cipher/blowfish.h"
#include "fileaccess/open_file.h"
#include "host/host_api.h"
#include "host/result_codes.h"
#include "listfile/list_walk.h"

namespace tarvex {

// The readers read this much ahead within a call.
constexpr uint32_t listReadAheadBytes = 64 * 1024;

// The bytes from an open file's pointer to its end, read ahead in blocks.
class FileSource final : public RecordSource {
public:
    explicit FileSource(FileHandle file, uint32_t capacity = listReadAheadBytes);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // Puts the file pointer right after the bytes taken, giving back what was
    // read ahead.
    void settle();

private:
    bool takeBeyond(void* out, uint32_t count) override;
    bool skipBeyond(uint32_t count) override;
    // Moves the window past its end, empty, to the start of the buffer.
    void passWindow();

    FileHandle file_;
    uint8_t* block_ = nullptr;
    uint8_t* buffer_ = nullptr;
    uint32_t capacity_ = 0;
    // Without a block, room for a few records; each buffer has a byte to spare.
    alignas(8) uint8_t fallback_[4 * listRecordBytes + 1];
};

// Reads a whole list file from `source`: makes its outermost container into
// `result` and fills it. Gives 0, 2 (the first record is no container
// header), 6 (no memory) or 7 (a bad record anywhere). On any failure
// `result` holds a fresh empty list instead, and nothing is left alive.
ResultCode readListFrom(RecordSource& source, ScriptValue& result, const BlowfishContext* cipher);

// Reads `count` entries at the file pointer into a list or property list;
// the pointer is left after the last byte of the last entry read. Gives 0, 6
// or 7; after a failure the container holds the entries read so far.
ResultCode readListElements(FileHandle file, ScriptValue& list, int32_t count, const BlowfishContext* cipher);
ResultCode readPropertyListElements(FileHandle file, ScriptValue& propertyList, int32_t count,
                                    const BlowfishContext* cipher);

}  // namespace tarvex
