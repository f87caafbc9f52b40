// The walk over a list file's records, shared by the reader that builds host
// values and by the inspector that prints them. The bytes are outside input:
// the walk trusts no count, length or name in them, reads nothing that is not
// there and never nests deeper than maxListDepth.
#pragma once

#include <cstdint>
#include <string_view>

#include "cipher/blowfish.h"
#include "host/result_codes.h"
#include "listfile/list_record.h"

namespace tarvex {

// The bytes of a list file, taken front to back.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    // Copies the next `count` bytes into `out`; false when fewer remained.
    virtual bool take(void* out, uint32_t count) = 0;
    // The bytes left after the ones taken.
    virtual uint64_t remaining() const = 0;
    // The offset of the next byte, counted from where the walk began.
    virtual uint64_t offset() const = 0;
};

// A source over bytes in memory.
class MemorySource final : public RecordSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    bool take(void* out, uint32_t count) override;
    uint64_t remaining() const override { return bytes_.size() - position_; }
    uint64_t offset() const override { return position_; }

private:
    std::string_view bytes_;
    size_t position_ = 0;
};

// Why a record is bad.
enum class BadRecord {
    truncated,     // the record, or its text, could not be read whole
    wrongMagic,    // the magic is wrong after deciphering: no list file, or the wrong key
    textTooLong,   // a text length runs past the end of the file
    tooDeep,       // containers nest deeper than maxListDepth
    notContainer,  // the first record is neither a list nor a property list
};
const char* badRecordText(BadRecord why);

// What the walk hands on, entry by entry. Offsets count from where the walk began.
class ListVisitor {
public:
    virtual ~ListVisitor() = default;
    // A container header. `name` is the entry's property name inside a
    // property list, else null; `depth` is 1 for the outermost container.
    // False stops the walk with code 6.
    virtual bool container(const ListRecord& record, const EntryName* name, uint64_t offset, int32_t depth) = 0;
    // The end of a container that container() began.
    virtual void endContainer() = 0;
    // An element record of any other type code. `text` holds a symbol's or a
    // string's deciphered bytes, ending at a zero byte, and is null for
    // every other type. False stops the walk with code 6.
    virtual bool element(const ListRecord& record, const EntryName* name, const char* text, uint64_t offset,
                         int32_t depth) = 0;
    // A bad record at `offset`; the walk ends after it. `record` is null when
    // the record could not be read whole.
    virtual void bad(BadRecord why, const ListRecord* record, uint64_t offset, int32_t depth) {
        (void)why, (void)record, (void)offset, (void)depth;
    }
    // A buffer of at least `size` bytes for a text, or null when no memory
    // could be had (the walk then stops with code 6). It stays the visitor's.
    virtual char* textBuffer(uint32_t size) = 0;
};

// Walks a whole file: the outermost header, then its entries. Gives 0, 2 when
// the first record is no container header, 6 when the visitor ran out of
// memory, or 7 for a bad record anywhere in the file.
ResultCode walkListFile(RecordSource& source, ListVisitor& visitor, const BlowfishContext* cipher);
// Walks the `count` entries of a container of type `typeCode` (7 or 10) that
// has been read already, at `depth`. Gives 0, 6 or 7.
ResultCode walkEntries(RecordSource& source, ListVisitor& visitor, int32_t typeCode, int32_t count, int32_t depth,
                       const BlowfishContext* cipher);

}  // namespace tarvex
