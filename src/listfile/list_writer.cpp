// The list file writers. One loop walks the container and everything nested
// in it with a stack of its own, bounded by maxListDepth, and every record and
// text goes through one buffer.
#include "listfile/list_writer.h"

#include <cstring>
#include <memory>
#include <new>

#include "fileaccess/file_pointer.h"
#include "host/host_adapter.h"
#include "host/result_codes.h"
#include "listfile/list_record.h"

namespace tarvex {

bool FileSink::put(const void* bytes, uint32_t count) { return writeBlock(file_, bytes, count, writePlain); }

namespace {

// Collects bytes and hands them to the sink when the buffer is full. A
// failed write is remembered, and nothing more is handed on after it.
class BufferedWriter {
public:
    // Without a buffer of the area's the writer still works, a little at a time.
    BufferedWriter(RecordSink& sink, uint8_t* block, uint32_t capacity) : sink_(sink) {
        buffer_ = block ? block : fallback_;
        capacity_ = block ? capacity : static_cast<uint32_t>(sizeof(fallback_));
    }
    BufferedWriter(const BufferedWriter&) = delete;
    BufferedWriter& operator=(const BufferedWriter&) = delete;

    void put(const void* bytes, uint32_t count) {
        if (count > capacity_ - used_) flush();
        if (count >= capacity_) {
            if (!failed_ && !sink_.put(bytes, count)) failed_ = true;
            return;
        }
        std::memcpy(buffer_ + used_, bytes, count);
        used_ += count;
    }

    void putRecord(ListRecord& record, const BlowfishContext* cipher) {
        if (cipher) sealRecord(record, *cipher);
        put(&record, listRecordBytes);
    }

    // A text as it stands, or zero-filled to whole blocks and enciphered in
    // the buffer, a buffer's worth at a time: the blocks are independent.
    void putText(const char* text, uint32_t length, const BlowfishContext* cipher) {
        if (!cipher) {
            put(text, length);
            return;
        }
        while (length > 0) {
            if (capacity_ - used_ < blowfishBlockBytes) flush();
            const uint32_t room = (capacity_ - used_) & ~(blowfishBlockBytes - 1);
            const uint32_t chunk = roundUpToBlock(length) <= room ? length : room;
            uint8_t* at = buffer_ + used_;
            std::memcpy(at, text, chunk);
            used_ += cipher->encryptBuffer(at, at, chunk);
            text += chunk;
            length -= chunk;
        }
    }

    bool failed() const { return failed_; }

    // Hands the buffer to the sink; false once any write failed.
    bool flush() {
        if (used_ > 0 && !failed_ && !sink_.put(buffer_, used_)) failed_ = true;
        used_ = 0;
        return !failed_;
    }

private:
    RecordSink& sink_;
    uint8_t* buffer_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t used_ = 0;
    bool failed_ = false;
    alignas(8) uint8_t fallback_[2 * listRecordBytes];
};

bool sameValue(const ScriptValue& a, const ScriptValue& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

ListRecord headerRecord(const ScriptValue& container, int32_t typeCode) {
    ListRecord record{};
    record.magic = listMagic;
    record.tag = listHeaderTag;
    record.recordSize = static_cast<int32_t>(listRecordBytes);
    record.typeCode = typeCode;
    record.count = host::listCount(container);
    return record;
}

// The entry's property name into the record: a symbol's name or a string's
// text, cut to fit; for a name of any other kind only its type code.
void putName(ListRecord& record, ScriptValue& key) {
    const int32_t kind = host::valueType(key);
    record.nameType = kind;
    if (kind == typeSymbol) {
        Symbol symbol = 0;
        if (host::valueToSymbol(key, symbol) == statusOk) host::symbolToString(symbol, record.name, listNameCapacity);
    } else if (kind == typeString) {
        host::valueToStringBuffer(key, record.name, listNameCapacity);
    }
    record.name[listNameBytes - 1] = '\0';
}

// Writes a symbol or string element: its record, then its text. False when the
// text is too long for the record's length field.
bool putTextElement(BufferedWriter& writer, ListRecord& record, const char* text, size_t length,
                    const BlowfishContext* cipher) {
    if (length > 0x7FFFFFF0u) return false;
    const uint32_t n = static_cast<uint32_t>(length);
    record.payloadLength = static_cast<int32_t>(cipher ? roundUpToBlock(n) : n);
    writer.putRecord(record, cipher);
    writer.putText(text, n, cipher);
    return true;
}

// Writes the element record (and text) of an entry that is no container. A
// value of a kind the format has no record for is written as void, so the
// counts stay true and the rest of the list reads back.
bool putElement(BufferedWriter& writer, ListRecord& record, ScriptValue& element, int32_t kind,
                const BlowfishContext* cipher) {
    switch (kind) {
        case typeInteger:
            record.typeCode = typeInteger;
            host::valueToInteger(element, record.intValue);
            break;
        case typeFloat:
            record.typeCode = typeFloat;
            host::valueToFloat(element, record.floatValue);
            break;
        case typeString: {
            record.typeCode = typeString;
            const char* text = nullptr;
            host::valueToStringPtr(element, text);
            const bool ok = putTextElement(writer, record, text ? text : "", text ? std::strlen(text) : 0, cipher);
            if (text) host::releaseStringPtr(element);
            return ok;
        }
        case typeSymbol: {
            record.typeCode = typeSymbol;
            char name[listSymbolCapacity + 8] = {};
            Symbol symbol = 0;
            if (host::valueToSymbol(element, symbol) == statusOk)
                host::symbolToString(symbol, name, listSymbolCapacity);
            name[listSymbolCapacity - 1] = '\0';
            return putTextElement(writer, record, name, std::strlen(name), cipher);
        }
        default:
            record.typeCode = typeVoid;
            break;
    }
    writer.putRecord(record, cipher);
    return true;
}

}  // namespace

uint32_t listWriteBufferFor(const ScriptValue& data) {
    const int32_t entries = host::listCount(data);
    const uint64_t wanted = (uint64_t{entries > 0 ? static_cast<uint32_t>(entries) : 0u} + 1) * listRecordBytes;
    if (wanted <= listWriteBufferBytes) return listWriteBufferBytes;
    return wanted >= listWriteBufferMost ? listWriteBufferMost : static_cast<uint32_t>(wanted);
}

ListWriteArea::ListWriteArea(uint32_t bufferBytes) {
    frames_ = new (std::nothrow) Frame[maxListDepth];
    if (bufferBytes < listRecordBytes) bufferBytes = listRecordBytes;
    buffer_ = static_cast<uint8_t*>(host::allocateMemory(bufferBytes));
    bufferBytes_ = buffer_ ? bufferBytes : 0;
}

ListWriteArea::~ListWriteArea() {
    delete[] frames_;
    host::freeMemory(buffer_);
}

ResultCode writeContainer(RecordSink& sink, const ScriptValue& container, int32_t typeCode, const char* name,
                          int32_t nameType, const BlowfishContext* cipher, uint32_t bufferBytes) {
    ListWriteArea area(bufferBytes);
    return writeContainer(sink, container, typeCode, name, nameType, cipher, area);
}

ResultCode writeContainer(RecordSink& sink, const ScriptValue& container, int32_t typeCode, const char* name,
                          int32_t nameType, const BlowfishContext* cipher, ListWriteArea& area) {
    if (!area.ready()) return resultWriteFailed;
    ListWriteArea::Frame* const frames = area.frames_;
    BufferedWriter writer(sink, area.buffer_, area.bufferBytes_);

    ListRecord header = headerRecord(container, typeCode);
    if (name) {
        std::strncpy(header.name, name, listNameCapacity - 1);
        header.nameType = nameType;
    }
    frames[0] = ListWriteArea::Frame{container, typeCode, header.count, 1};
    writer.putRecord(header, cipher);

    size_t top = 0;
    bool ok = true;
    // A failed write ends the walk: nothing more would reach the file.
    while (ok && !writer.failed()) {
        ListWriteArea::Frame& frame = frames[top];
        if (frame.next > frame.count) {
            if (top == 0) break;
            host::releaseValue(frame.container);
            --top;
            continue;
        }
        const int32_t position = frame.next++;
        ListRecord record{};
        record.magic = listMagic;
        if (frame.typeCode == typePropertyList) {
            ScriptValue key{};
            host::propertyNameAt(frame.container, position, key);
            putName(record, key);
            host::releaseValue(key);
        }
        // The value by its position, for property lists too: a name that
        // occurs twice still gives each entry its own value.
        ScriptValue element{};
        host::listGetAt(frame.container, position, element);
        const int32_t kind = host::valueType(element);
        if (kind == typeList || kind == typePropertyList) {
            bool cyclic = false;
            for (size_t i = 0; i <= top && !cyclic; ++i) cyclic = sameValue(frames[i].container, element);
            if (cyclic || top + 1 >= static_cast<size_t>(maxListDepth)) {
                host::releaseValue(element);
                ok = false;
                break;
            }
            const ListRecord nested = headerRecord(element, kind);
            record.tag = nested.tag;
            record.recordSize = nested.recordSize;
            record.typeCode = kind;
            record.count = nested.count;
            writer.putRecord(record, cipher);  // enciphers the record in place
            // The frame holds the element's reference until the container is done.
            frames[++top] = ListWriteArea::Frame{element, kind, nested.count, 1};
            continue;
        }
        ok = putElement(writer, record, element, kind, cipher);
        host::releaseValue(element);
    }
    for (; top > 0; --top) host::releaseValue(frames[top].container);
    const bool written = writer.flush();
    return ok && written ? resultOk : resultWriteFailed;
}

ResultCode writeListRecords(FileHandle file, const ScriptValue& list, const char* name, int32_t nameType,
                            const BlowfishContext* cipher) {
    FileSink sink(file);
    return writeContainer(sink, list, typeList, name, nameType, cipher, listWriteBufferFor(list));
}

ResultCode writePropertyListRecords(FileHandle file, const ScriptValue& propertyList, const char* name,
                                    int32_t nameType, const BlowfishContext* cipher) {
    FileSink sink(file);
    return writeContainer(sink, propertyList, typePropertyList, name, nameType, cipher,
                          listWriteBufferFor(propertyList));
}

}  // namespace tarvex
