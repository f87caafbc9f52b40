// Every script method once, in method-number order. The method numbers, the
// handler declarations and the dispatch slots all come from this list, and
// method_table.cpp checks at compile time that the method table text declares
// the same names in the same order.
#pragma once

#include <cstdint>

#include "host/host_api.h"

// X(name) for each method; number 1 first.
#define TV_METHODS(X)  \
    X(tvFileResult)    \
    X(tvReadFile)      \
    X(tvWriteFile)     \
    X(tvAppendFile)    \
    X(tvInsertFile)    \
    X(tvReadBinFile)   \
    X(tvWriteBinFile)  \
    X(tvAppendBinFile) \
    X(tvInsertBinFile) \
    X(tvReadList)      \
    X(tvWriteList)     \
    X(tvGetFile)       \
    X(tvMovePointer)   \
    X(tvGetPointer)    \
    X(tvSeekTo)        \
    X(tvSeekAfter)     \
    X(tvClearFile)     \
    X(tvEndFile)       \
    X(tvCloseFile)     \
    X(tvReadText)      \
    X(tvWriteText)     \
    X(tvInsertText)    \
    X(tvReturnStyle)   \
    X(tvReadLine)      \
    X(tvWriteLine)     \
    X(tvInsertLine)    \
    X(tvReadChunk)     \
    X(tvReadBin)       \
    X(tvWriteBin)      \
    X(tvInsertBin)     \
    X(tvByteOrder)     \
    X(tvReadByte)      \
    X(tvReadUByte)     \
    X(tvWriteByte)     \
    X(tvWriteUByte)    \
    X(tvInsertByte)    \
    X(tvInsertUByte)   \
    X(tvReadShort)     \
    X(tvReadUShort)    \
    X(tvWriteShort)    \
    X(tvWriteUShort)   \
    X(tvInsertShort)   \
    X(tvInsertUShort)  \
    X(tvReadLong)      \
    X(tvReadULong)     \
    X(tvWriteLong)     \
    X(tvWriteULong)    \
    X(tvInsertLong)    \
    X(tvInsertULong)

namespace tarvex {

// The method numbers: tvFileResult is 1. Number 0 is the table's
// "new object me" line, which has no handler.
enum MethodNumber : int32_t {
    noMethod = 0,
#define TV_METHOD_NUMBER(name) name,
    TV_METHODS(TV_METHOD_NUMBER)
#undef TV_METHOD_NUMBER
};

// The names by number; index 0 is empty.
inline constexpr const char* methodNames[] = {"",
#define TV_METHOD_NAME(name) #name,
                                              TV_METHODS(TV_METHOD_NAME)
#undef TV_METHOD_NAME
};

// The host's view fixes the number of handler slots; the list fills them all.
static_assert(sizeof(methodNames) / sizeof(methodNames[0]) == methodCount + 1,
              "the method list and methodCount in host/host_api.h disagree");

}  // namespace tarvex
