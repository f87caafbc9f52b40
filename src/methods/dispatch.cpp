// The dispatcher and the table of handlers by method number.
#include "methods/dispatch.h"

#include "host/xtra_state.h"
#include "methods/handler_support.h"
#include "methods/handlers.h"

namespace tarvex {

HostStatus host::releaseFailure = statusOk;

// Each group of methods keeps its own block, so the blocks change apart.
const MethodHandler methodHandlers[methodCount + 1] = {
    nullptr,                 // 0: "new object me"
    handlers::tvFileResult,  // 1

    // Whole files, 2 to 9.
    handlers::tvReadFile,       // 2
    handlers::tvWriteFile,      // 3
    handlers::tvAppendFile,     // 4
    handlers::tvInsertFile,     // 5
    handlers::tvReadBinFile,    // 6
    handlers::tvWriteBinFile,   // 7
    handlers::tvAppendBinFile,  // 8
    handlers::tvInsertBinFile,  // 9

    // List files, 10 and 11.
    handlers::tvReadList,   // 10
    handlers::tvWriteList,  // 11

    // File access, 12 to 27.
    handlers::tvGetFile,      // 12
    handlers::tvMovePointer,  // 13
    handlers::tvGetPointer,   // 14
    handlers::tvSeekTo,       // 15
    handlers::tvSeekAfter,    // 16
    handlers::tvClearFile,    // 17
    handlers::tvEndFile,      // 18
    handlers::tvCloseFile,    // 19
    handlers::tvReadText,     // 20
    handlers::tvWriteText,    // 21
    handlers::tvInsertText,   // 22
    handlers::tvReturnStyle,  // 23
    handlers::tvReadLine,     // 24
    handlers::tvWriteLine,    // 25
    handlers::tvInsertLine,   // 26
    handlers::tvReadChunk,    // 27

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

HostStatus runHandler(int32_t number, ScriptingObject* self, CallRecord* record) {
    const MethodHandler handler = methodHandlers[number];
    if (!handler) return statusOk;
    host::releaseFailure = statusOk;
    const HostStatus status = handler(self, record);
    return status != statusOk ? status : host::releaseFailure;
}

HostStatus TV_CALL dispatchCall(ScriptingObject* self, CallRecord* record) {
    xtraState.currentCall = record;
    const int32_t number = record->methodNumber;
    if (number < 1 || number > methodCount) return statusOk;
    return runHandler(number, self, record);
}

namespace handlers {

TV_HANDLER(tvFileResult) {
    (void)self;
    return host::integerResult(record, xtraState.lastResult);
}

}  // namespace handlers
}  // namespace tarvex
