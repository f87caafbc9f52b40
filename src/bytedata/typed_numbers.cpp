// Typed numbers at the pointer of an open file.
#include "bytedata/typed_numbers.h"

#include "fileaccess/file_pointer.h"
#include "host/xtra_state.h"

namespace tarvex {

uint32_t readNumber(FileHandle file, uint32_t width) {
    storeResult(resultOk);
    uint8_t bytes[4] = {};
    uint32_t bytesRead = 0;
    // The end of the file can cut a read short without failing it, so the count is tested too.
    if (!readAtPointer(file, bytes, width, bytesRead) || bytesRead < width) {
        storeResult(resultReadFailed);
        return 0;
    }
    return joinNumber(bytes, width, xtraState.byteOrder);
}

ResultCode writeNumber(FileHandle file, int32_t value, uint32_t width, uint32_t flag) {
    uint8_t bytes[4] = {};
    // With width 2 and low byte first, -2 is laid out as FE FF.
    layOutNumber(static_cast<uint32_t>(value), width, xtraState.byteOrder, bytes);
    const ResultCode code = writeBlock(file, bytes, width, flag) ? resultOk : resultWriteFailed;
    // Stored after the write because an insertion may store 2 itself; 4 then replaces it.
    storeResult(code);
    return code;
}

}  // namespace tarvex
