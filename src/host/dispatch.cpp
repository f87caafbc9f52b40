// The dispatcher and the table of handlers by method number.
#include "host/dispatch.h"

#include "host/handler_support.h"
#include "host/handlers.h"
#include "host/xtra_state.h"

namespace tarvex {

XtraState xtraState;

// Each group of methods keeps its own block, so the blocks change apart.
const MethodHandler methodHandlers[methodCount + 1] = {
    nullptr,  // 0: "new object me"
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
    handlers::tvReadList,  // 10
    handlers::tvWriteList,  // 11

    // File access, 12 to 27.
    handlers::tvGetFile,  // 12
    handlers::tvMovePointer,  // 13
    handlers::tvGetPointer,  // 14
    handlers::tvSeekTo,  // 15
    handlers::tvSeekAfter,  // 16
    handlers::tvClearFile,  // 17
    handlers::tvEndFile,  // 18
    handlers::tvCloseFile,  // 19
    handlers::tvReadText,  // 20
    handlers::tvWriteText,  // 21
    handlers::tvInsertText,  // 22
    handlers::tvReturnStyle,  // 23
    handlers::tvReadLine,  // 24
    handlers::tvWriteLine,  // 25
    handlers::tvInsertLine,  // 26
    handlers::tvReadChunk,  // 27

    // Byte lists and typed numbers, 28 to 49.
    nullptr,  // 28 tvReadBin
    nullptr,  // 29 tvWriteBin
    nullptr,  // 30 tvInsertBin
    nullptr,  // 31 tvByteOrder
    nullptr,  // 32 tvReadByte
    nullptr,  // 33 tvReadUByte
    nullptr,  // 34 tvWriteByte
    nullptr,  // 35 tvWriteUByte, the same handler
    nullptr,  // 36 tvInsertByte
    nullptr,  // 37 tvInsertUByte, the same handler
    nullptr,  // 38 tvReadShort
    nullptr,  // 39 tvReadUShort
    nullptr,  // 40 tvWriteShort
    nullptr,  // 41 tvWriteUShort
    nullptr,  // 42 tvInsertShort
    nullptr,  // 43 tvInsertUShort
    nullptr,  // 44 tvReadLong
    nullptr,  // 45 tvReadULong
    nullptr,  // 46 tvWriteLong
    nullptr,  // 47 tvWriteULong
    nullptr,  // 48 tvInsertLong
    nullptr,  // 49 tvInsertULong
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
