// The list file writers: a host list or property list, with everything nested
// in it, as 328-byte records written through a buffer.
#pragma once

#include <cstdint>
#include <string>

#include "cipher/blowfish.h"
#include "fileaccess/open_file.h"
#include "host/host_api.h"
#include "host/result_codes.h"

namespace tarvex {

// Where the writers' bytes go.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    // Writes all `count` bytes; false when they could not be written.
    virtual bool put(const void* bytes, uint32_t count) = 0;
};

// Writes at the file pointer of an open file.
class FileSink final : public RecordSink {
public:
    explicit FileSink(FileHandle file) : file_(file) {}
    bool put(const void* bytes, uint32_t count) override;

private:
    FileHandle file_;
};

// Collects the bytes in memory.
class StringSink final : public RecordSink {
public:
    bool put(const void* bytes, uint32_t count) override {
        text.append(static_cast<const char*>(bytes), count);
        return true;
    }
    std::string text;
};

// The writers' buffer: records and texts are collected and handed to the
// sink a buffer at a time. 64 KiB unless the list asks for more.
constexpr uint32_t listWriteBufferBytes = 64 * 1024;
// The most a list's writers take: the system takes writes of a MiB markedly
// faster than writes of 64 KiB (about twice, for a file of a million records).
constexpr uint32_t listWriteBufferMost = 1024 * 1024;
// The buffer for writing `data`: room for a record for each of its entries
// and one for its header, within listWriteBufferBytes and listWriteBufferMost.
uint32_t listWriteBufferFor(const ScriptValue& data);

// What the writers need, taken when it is made, before any file is touched:
// the stack of containers being written, and the buffer (without memory for
// it the writers go a little at a time through one of their own).
class ListWriteArea {
public:
    explicit ListWriteArea(uint32_t bufferBytes = listWriteBufferBytes);
    ~ListWriteArea();
    ListWriteArea(const ListWriteArea&) = delete;
    ListWriteArea& operator=(const ListWriteArea&) = delete;
    // False when the stack could not be had: nothing can be written.
    bool ready() const { return frames_ != nullptr; }

    // A container being written: its value, type, entry count and the
    // position of its next entry, from 1.
    struct Frame {
        ScriptValue container;
        int32_t typeCode;
        int32_t count;
        int32_t next;
    };

private:
    friend ResultCode writeContainer(RecordSink&, const ScriptValue&, int32_t, const char*, int32_t,
                                     const BlowfishContext*, ListWriteArea&);
    Frame* frames_ = nullptr;
    uint8_t* buffer_ = nullptr;
    uint32_t bufferBytes_ = 0;
};

// Writes the container of type `typeCode` (7 list, 10 property list) and its
// entries. `name` (or null) and `nameType` go into its header when it is an
// entry of a property list. Gives 0; or 4 when a write failed, when the
// container nests deeper than maxListDepth or holds itself, or when no memory
// could be had for the walk.
ResultCode writeContainer(RecordSink& sink, const ScriptValue& container, int32_t typeCode, const char* name,
                          int32_t nameType, const BlowfishContext* cipher, uint32_t bufferBytes = listWriteBufferBytes);
// The same in an area taken beforehand; 4 when the area is not ready.
ResultCode writeContainer(RecordSink& sink, const ScriptValue& container, int32_t typeCode, const char* name,
                          int32_t nameType, const BlowfishContext* cipher, ListWriteArea& area);

// The same at the file pointer of an open file, which is left after the last
// byte written.
ResultCode writeListRecords(FileHandle file, const ScriptValue& list, const char* name, int32_t nameType,
                            const BlowfishContext* cipher);
ResultCode writePropertyListRecords(FileHandle file, const ScriptValue& propertyList, const char* name,
                                    int32_t nameType, const BlowfishContext* cipher);

}  // namespace tarvex
