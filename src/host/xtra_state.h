// The process-wide state shared by every instance.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "host/result_codes.h"

namespace tarvex {

struct XtraState {
    ResultCode lastResult;  // survives instances
    ReturnStyle returnStyle;
    ByteOrder byteOrder;
    CallRecord* currentCall;   // the call being dispatched
    int32_t liveObjectCount;   // interface objects alive
    int32_t listFailureCount;  // tvReadList calls that ended with a bad record
    HostServices services;     // those of the newest instance
};

// The one copy, zero at load. A plain object: the library is loaded into the
// host's process and has no global constructors.
extern XtraState xtraState;

// Stores a code in lastResult.
inline void storeResult(ResultCode code) { xtraState.lastResult = code; }

}  // namespace tarvex
