// A list service that refuses appends: while one lives, the host's list
// service answers through a copy of its operations in which lists and
// property lists take no more values from the `takes`-th append on. It shows what the library
// does when the host cannot grow a list, which a host with memory to spare
// never shows.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "host/xtra_state.h"

namespace tarvex::testing {

class RefusingLists {
public:
    explicit RefusingLists(uint32_t takes) : service_(xtraState.services.list), real_(service_->ops) {
        realOps_ = real_;
        left_ = takes;
        refused_ = false;
        ops_ = *real_;
        ops_.listAppend = &refusingAppend;
        ops_.propertyListAppend = &refusingPropertyAppend;
        service_->ops = &ops_;
    }
    ~RefusingLists() { service_->ops = real_; }
    // Whether an append was refused since the last one was made.
    static bool refused() { return refused_; }
    RefusingLists(const RefusingLists&) = delete;
    RefusingLists& operator=(const RefusingLists&) = delete;

private:
    // Counts an append; false once it is to be refused.
    static bool takes() {
        if (left_ <= 1) {
            refused_ = true;
            return false;
        }
        --left_;
        return true;
    }
    static HostStatus TV_CALL refusingAppend(ListService* self, ScriptValue* list, const ScriptValue* value) {
        return takes() ? realOps_->listAppend(self, list, value) : statusOutOfMemory;
    }
    static HostStatus TV_CALL refusingPropertyAppend(ListService* self, ScriptValue* propertyList,
                                                     const ScriptValue* name, const ScriptValue* value) {
        return takes() ? realOps_->propertyListAppend(self, propertyList, name, value) : statusOutOfMemory;
    }

    static inline const ListServiceOps* realOps_ = nullptr;
    static inline uint32_t left_ = 0;
    static inline bool refused_ = false;
    ListService* service_;
    const ListServiceOps* real_;
    ListServiceOps ops_{};
};

}  // namespace tarvex::testing
