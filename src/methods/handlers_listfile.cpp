// The handlers of the list file methods, tvReadList and tvWriteList.
#include "host/xtra_state.h"
#include "listfile/list_file.h"
#include "methods/handler_support.h"
#include "methods/handlers.h"

namespace tarvex::handlers {

TV_HANDLER(tvReadList) {
    host::BorrowedText name;
    TV_TRY(host::checkText(record, 0, name));
    if (xtraState.listFailureCount > listFailureLimit) {
        // Too many bad reads: no file is opened for the rest of the library's life.
        return host::newList(record->result);
    }
    host::BorrowedText key;
    TV_TRY(host::optText(record, 1, key));
    if (readListFile(name.get(), key.keyOrNull()) == resultBadRecord) ++xtraState.listFailureCount;
    return statusOk;
}

TV_HANDLER(tvWriteList) {
    host::BorrowedText name;
    TV_TRY(host::checkText(record, 0, name));
    const ScriptValue* data = nullptr;
    TV_TRY(host::checkList(record, 1, data));
    host::BorrowedText key;
    TV_TRY(host::optText(record, 2, key));
    return host::integerResult(record, writeListFile(name.get(), *data, key.keyOrNull()));
}

}  // namespace tarvex::handlers
