// The dispatcher and the table of handlers by method number.
#include "host/dispatch.h"

#include "host/handler_support.h"
#include "host/handlers.h"
#include "host/xtra_state.h"

namespace tarvex {

XtraState xtraState;

// Each group of methods keeps its own block, so the blocks change apart.
const MethodHandler methodHandlers[methodCount + 1] = {
    nullptr,                 // 0: "new object me"
    handlers::tvFileResult,  // 1

    // Whole files, 2 to 9.
    nullptr,  // 2 tvReadFile
    nullptr,  // 3 tvWriteFile
    nullptr,  // 4 tvAppendFile
    nullptr,  // 5 tvInsertFile
    nullptr,  // 6 tvReadBinFile
    nullptr,  // 7 tvWriteBinFile
    nullptr,  // 8 tvAppendBinFile
    nullptr,  // 9 tvInsertBinFile

    // List files, 10 and 11.
    nullptr,  // 10 tvReadList
    nullptr,  // 11 tvWriteList

    // File access, 12 to 27.
    nullptr,  // 12 tvGetFile
    nullptr,  // 13 tvMovePointer
    nullptr,  // 14 tvGetPointer
    nullptr,  // 15 tvSeekTo
    nullptr,  // 16 tvSeekAfter
    nullptr,  // 17 tvClearFile
    nullptr,  // 18 tvEndFile
    nullptr,  // 19 tvCloseFile
    nullptr,  // 20 tvReadText
    nullptr,  // 21 tvWriteText
    nullptr,  // 22 tvInsertText
    nullptr,  // 23 tvReturnStyle
    nullptr,  // 24 tvReadLine
    nullptr,  // 25 tvWriteLine
    nullptr,  // 26 tvInsertLine
    nullptr,  // 27 tvReadChunk

    // Byte lists and typed numbers, 28 to 49.
    handlers::tvReadBin,       // 28
    handlers::tvWriteBin,      // 29
    handlers::tvInsertBin,     // 30
    handlers::tvByteOrder,     // 31
    handlers::tvReadByte,      // 32
    handlers::tvReadUByte,     // 33
    handlers::tvWriteByte,     // 34
    handlers::tvWriteByte,     // 35 tvWriteUByte, the same handler
    handlers::tvInsertByte,    // 36
    handlers::tvInsertByte,    // 37 tvInsertUByte, the same handler
    handlers::tvReadShort,     // 38
    handlers::tvReadUShort,    // 39
    handlers::tvWriteShort,    // 40
    handlers::tvWriteUShort,   // 41
    handlers::tvInsertShort,   // 42
    handlers::tvInsertUShort,  // 43
    handlers::tvReadLong,      // 44
    handlers::tvReadULong,     // 45
    handlers::tvWriteLong,     // 46
    handlers::tvWriteULong,    // 47
    handlers::tvInsertLong,    // 48
    handlers::tvInsertULong,   // 49
};

HostStatus TV_CALL dispatchCall(ScriptingObject* self, CallRecord* record) {
    xtraState.currentCall = record;
    const int32_t number = record->methodNumber;
    if (number < 1 || number > methodCount) return statusOk;
    const MethodHandler handler = methodHandlers[number];
    return handler ? handler(self, record) : statusOk;
}

namespace handlers {

TV_HANDLER(tvFileResult) {
    (void)self;
    return host::integerResult(record, xtraState.lastResult);
}

}  // namespace handlers
}  // namespace tarvex
