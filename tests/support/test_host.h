// A fixture for tests that run the library's code in this process: a fresh
// stand-alone host whose services stand in xtraState as an instance would put
// them there, a fresh temporary folder, and checks that nothing leaks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_api.h"
#include "services/host_services.h"
#include "test_files.h"

namespace tarvex::testing {

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override;
    // Fails the test when a value or a block of host memory is still alive.
    void TearDown() override;

    standalone::StandaloneHost& host() { return *host_; }

    // A path in this test's own temporary folder.
    std::string path(const std::string& name) const;
    const std::string& folder() const { return folder_; }
    static void writeFileBytes(const std::string& path, std::string_view bytes) {
        testing::writeFileBytes(path, bytes);
    }
    static std::string readFileBytes(const std::string& path) { return testing::readFileBytes(path); }
    static bool exists(const std::string& path);

    // Values that the fixture releases at the end of the test.
    ScriptValue integer(int32_t value) { return keep(host_->makeInteger(value)); }
    ScriptValue number(double value) { return keep(host_->makeFloat(value)); }
    ScriptValue text(const std::string& value) { return keep(host_->makeString(value)); }
    ScriptValue symbol(const std::string& name) { return keep(host_->makeSymbol(name)); }
    ScriptValue list(std::initializer_list<ScriptValue> items = {});
    ScriptValue byteList(std::initializer_list<int32_t> bytes);
    ScriptValue keep(ScriptValue value);

    // Runs a method through the dispatcher as the host would. The result
    // starts as void and is kept for release.
    struct Call {
        HostStatus status;
        ScriptValue result;
    };
    Call call(int32_t methodNumber, std::initializer_list<ScriptValue> arguments);
    Call call(int32_t methodNumber, const std::vector<ScriptValue>& arguments);
    // The literal form of a value, as the message window prints it.
    std::string show(ScriptValue value) const { return host_->literal(value); }
    int32_t lastResult() const;

private:
    standalone::StandaloneHost* host_ = nullptr;
    std::vector<ScriptValue> kept_;
    std::unique_ptr<ScratchFolder> scratch_;
    std::string folder_;
};

}  // namespace tarvex::testing
