// The handlers of the list file methods, tvReadList and tvWriteList.
#include "host/xtra_state.h"
#include "listfile/list_file.h"
#include "methods/handler_support.h"
#include "methods/handlers.h"

namespace tarvex::handlers {

TV_HANDLER(tvReadList) {
    (void)self;
    host::BorrowedText name;
    TV_TRY(name.borrow(record->arguments[0]));
    if (xtraState.listFailureCount > listFailureLimit) {
        // Too many bad reads: no file is opened for the rest of the library's life.
        return host::newList(record->result);
    }
    host::BorrowedText key;
    if (record->argumentCount > 1) TV_TRY(key.borrow(record->arguments[1]));
    if (readListFile(name.get(), key.keyOrNull()) == resultBadRecord) ++xtraState.listFailureCount;
    return statusOk;
}

TV_HANDLER(tvWriteList) {
    (void)self;
    host::BorrowedText name;
    TV_TRY(name.borrow(record->arguments[0]));
    host::BorrowedText key;
    if (record->argumentCount > 2) TV_TRY(key.borrow(record->arguments[2]));
    return host::integerResult(record, writeListFile(name.get(), record->arguments[1], key.keyOrNull()));
}

}  // namespace tarvex::handlers
