// The class record that DllGetClassInfo hands the host: the Xtra's class with
// the interfaces it implements, closed by an all-zero terminator.
#pragma once

#include <cstdint>

#include "host/host_api.h"

namespace tarvex {

// Entries before the terminator: the class entry, registration, scripting.
constexpr uint32_t classRecordEntries = 3;
constexpr uint32_t classRecordBytes = (classRecordEntries + 1) * sizeof(ClassRecordEntry);

// Fills `record`, which holds classRecordEntries + 1 entries.
void fillClassRecord(ClassRecordEntry* record);

}  // namespace tarvex
