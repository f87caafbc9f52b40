// The class record of the Xtra's one class.
#include "xtra/class_record.h"

#include <cstring>

namespace tarvex {

void fillClassRecord(ClassRecordEntry* record) {
    const ClassRecordEntry entries[classRecordEntries + 1] = {
        {classTarvex, tarvexVersion, iidClassEntry, 1},
        {classTarvex, tarvexVersion, iidRegistration, tarvexVersion},
        {classTarvex, tarvexVersion, iidScripting, tarvexVersion},
        {},
    };
    std::memcpy(record, entries, sizeof(entries));
}

}  // namespace tarvex
