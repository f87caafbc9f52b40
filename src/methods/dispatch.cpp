// The dispatcher and the table of handlers by method number.
#include "methods/dispatch.h"

#include "host/xtra_state.h"
#include "methods/handler_support.h"
#include "methods/handlers.h"

namespace tarvex {

HostStatus host::releaseFailure = statusOk;

const MethodHandler methodHandlers[methodCount + 1] = {nullptr,  // "new object me"
#define TV_METHOD_SLOT(name) handlers::name,
                                                       TV_METHODS(TV_METHOD_SLOT)
#undef TV_METHOD_SLOT
};

HostStatus runHandler(int32_t number, ScriptingObject* self, CallRecord* record) {
    const MethodHandler handler = methodHandlers[number];
    if (!handler) return statusOk;
    // Cleared for each call, since BorrowedText keeps only the first failure and a leftover one
    // would be reported again here.
    host::releaseFailure = statusOk;
    const HostStatus status = handler(self, record);
    // The handler's BorrowedText objects are destroyed by the time it returns, so releaseFailure
    // is final here; the handler's own failure takes precedence.
    return status != statusOk ? status : host::releaseFailure;
}

HostStatus TV_CALL dispatchCall(ScriptingObject* self, CallRecord* record) {
    xtraState.currentCall = record;
    const int32_t number = record->methodNumber;
    // runHandler indexes the table without a check of its own, so the range is tested here, after
    // currentCall is recorded.
    if (number < 1 || number > methodCount) return statusOk;
    return runHandler(number, self, record);
}

namespace handlers {

TV_HANDLER(tvFileResult) { return host::integerResult(record, xtraState.lastResult); }

}  // namespace handlers
}  // namespace tarvex
