// The fault seam: a plan of which OS operation fails and how, counted over
// every call into the OS layer. Plain process-wide state, off at load.
#include "platform/fault_seam.h"

namespace tarvex::platform {

namespace {

struct SeamState {
    bool armed;
    FaultPlan plan;
    uint32_t counted;
    bool spaceLimited;
    uint64_t spaceLeft;
};

SeamState state;

}  // namespace

void setFaults(const FaultPlan& plan) {
    state.plan = plan;
    state.counted = 0;
    state.spaceLimited = plan.spaceBytes != unlimitedSpace;
    state.spaceLeft = plan.spaceBytes;
    state.armed = true;
}

void clearFaults() { state = SeamState{}; }

uint32_t countedOperations() { return state.counted; }

namespace seam {

bool fails(Operation operation, FaultError& error) {
    if (!state.armed || !(state.plan.operations & static_cast<uint32_t>(operation))) return false;
    ++state.counted;
    const uint32_t at = state.plan.failAt;
    if (at == 0 || state.counted < at || (state.counted > at && !state.plan.andAfter)) return false;
    error = state.plan.error;
    return true;
}

bool limitsSpace() { return state.armed && state.spaceLimited; }

uint64_t takeSpace(uint64_t growth) {
    if (!limitsSpace()) return growth;
    const uint64_t taken = growth < state.spaceLeft ? growth : state.spaceLeft;
    state.spaceLeft -= taken;
    return taken;
}

}  // namespace seam

}  // namespace tarvex::platform
