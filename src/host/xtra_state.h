// The process-wide state shared by every instance, and the result codes that
// file operations yield.
#pragma once

#include <cstdint>

#include "host/host_api.h"

namespace tarvex {

// The outcome of a file operation. Host statuses never become one.
enum ResultCode : int32_t {
    resultOk = 0,
    resultFileNotFound = 1,
    resultReadFailed = 2,
    resultOpenFailed = 3,
    resultWriteFailed = 4,
    resultFolderFailed = 5,
    resultOutOfMemory = 6,
    resultBadRecord = 7,
    resultNothingRead = 8,
};

// The line end that tvWriteLine and tvInsertLine append.
enum ReturnStyle : int32_t { returnWindows = 0, returnMac = 1, returnUnix = 2 };

// The order of the bytes of 2- and 4-byte numbers.
enum ByteOrder : int32_t { lowByteFirst = 0, highByteFirst = 1 };

struct XtraState {
    int32_t lastResult;  // a ResultCode; survives instances
    int32_t returnStyle;
    int32_t byteOrder;
    CallRecord* currentCall;   // the call being dispatched
    int32_t liveObjectCount;   // interface objects alive
    int32_t listFailureCount;  // tvReadList calls that ended with a bad record
    HostServices services;     // those of the newest instance
};

// The one copy, zero at load. A plain object: the library is loaded into the
// host's process and has no global constructors.
extern XtraState xtraState;

// Stores a code in lastResult.
inline void storeResult(int32_t code) { xtraState.lastResult = code; }

}  // namespace tarvex
