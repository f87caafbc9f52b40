// The read-ahead window of an open file. A file that tvGetFile handed out is
// held for exclusive use and reached only through the library, so between
// calls the library alone decides its bytes and its pointer: reads may be
// served from bytes read ahead of the script's pointer, in a buffer the file
// keeps. While a window is held, the system's pointer stands behind its last
// byte and the script's pointer at `cursor`; every operation other than a
// read first settles the file, which puts the system's pointer where the
// script's stands and drops the bytes. A file without a buffer of its own
// reads through a window on the stack, settled when the operation ends.
#pragma once

#include <cstdint>

#include "fileaccess/file_calls.h"
#include "fileaccess/open_file.h"
#include "host/host_api.h"

namespace tarvex {

struct ReadAhead {
    unsigned char* bytes;  // `capacity` bytes of host memory (or of the stack), or null
    MemoryService* owner;  // the memory service that gave `bytes`; null for the stack
    uint32_t capacity;
    uint32_t cursor;    // the script's pointer, as an offset into `bytes`
    uint32_t length;    // the bytes held; the system's pointer stands behind them
    uint32_t nextFill;  // what the next read asks for at least: it grows while reads follow reads
    bool held;          // false: dropped, the system's pointer is the script's
    bool atEnd;         // a read stopped at the end of the file
};

// The held buffer of a handed-out file, taken up when it was dropped (host
// memory is asked for the first time). Null for any other handle and when no
// memory could be had: the caller then reads straight from the system.
ReadAhead* readAhead(FileHandle file);
// The buffer of a handed-out file while it is held, else null. Takes nothing up.
ReadAhead* heldReadAhead(FileHandle file);
// Puts the system's pointer where the script's stands and drops the bytes;
// nothing when the file holds none. False when the system refused the move:
// the bytes are then still held and both pointers stand as they stood, so
// the caller must not act on the file as if it had settled.
bool settle(FileHandle file);
bool settle(FileHandle file, ReadAhead& ahead);
// Drops the bytes without moving the system's pointer, for an operation that
// places the pointer itself.
void forgetReadAhead(FileHandle file);
// Settles every handed-out file.
void settleAll();
// Settles the file and gives its memory back (the file is being closed).
void releaseReadAhead(FileHandle file, ReadAhead& ahead);
// Settles every file whose buffer came from `owner` and gives the memory back
// (the instance that holds the service is going away).
void releaseReadAheads(MemoryService* owner);

// Reads `count` bytes at the script's pointer, from the buffer and through
// it. False when a system read failed; `got` bytes came before it and are
// consumed. Fewer than asked with true: the end of the file.
bool readThrough(ReadAhead& ahead, FileHandle file, void* to, uint32_t count, uint32_t& got);
// Reads at least `need` more bytes (when the file has them) behind those
// held, as many as the room allows and the run of reads suggests. False when
// the system read failed.
bool fillAhead(ReadAhead& ahead, FileHandle file, uint32_t need);
// Lets go of the bytes before offset `from`: those behind it move to the front.
void dropFront(ReadAhead& ahead, uint32_t from);
// Puts the script's pointer at `index` from the front of the buffer, which
// may lie before the front or behind the held bytes (then the file settles
// there and the buffer is dropped). A move the system refuses is tried once
// more; false when it was refused again (the buffer then stays as it was).
bool placeAt(ReadAhead& ahead, FileHandle file, int64_t index);
// The script's pointer; false when the system cannot tell.
bool aheadPosition(ReadAhead& ahead, FileHandle file, uint64_t& position);

// The bytes of a window on the stack: as large as the usual buffer.
constexpr uint32_t stackWindowBytes = 65536;

// The window an operation reads through: the file's own buffer, or one on
// the stack with the same fields. Check `ready` before use: a buffer that
// could not be settled leaves none. `done` settles a window on the stack
// (the file's own stays held); false when its pointer could not be placed
// as the script's.
class Window {
public:
    Window(FileHandle file, ReadAhead* ahead, bool onStack) : file_(file), ahead_(ahead), onStack_(onStack) {}
    ~Window() { done(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    bool ready() const { return ahead_ != nullptr; }
    ReadAhead& operator*() const { return *ahead_; }
    bool done() { return !onStack_ || !ahead_->held || settleOnStack(); }

private:
    bool settleOnStack();

    FileHandle file_;
    ReadAhead* ahead_;
    bool onStack_;
};

// Runs `read(window)` on a window on the stack, the file's own buffer (if
// any) settled first. A frame of its own, so that reads the file's buffer
// serves do not pay for the stack's bytes.
template <typename Read>
[[gnu::noinline]] auto readOnTheStack(FileHandle file, ReadAhead* own, Read read) {
    if (own && !settle(file, *own)) {
        Window none(file, nullptr, false);
        return read(none);
    }
    alignas(64) unsigned char bytes[stackWindowBytes];
    ReadAhead onStack{};
    onStack.bytes = bytes;
    onStack.capacity = stackWindowBytes;
    onStack.held = true;
    Window window(file, &onStack, true);
    return read(window);
}

// Runs `read(window)` on the file's own buffer when it has one of at least
// `least` bytes, else on one on the stack.
template <typename Read>
auto readThroughWindow(FileHandle file, uint32_t least, Read read) {
    ReadAhead* own = readAhead(file);
    if (own && own->capacity >= least) {
        Window window(file, own, false);
        return read(window);
    }
    return readOnTheStack(file, own, read);
}

// The capacity of buffers taken up from now on; 0 restores the usual one.
// Tests make it small to meet its edges with small files.
void setReadAheadCapacity(uint32_t capacity);

}  // namespace tarvex
