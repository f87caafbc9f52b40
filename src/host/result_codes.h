// The codes that file operations yield and the two settings scripts choose:
// plain values that parsers and operations share without the process state.
#pragma once

#include <cstdint>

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

}  // namespace tarvex
