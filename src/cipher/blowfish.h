// Blowfish, the 64-bit block cipher, in electronic-codebook form. A block of
// 8 bytes is two 32-bit words, each stored least significant byte first:
// bytes 0-3 the left half, bytes 4-7 the right half.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarvex {

// The cipher's block.
constexpr uint32_t blowfishBlockBytes = 8;

// The count if it is a multiple of the block, else the next multiple. Counts
// that would not fit in 32 bits give 0; callers check sizes before this.
uint32_t roundUpToBlock(uint32_t count);

// The room a text of `length` bytes needs to be deciphered in place and still
// end in a zero byte: its whole blocks and one block more, zero-filled by the
// caller. 0 when that does not fit in 32 bits.
uint32_t textRoomBytes(uint32_t length);

class BlowfishContext {
public:
    // Unkeyed: the content is meaningless until setKey.
    BlowfishContext();
    // Wipes the key schedule: it is key material.
    ~BlowfishContext();
    // Zeroes the key schedule, as the destructor does: the context is as
    // unkeyed as a new one.
    void wipe();
    BlowfishContext(const BlowfishContext&) = delete;
    BlowfishContext& operator=(const BlowfishContext&) = delete;

    // Keys the context from the initial tables; `length` is at least 1, and
    // bytes after the 72nd never reach the schedule.
    void setKey(const uint8_t* key, uint32_t length);
    // Keys the context from the bytes of a script's key text. The empty text
    // is no key: false, and the context stays unkeyed.
    bool setTextKey(std::string_view text);

    void encryptBlock(uint32_t& left, uint32_t& right) const;
    void decryptBlock(uint32_t& left, uint32_t& right) const;

    // Enciphers roundUpToBlock(length) bytes into `destination`, zero-filling
    // the last block; source bytes at or past `length` are never read. The
    // same pointer for both selects the in-place form. Returns the rounded length.
    uint32_t encryptBuffer(const void* source, void* destination, uint32_t length) const;
    // Deciphers ceil(length / 8) whole blocks; both buffers hold that many.
    void decryptBuffer(const void* source, void* destination, uint32_t length) const;

private:
    uint32_t pArray_[18];
    uint32_t sBoxes_[1024];
};

}  // namespace tarvex
