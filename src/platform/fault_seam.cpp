// The fault seam: a plan of which OS operation fails and how, counted over
// every call into the OS layer. Plain process-wide state, off at load.
#include "platform/fault_seam.h"

namespace tarvex::platform {

namespace {

// Reservations past a file's length, by handle, while a space budget is set;
// a file beyond the last slot counts as reserving nothing.
struct Reservation {
    FileHandle file;
    uint64_t end;
};
constexpr uint32_t reservationSlots = 16;

struct SeamState {
    bool armed;
    FaultPlan plan;
    uint32_t counted;
    uint32_t failed;
    bool spaceLimited;
    uint64_t spaceLeft;
    Reservation reservations[reservationSlots];
};

SeamState state;
FaultObserver observer;

}  // namespace

void setFaults(const FaultPlan& plan) {
    state.plan = plan;
    state.counted = 0;
    state.failed = 0;
    state.spaceLimited = plan.spaceBytes != unlimitedSpace;
    state.spaceLeft = plan.spaceBytes;
    state.armed = true;
}

void clearFaults() { state = SeamState{}; }

uint32_t countedOperations() { return state.counted; }

void watchFaults(FaultObserver watcher) { observer = watcher; }

uint32_t failedOperations() { return state.failed; }

namespace seam {

bool fails(Operation operation, FaultError& error) {
    if (!state.armed || !(state.plan.operations & static_cast<uint32_t>(operation))) return false;
    ++state.counted;
    const uint32_t at = state.plan.failAt;
    const bool failing = at != 0 && state.counted >= at && (state.counted == at || state.plan.andAfter);
    if (observer) observer(state.counted, operation, failing);
    if (!failing) return false;
    error = state.plan.error;
    state.failed |= static_cast<uint32_t>(operation);
    return true;
}

bool limitsSpace() { return state.armed && state.spaceLimited; }

uint64_t takeSpace(uint64_t growth) {
    if (!limitsSpace()) return growth;
    const uint64_t taken = growth < state.spaceLeft ? growth : state.spaceLeft;
    state.spaceLeft -= taken;
    return taken;
}

bool takeAllSpace(uint64_t growth) {
    if (!limitsSpace()) return true;
    if (growth > state.spaceLeft) return false;
    state.spaceLeft -= growth;
    return true;
}

uint64_t reservedEnd(FileHandle file) {
    for (const Reservation& r : state.reservations)
        if (r.file == file && file != noFile) return r.end;
    return 0;
}

void noteReserved(FileHandle file, uint64_t end) {
    if (!limitsSpace() || file == noFile) return;
    Reservation* free = nullptr;
    for (Reservation& r : state.reservations) {
        if (r.file == file) {
            r.end = end;
            return;
        }
        if (r.file == noFile && !free) free = &r;
    }
    if (free) *free = Reservation{file, end};
}

void forgetReserved(FileHandle file) {
    for (Reservation& r : state.reservations)
        if (r.file == file) r = Reservation{};
}

bool makesUnnamedFiles() { return !state.armed || state.plan.unnamedFiles; }

bool skipsFlushes() { return state.armed && state.plan.flushesSkipped; }

}  // namespace seam

}  // namespace tarvex::platform
