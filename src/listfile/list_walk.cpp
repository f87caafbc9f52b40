// The walk over a list file's records. It keeps its own stack of containers
// instead of recursing, so a deep file costs no stack.
#include "listfile/list_walk.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "host/result_codes.h"

namespace tarvex {

MemorySource::MemorySource(std::string_view bytes) {
    window_ = next_ = reinterpret_cast<const uint8_t*>(bytes.data());
    end_ = window_ + bytes.size();
    total_ = bytes.size();
}

// Fewer bytes remain than asked for: the source is used up.
bool MemorySource::takeBeyond(void*, uint32_t) {
    next_ = end_;
    return false;
}

bool MemorySource::skipBeyond(uint32_t) {
    next_ = end_;
    return false;
}

const char* badRecordText(BadRecord why) {
    switch (why) {
        case BadRecord::truncated:
            return "the record could not be read whole: the file ends early";
        case BadRecord::wrongMagic:
            return "wrong magic: not a list file, or the wrong key";
        case BadRecord::textTooLong:
            return "the text length runs past the end of the file";
        case BadRecord::tooDeep:
            return "containers nest too deep";
        case BadRecord::notContainer:
            return "the first record is neither a list nor a property list";
    }
    return "bad record";
}

namespace {

// One open container: its type and the entries still to come.
struct Level {
    int32_t typeCode;
    int32_t remaining;
};

// Takes the next record: its head, and its name when it is an entry of a
// property list; the bytes after those are passed over. An enciphered record
// is taken whole, its cipher blocks running across all of it.
inline bool takeRecord(RecordSource& source, ListRecord& record, bool withName, const BlowfishContext* cipher) {
    if (cipher) return source.take(&record, listRecordBytes);
    constexpr uint32_t head = offsetof(ListRecord, name);
    if (!withName) return source.takeFirst(&record, head, listRecordBytes);
    return source.takeFirst(&record, head + listNameBytes, listRecordBytes);
}

// Reads a symbol's or string's text into the visitor's buffer and deciphers
// it. Null with `code` set when the walk must stop.
const char* readText(RecordSource& source, ListVisitor& visitor, const ListRecord& record, uint64_t offset,
                     int32_t depth, const BlowfishContext* cipher, ResultCode& code) {
    const uint32_t length = static_cast<uint32_t>(record.payloadLength);
    // A plain text that the window holds is read where it lies.
    if (!cipher)
        if (const char* text = source.takeInPlace(length)) return text;
    // Judged before anything is allocated: a length the file cannot hold is bad.
    if (length > source.remaining()) {
        visitor.bad(BadRecord::textTooLong, &record, offset, depth);
        code = resultBadRecord;
        return nullptr;
    }
    // Whole cipher blocks plus room for the terminator.
    const uint32_t size = textRoomBytes(length);
    if (size == 0) {
        visitor.bad(BadRecord::textTooLong, &record, offset, depth);
        code = resultBadRecord;
        return nullptr;
    }
    char* buffer = visitor.textBuffer(size);
    if (!buffer) {
        code = resultOutOfMemory;
        return nullptr;
    }
    // Deciphering works on whole blocks: the room past the text is zero.
    if (cipher) std::memset(buffer + length, 0, size - length);
    if (!source.take(buffer, length)) {
        visitor.bad(BadRecord::truncated, &record, offset, depth);
        code = resultBadRecord;
        return nullptr;
    }
    if (cipher && length > 0) cipher->decryptBuffer(buffer, buffer, length);
    buffer[length] = '\0';
    return buffer;
}

}  // namespace

ResultCode walkEntries(RecordSource& source, ListVisitor& visitor, int32_t typeCode, int32_t count, int32_t depth,
                       const BlowfishContext* cipher) {
    if (count < 1) return resultOk;
    if (depth < 1) depth = 1;
    const std::unique_ptr<Level[]> levels(new (std::nothrow) Level[maxListDepth + 1]);
    if (!levels) return resultOutOfMemory;
    size_t top = 0;
    levels[0] = Level{typeCode, count};
    ListRecord record{};
    for (;;) {
        Level& level = levels[top];
        if (level.remaining < 1) {
            if (top == 0) return resultOk;
            visitor.endContainer();
            --top;
            continue;
        }
        --level.remaining;
        const uint64_t offset = source.offset();
        const int32_t entryDepth = depth + static_cast<int32_t>(top) + 1;
        if (!takeRecord(source, record, level.typeCode == typePropertyList, cipher)) {
            visitor.bad(BadRecord::truncated, nullptr, offset, entryDepth);
            return resultBadRecord;
        }
        if (cipher) openRecord(record, *cipher);
        if (record.magic != listMagic) {
            visitor.bad(BadRecord::wrongMagic, &record, offset, entryDepth);
            return resultBadRecord;
        }
        EntryName name;
        const EntryName* entryName = nullptr;
        if (level.typeCode == typePropertyList) {
            name = entryNameOf(record);
            entryName = &name;
        }
        if (isContainerType(record.typeCode)) {
            if (entryDepth > maxListDepth) {
                visitor.bad(BadRecord::tooDeep, &record, offset, entryDepth);
                return resultBadRecord;
            }
            if (!visitor.container(record, entryName, offset, entryDepth)) return resultOutOfMemory;
            ++top;
            levels[top] = Level{record.typeCode, record.count};
            continue;
        }
        const char* text = nullptr;
        if (record.typeCode == typeSymbol || record.typeCode == typeString) {
            ResultCode code = resultOk;
            text = readText(source, visitor, record, offset, entryDepth, cipher, code);
            if (!text) return code;
        }
        const bool added = visitor.element(record, entryName, text, offset, entryDepth);
        source.reopen();
        if (!added) return resultOutOfMemory;
    }
}

ResultCode walkListFile(RecordSource& source, ListVisitor& visitor, const BlowfishContext* cipher) {
    const uint64_t offset = source.offset();
    ListRecord record{};
    if (!takeRecord(source, record, false, cipher)) {
        visitor.bad(BadRecord::truncated, nullptr, offset, 1);
        return resultBadRecord;
    }
    if (cipher) openRecord(record, *cipher);
    if (record.magic != listMagic) {
        visitor.bad(BadRecord::wrongMagic, &record, offset, 1);
        return resultBadRecord;
    }
    if (!isContainerType(record.typeCode)) {
        visitor.bad(BadRecord::notContainer, &record, offset, 1);
        return resultReadFailed;
    }
    if (!visitor.container(record, nullptr, offset, 1)) return resultOutOfMemory;
    const ResultCode code = walkEntries(source, visitor, record.typeCode, record.count, 1, cipher);
    if (code == resultOk) visitor.endContainer();
    return code;
}

}  // namespace tarvex
