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
    TV_TRY(name.borrow(record->arguments[0]));
    TV_TRY(text.borrow(record->arguments[1]));
    return host::integerResult(record, addToTextFile(name.get(), text.get(), textLength(text), mode));
}

// The binary writes: FileName, and Data passed on as the script gave it.
HostStatus binaryWriteMethod(CallRecord* record, int32_t (*operation)(const char*, const ScriptValue&)) {
    host::BorrowedText name;
    TV_TRY(name.borrow(record->arguments[0]));
    return host::integerResult(record, operation(name.get(), record->arguments[1]));
}

}  // namespace

TV_HANDLER(tvReadFile) {
    (void)self;
    host::BorrowedText name;
    host::BorrowedText key;
    TV_TRY(name.borrow(record->arguments[0]));
    if (record->argumentCount > 1) TV_TRY(key.borrow(record->arguments[1]));
    return host::textResult(record, readTextFile(name.get(), key.keyOrNull()));
}

TV_HANDLER(tvWriteFile) {
    (void)self;
    host::BorrowedText name;
    host::BorrowedText text;
    host::BorrowedText key;
    TV_TRY(name.borrow(record->arguments[0]));
    TV_TRY(text.borrow(record->arguments[1]));
    if (record->argumentCount > 2) TV_TRY(key.borrow(record->arguments[2]));
    return host::integerResult(record, writeTextFile(name.get(), text.get(), textLength(text), key.keyOrNull()));
}

TV_HANDLER(tvAppendFile) {
    (void)self;
    return addTextMethod(record, wholeAppend);
}

TV_HANDLER(tvInsertFile) {
    (void)self;
    return addTextMethod(record, wholeInsert);
}

TV_HANDLER(tvReadBinFile) {
    (void)self;
    host::BorrowedText name;
    TV_TRY(name.borrow(record->arguments[0]));
    host::newList(record->result);
    readBinaryFile(name.get(), record->result);
    return statusOk;
}

TV_HANDLER(tvWriteBinFile) {
    (void)self;
    return binaryWriteMethod(record, writeBinaryFile);
}

TV_HANDLER(tvAppendBinFile) {
    (void)self;
    return binaryWriteMethod(record, appendBinaryFile);
}

TV_HANDLER(tvInsertBinFile) {
    (void)self;
    return binaryWriteMethod(record, insertBinaryFile);
}

}  // namespace tarvex::handlers
