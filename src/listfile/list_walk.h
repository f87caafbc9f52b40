// The walk over a list file's records, shared by the reader that builds host
// values and by the inspector that prints them. The bytes are outside input:
// the walk trusts no count, length or name in them, reads nothing that is not
// there and never nests deeper than maxListDepth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "cipher/blowfish.h"
#include "host/result_codes.h"
#include "listfile/list_record.h"

namespace tarvex {

// The bytes of a list file, taken front to back. The bytes at hand are a
// window that take and skip serve inline; a source refills it when a call
// needs more than it holds.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    // Copies the next `count` bytes into `out`; false when fewer remained.
    bool take(void* out, uint32_t count) {
        if (count > static_cast<size_t>(end_ - next_)) return takeBeyond(out, count);
        if (count > 0) std::memcpy(out, next_, count);
        next_ += count;
        return true;
    }
    // Copies the first `count` of the next `whole` bytes into `out` and passes
    // over the rest; false when fewer than `whole` remained.
    bool takeFirst(void* out, uint32_t count, uint32_t whole) {
        if (whole > static_cast<size_t>(end_ - next_)) return take(out, count) && skip(whole - count);
        std::memcpy(out, next_, count);
        next_ += whole;
        return true;
    }
    // The next `count` bytes where they lie, read as a text: the byte after
    // them holds a zero until reopen() puts it back. Null when the window does
    // not hold them all or the source's window may not be written.
    char* takeInPlace(uint32_t count) {
        if (!writable_ || count > static_cast<size_t>(end_ - next_)) return nullptr;
        char* text = reinterpret_cast<char*>(const_cast<uint8_t*>(next_));
        closed_ = text + count;
        saved_ = *closed_;
        *closed_ = '\0';
        next_ += count;
        return text;
    }
    // Gives back the byte that takeInPlace closed its text with.
    void reopen() {
        if (!closed_) return;
        *closed_ = saved_;
        closed_ = nullptr;
    }
    // Passes over the next `count` bytes; false when fewer remained.
    bool skip(uint32_t count) {
        if (count > static_cast<size_t>(end_ - next_)) return skipBeyond(count);
        next_ += count;
        return true;
    }
    // The bytes left after the ones taken.
    uint64_t remaining() const { return total_ > offset() ? total_ - offset() : 0; }
    // The offset of the next byte, counted from where the walk began.
    uint64_t offset() const { return windowOffset_ + static_cast<uint64_t>(next_ - window_); }

protected:
    // take and skip where the window holds fewer than `count` bytes.
    virtual bool takeBeyond(void* out, uint32_t count) = 0;
    virtual bool skipBeyond(uint32_t count) = 0;

    const uint8_t* window_ = nullptr;  // the window's first byte,
    const uint8_t* next_ = nullptr;    // the next byte to take
    const uint8_t* end_ = nullptr;     // and the end of the window
    uint64_t windowOffset_ = 0;        // the offset of the window's first byte
    uint64_t total_ = 0;               // all the bytes there are
    // Set by a source whose window lies in memory of its own, with one byte
    // to spare after its end: takeInPlace may then write there.
    bool writable_ = false;

private:
    char* closed_ = nullptr;  // the byte takeInPlace wrote a zero over,
    char saved_ = 0;          // and what it held
};

// A source over bytes in memory: one window holding them all.
class MemorySource final : public RecordSource {
public:
    explicit MemorySource(std::string_view bytes);

private:
    bool takeBeyond(void* out, uint32_t count) override;
    bool skipBeyond(uint32_t count) override;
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
    // The records handed on hold their fields up to `reserved1`; the name
    // field and the reserved bytes after it are not read into them (a
    // property list's entry names come as `name`).
    //
    // A container header. `name` is the entry's property name inside a
    // property list, else null; `depth` is 1 for the outermost container.
    // False stops the walk with code 6.
    virtual bool container(const ListRecord& record, const EntryName* name, uint64_t offset, int32_t depth) = 0;
    // The end of a container that container() began.
    virtual void endContainer() = 0;
    // An element record of any other type code. `text` holds a symbol's or a
    // string's deciphered bytes, ending at a zero byte, and is null for
    // every other type; it may lie in the source's window, so it is good only
    // during the call. False stops the walk with code 6.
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
