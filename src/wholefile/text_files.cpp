// Whole text files: the text's bytes, or with a key the text zero-filled to a
// multiple of 8 bytes and enciphered block by block. The file carries no
// header and no mark of encipherment.
#include "wholefile/text_files.h"

#include <cstring>

#include "cipher/blowfish.h"
#include "fileaccess/paths.h"
#include "host/host_adapter.h"
#include "host/xtra_state.h"

namespace tarvex {
namespace {

bool hasKey(const char* key) { return key && key[0]; }

}  // namespace

ResultCode writeTextFile(const char* name, const char* text, uint32_t length, const char* key) {
    char path[pathCapacity + 1] = {};
    resolvePath(name, path, pathCapacity);
    if (!hasKey(key)) return writeWholeFile(path, text, length, wholeWrite);

    BlowfishContext context;
    context.setTextKey(key);
    const uint32_t rounded = roundUpToBlock(length);
    const uint32_t room = textRoomBytes(length);
    host::HostBlock block(room);
    if (room == 0 || !block) {
        storeResult(resultOutOfMemory);
        return resultOutOfMemory;
    }
    // The text ends at its first zero byte; the zero-filled block supplies
    // the fill behind it.
    if (length > 0) {
        const void* end = std::memchr(text, 0, length);
        std::memcpy(block.get(), text, end ? static_cast<size_t>(static_cast<const char*>(end) - text) : length);
    }
    context.encryptBuffer(block.get(), block.get(), rounded);
    return writeWholeFile(path, block.get(), rounded, wholeWrite);
}

ResultCode addToTextFile(const char* name, const char* text, uint32_t length, WholeFileMode mode) {
    char path[pathCapacity + 1] = {};
    resolvePath(name, path, pathCapacity);
    return writeWholeFile(path, text, length, mode);
}

char* readTextFile(const char* name, const char* key) {
    char path[pathCapacity + 1] = {};
    resolvePath(name, path, pathCapacity);
    uint32_t size = 0;
    host::HostBlock content(readWholeFile(path, size), true);
    if (!hasKey(key)) return content.release();

    BlowfishContext context;
    context.setTextKey(key);
    const uint32_t room = textRoomBytes(size);
    host::HostBlock text(room);
    if (room == 0 || !text) {
        storeResult(resultOutOfMemory);
        return nullptr;
    }
    // The content completed with zero bytes to whole blocks, deciphered where
    // it lies in the new block; the block past the content stays zero.
    if (content) std::memcpy(text.get(), content.get(), size);
    context.decryptBuffer(text.get(), text.get(), roundUpToBlock(size));
    return text.release();
}

}  // namespace tarvex
