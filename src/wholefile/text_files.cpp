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
    // The text ends at its first zero byte; its blocks are enciphered
    // straight into the zero-filled block, and so are the zero blocks behind
    // it up to the length given.
    const void* end = length > 0 ? std::memchr(text, 0, length) : nullptr;
    const uint32_t textBytes = end ? static_cast<uint32_t>(static_cast<const char*>(end) - text) : length;
    const uint32_t filled = textBytes > 0 ? context.encryptBuffer(text, block.get(), textBytes) : 0;
    if (rounded > filled) context.encryptBuffer(block.get() + filled, block.get() + filled, rounded - filled);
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
    if (!hasKey(key)) return readWholeFile(path, size);

    // Read with the room to decipher in place: the content completed with
    // the block's zero bytes to whole blocks, and a zero byte behind them.
    host::HostBlock content(readWholeFile(path, size, WholeFileRoom::decipher), true);
    if (!content) return nullptr;
    BlowfishContext context;
    context.setTextKey(key);
    context.decryptBuffer(content.get(), content.get(), roundUpToBlock(size));
    return content.release();
}

}  // namespace tarvex
