// The handlers of the byte-list and typed-number methods. The eighteen number
// methods are one family: each handler names its width, direction and
// signedness and hands over to one of two templates, one for reading and one
// for writing or inserting.
#include "bytedata/file_byte_lists.h"
#include "bytedata/typed_numbers.h"
#include "fileaccess/file_pointer.h"
#include "fileaccess/open_file.h"
#include "methods/handler_support.h"
#include "methods/handlers.h"

namespace tarvex::handlers {
namespace {

// How a number read reaches the script.
enum class Shown { signedInteger, unsignedInteger, unsignedFloat };

template <uint32_t width, Shown shown>
HostStatus readNumberMethod(CallRecord* record) {
    FileHandle file = noFile;
    TV_TRY(host::checkFileNumber(record, 0, file));
    const uint32_t number = readNumber(file, width);
    if constexpr (shown == Shown::unsignedFloat) {
        return host::floatResult(record, static_cast<double>(number));
    } else {
        constexpr NumberSign sign =
            shown == Shown::signedInteger ? NumberSign::signedNumber : NumberSign::unsignedNumber;
        return host::integerResult(record, presentNumber(number, width, sign));
    }
}

// Data as the script gives it: an integer, or for the unsigned 4-byte
// methods a float standing for 0 to 4294967295.
enum class DataKind { integer, wideFloat };

template <uint32_t width, uint32_t flag, DataKind kind>
HostStatus writeNumberMethod(CallRecord* record) {
    FileHandle file = noFile;
    TV_TRY(host::checkFileNumber(record, 0, file));
    int32_t value = 0;
    if constexpr (kind == DataKind::wideFloat) {
        double data = 0;
        TV_TRY(host::checkFloat(record, 1, data));
        value = numberFromFloat(data);
    } else {
        TV_TRY(host::checkInteger(record, 1, value));
    }
    return host::integerResult(record, writeNumber(file, value, width, flag));
}

}  // namespace

TV_HANDLER(tvReadBin) {
    FileHandle file = noFile;
    TV_TRY(host::checkFileNumber(record, 0, file));
    int32_t count = 0;
    TV_TRY(host::checkInteger(record, 1, count));
    host::newList(record->result);
    readByteList(file, count, record->result);
    return statusOk;
}

TV_HANDLER(tvWriteBin) {
    FileHandle file = noFile;
    const ScriptValue* data = nullptr;
    TV_TRY(host::checkFileNumber(record, 0, file));
    TV_TRY(host::checkList(record, 1, data));
    return host::integerResult(record, writeByteList(file, *data));
}

TV_HANDLER(tvInsertBin) {
    FileHandle file = noFile;
    const ScriptValue* data = nullptr;
    TV_TRY(host::checkFileNumber(record, 0, file));
    TV_TRY(host::checkList(record, 1, data));
    return host::integerResult(record, insertByteList(file, *data));
}

TV_HANDLER(tvByteOrder) {
    host::BorrowedText order;
    TV_TRY(host::checkText(record, 0, order));
    // The call takes no file number, so the order is not chosen per file here. The text is given
    // back when the handler returns, so the pointer is good only during this call.
    parseByteOrder(order.get());
    return statusOk;
}

// clang-format off
TV_HANDLER(tvReadByte)     { return readNumberMethod<1, Shown::signedInteger>(record); }
TV_HANDLER(tvReadUByte)    { return readNumberMethod<1, Shown::unsignedInteger>(record); }
TV_HANDLER(tvWriteByte)    { return writeNumberMethod<1, writePlain, DataKind::integer>(record); }
// The same instantiation as tvWriteByte: signedness plays no part in writing or inserting 1-byte
// and 2-byte numbers.
TV_HANDLER(tvWriteUByte)   { return writeNumberMethod<1, writePlain, DataKind::integer>(record); }
TV_HANDLER(tvInsertByte)   { return writeNumberMethod<1, writeInsert, DataKind::integer>(record); }
TV_HANDLER(tvInsertUByte)  { return writeNumberMethod<1, writeInsert, DataKind::integer>(record); }
TV_HANDLER(tvReadShort)    { return readNumberMethod<2, Shown::signedInteger>(record); }
TV_HANDLER(tvReadUShort)   { return readNumberMethod<2, Shown::unsignedInteger>(record); }
TV_HANDLER(tvWriteShort)   { return writeNumberMethod<2, writePlain, DataKind::integer>(record); }
TV_HANDLER(tvWriteUShort)  { return writeNumberMethod<2, writePlain, DataKind::integer>(record); }
TV_HANDLER(tvInsertShort)  { return writeNumberMethod<2, writeInsert, DataKind::integer>(record); }
TV_HANDLER(tvInsertUShort) { return writeNumberMethod<2, writeInsert, DataKind::integer>(record); }
TV_HANDLER(tvReadLong)     { return readNumberMethod<4, Shown::signedInteger>(record); }
// The one read method that answers with a float; the narrower unsigned reads reach at most 65535,
// which an integer holds.
TV_HANDLER(tvReadULong)    { return readNumberMethod<4, Shown::unsignedFloat>(record); }
TV_HANDLER(tvWriteLong)    { return writeNumberMethod<4, writePlain, DataKind::integer>(record); }
TV_HANDLER(tvWriteULong)   { return writeNumberMethod<4, writePlain, DataKind::wideFloat>(record); }
TV_HANDLER(tvInsertLong)   { return writeNumberMethod<4, writeInsert, DataKind::integer>(record); }
TV_HANDLER(tvInsertULong)  { return writeNumberMethod<4, writeInsert, DataKind::wideFloat>(record); }
// clang-format on

}  // namespace tarvex::handlers
