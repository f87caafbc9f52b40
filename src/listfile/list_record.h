// The 328-byte record of list files, and how a record is sealed under a key
// and opened again. Every integer field is stored least significant byte
// first and the double is an IEEE-754 double in the same order, whatever the
// byte order of typed numbers says; the struct is that layout in memory on the
// little-endian machines the library is built for.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cipher/blowfish.h"
#include "host/host_api.h"

namespace tarvex {

static_assert(std::endian::native == std::endian::little, "the record layout is the in-memory layout");

constexpr int32_t listMagic = 12348765;  // 0x00BC6D5D
constexpr int32_t listHeaderTag = 2;
constexpr uint32_t listRecordBytes = 328;
// The name field's size, and the longest property name a writer stores (one
// byte stays for the terminator, one is spare).
constexpr uint32_t listNameBytes = 80;
constexpr uint32_t listNameCapacity = 79;
// The longest symbol name a writer stores is one less than this.
constexpr uint32_t listSymbolCapacity = 200;
// Containers nest at most this deep, the outermost counting as the first
// level. A deeper file is a bad record; a deeper host list is not written.
constexpr int32_t maxListDepth = 1000;

struct ListRecord {
    int32_t magic;
    int32_t tag;            // 2 in container headers; not checked
    int32_t recordSize;     // 328 in container headers; not checked
    int32_t typeCode;       // a host value type code
    int32_t count;          // lists and property lists: the entries that follow
    int32_t intValue;       // integers
    double floatValue;      // floats; in the clear in an enciphered file
    int32_t payloadLength;  // symbols and strings: the text bytes that follow
    int32_t nameType;       // entries of a property list: 2 symbol, 3 string
    uint8_t reserved1[8];
    char name[listNameBytes];  // entries of a property list: the property name
    uint8_t reserved2[200];
};
static_assert(sizeof(ListRecord) == 328);
static_assert(offsetof(ListRecord, typeCode) == 12 && offsetof(ListRecord, count) == 16);
static_assert(offsetof(ListRecord, intValue) == 20 && offsetof(ListRecord, floatValue) == 24);
static_assert(offsetof(ListRecord, payloadLength) == 32 && offsetof(ListRecord, nameType) == 36);
static_assert(offsetof(ListRecord, name) == 48 && offsetof(ListRecord, reserved2) == 128);

// The float field fills exactly the record's fourth cipher block.
constexpr uint32_t listFloatOffset = 24;
static_assert(listFloatOffset % blowfishBlockBytes == 0 && sizeof(double) == blowfishBlockBytes);

inline bool isContainerType(int32_t typeCode) { return typeCode == typeList || typeCode == typePropertyList; }

// Enciphers a record in place; a float record keeps its double in the clear.
inline void sealRecord(ListRecord& record, const BlowfishContext& cipher) {
    const bool isFloat = record.typeCode == typeFloat;
    uint8_t plainFloat[8];
    std::memcpy(plainFloat, &record.floatValue, 8);
    cipher.encryptBuffer(&record, &record, listRecordBytes);
    if (isFloat) std::memcpy(&record.floatValue, plainFloat, 8);
}

// Deciphers a record in place; a float record's double, stored in the clear,
// is put back as it was read.
inline void openRecord(ListRecord& record, const BlowfishContext& cipher) {
    uint8_t storedFloat[8];
    std::memcpy(storedFloat, &record.floatValue, 8);
    cipher.decryptBuffer(&record, &record, listRecordBytes);
    if (record.typeCode == typeFloat) std::memcpy(&record.floatValue, storedFloat, 8);
}

// A record's property name, cut at its field when the field holds no zero byte.
struct EntryName {
    int32_t nameType;
    char text[listNameBytes + 1];
};

inline EntryName entryNameOf(const ListRecord& record) {
    EntryName name{};
    name.nameType = record.nameType;
    std::memcpy(name.text, record.name, listNameBytes);
    name.text[listNameBytes] = '\0';
    return name;
}

}  // namespace tarvex
