// The handlers of the whole-file methods: text files, plain or under a key,
// and binary files as lists of byte values.
#include <cstring>

#include "methods/handler_support.h"
#include "methods/handlers.h"
#include "wholefile/binary_files.h"
#include "wholefile/text_files.h"

namespace tarvex::handlers {
namespace {

uint32_t textLength(const host::BorrowedText& text) { return static_cast<uint32_t>(std::strlen(text.get())); }

// tvAppendFile and tvInsertFile: FileName, Text; never a key.
HostStatus addTextMethod(CallRecord* record, WholeFileMode mode) {
    host::BorrowedText name;
    host::BorrowedText text;
    TV_TRY(host::checkText(record, 0, name));
    TV_TRY(host::checkText(record, 1, text));
    return host::integerResult(record, addToTextFile(name.get(), text.get(), textLength(text), mode));
}

// The binary writes: FileName, and Data passed on as the script gave it.
HostStatus binaryWriteMethod(CallRecord* record, ResultCode (*operation)(const char*, const ScriptValue&)) {
    host::BorrowedText name;
    const ScriptValue* data = nullptr;
    TV_TRY(host::checkText(record, 0, name));
    TV_TRY(host::checkList(record, 1, data));
    return host::integerResult(record, operation(name.get(), *data));
}

}  // namespace

TV_HANDLER(tvReadFile) {
    host::BorrowedText name;
    host::BorrowedText key;
    TV_TRY(host::checkText(record, 0, name));
    TV_TRY(host::optText(record, 1, key));
    return host::textResult(record, readTextFile(name.get(), key.keyOrNull()));
}

TV_HANDLER(tvWriteFile) {
    host::BorrowedText name;
    host::BorrowedText text;
    host::BorrowedText key;
    TV_TRY(host::checkText(record, 0, name));
    TV_TRY(host::checkText(record, 1, text));
    TV_TRY(host::optText(record, 2, key));
    return host::integerResult(record, writeTextFile(name.get(), text.get(), textLength(text), key.keyOrNull()));
}

TV_HANDLER(tvAppendFile) { return addTextMethod(record, wholeAppend); }

TV_HANDLER(tvInsertFile) { return addTextMethod(record, wholeInsert); }

TV_HANDLER(tvReadBinFile) {
    host::BorrowedText name;
    TV_TRY(host::checkText(record, 0, name));
    host::newList(record->result);
    readBinaryFile(name.get(), record->result);
    return statusOk;
}

TV_HANDLER(tvWriteBinFile) { return binaryWriteMethod(record, writeBinaryFile); }

TV_HANDLER(tvAppendBinFile) { return binaryWriteMethod(record, appendBinaryFile); }

TV_HANDLER(tvInsertBinFile) { return binaryWriteMethod(record, insertBinaryFile); }

}  // namespace tarvex::handlers
