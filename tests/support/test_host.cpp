// The in-process test fixture.
#include "test_host.h"

#include <filesystem>

#include "host/xtra_state.h"
#include "methods/dispatch.h"

namespace tarvex::testing {

namespace fs = std::filesystem;

void HostFixture::SetUp() {
    host_ = new standalone::StandaloneHost();
    // The state is global to the process, so it is cleared first: a last result from an earlier
    // test must not show in this one.
    xtraState = XtraState{};
    xtraState.services = host_->directServices();
    scratch_ = std::make_unique<ScratchFolder>("tarvex-test-");
    folder_ = scratch_->path().string();
}

void HostFixture::TearDown() {
    // Kept values are released before the counts are read, so what is still alive then was never
    // handed to keep().
    for (ScriptValue& v : kept_) host_->release(v);
    kept_.clear();
    EXPECT_EQ(host_->liveValueCount(), 0u) << "values leaked";
    EXPECT_EQ(host_->liveBlockCount(), 0u) << "memory blocks leaked";
    // The state drops its service pointers before the host behind them is deleted.
    xtraState = XtraState{};
    delete host_;
    host_ = nullptr;
    scratch_.reset();
}

std::string HostFixture::path(const std::string& name) const { return (fs::path(folder_) / name).string(); }

bool HostFixture::exists(const std::string& path) { return fs::exists(path); }

ScriptValue HostFixture::keep(ScriptValue value) {
    kept_.push_back(value);
    return value;
}

ScriptValue HostFixture::list(std::initializer_list<ScriptValue> items) {
    const ScriptValue l = keep(host_->makeList());
    // The items are not released here: appending leaves the caller's hold in place, and values
    // from integer() or text() are already kept.
    for (ScriptValue v : items) host_->append(l, v);
    return l;
}

ScriptValue HostFixture::byteList(std::initializer_list<int32_t> bytes) {
    const ScriptValue l = keep(host_->makeList());
    for (int32_t b : bytes) {
        const ScriptValue v = host_->makeInteger(b);
        host_->append(l, v);
        // The list holds the value by now; without this release the leak check in TearDown would
        // fail.
        host_->release(v);
    }
    return l;
}

HostFixture::Call HostFixture::call(int32_t methodNumber, std::initializer_list<ScriptValue> arguments) {
    return call(methodNumber, std::vector<ScriptValue>(arguments));
}

HostFixture::Call HostFixture::call(int32_t methodNumber, const std::vector<ScriptValue>& arguments) {
    // The record takes a pointer to arguments that may be changed, so the dispatcher gets a copy
    // that lives until it returns.
    std::vector<ScriptValue> args = arguments;
    CallRecord record{};
    record.methodNumber = methodNumber;
    record.result = host_->makeVoid();
    record.argumentCount = static_cast<int32_t>(args.size());
    record.arguments = args.data();
    const HostStatus status = dispatchCall(nullptr, &record);
    // Kept whatever the status is, so a test never releases a call's result itself.
    keep(record.result);
    return Call{status, record.result};
}

int32_t HostFixture::lastResult() const { return xtraState.lastResult; }

}  // namespace tarvex::testing
