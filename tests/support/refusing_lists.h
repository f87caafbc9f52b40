// A list service that refuses appends: while one lives, the host's list
// service answers through a copy of its operations in which the list takes
// no more values from the `takes`-th append on. It shows what the library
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
        ops_ = *real_;
        ops_.listAppend = &refusingAppend;
        service_->ops = &ops_;
    }
    ~RefusingLists() { service_->ops = real_; }
    RefusingLists(const RefusingLists&) = delete;
    RefusingLists& operator=(const RefusingLists&) = delete;

private:
    static HostStatus TV_CALL refusingAppend(ListService* self, ScriptValue* list, const ScriptValue* value) {
        if (left_ <= 1) return statusOutOfMemory;
        --left_;
        return realOps_->listAppend(self, list, value);
    }

    static inline const ListServiceOps* realOps_ = nullptr;
    static inline uint32_t left_ = 0;
    ListService* service_;
    const ListServiceOps* real_;
    ListServiceOps ops_{};
};

}  // namespace tarvex::testing
