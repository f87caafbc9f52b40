// Shared pieces of the tests that load the built library through its exports.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "loader/loader.h"
#include "loader/method_calls.h"
#include "services/host_services.h"

namespace tarvex::testing {

// The library under test: the build gives its path.
inline std::string xtraPath() { return TARVEX_XTRA_PATH; }

// Loads the library on `host`, failing the test with the loader's message.
inline std::unique_ptr<standalone::LoadedXtra> loadXtra(standalone::StandaloneHost& host) {
    std::string error;
    auto xtra = standalone::LoadedXtra::load(xtraPath(), host, error);
    EXPECT_TRUE(xtra) << error;
    return xtra;
}

// Calls the library's method of that name, failing the test when the call
// does not go through, and gives its integer result; the arguments are
// released.
inline int32_t callInteger(standalone::StandaloneHost& host, standalone::LoadedXtra& xtra, const std::string& name,
                           std::vector<ScriptValue> arguments) {
    int32_t value = 0;
    std::string message;
    EXPECT_TRUE(standalone::callForInteger(xtra, host, name, arguments, value, message)) << message;
    return value;
}

// A fresh stand-alone host with the library loaded on it; at the end the
// library is closed and no value or block of host memory may be left alive.
class LoadedXtraTest : public ::testing::Test {
protected:
    void SetUp() override {
        xtra_ = loadXtra(host_);
        ASSERT_TRUE(xtra_);
    }
    void TearDown() override {
        if (xtra_) {
            EXPECT_EQ(xtra_->close(), statusOk);
        }
        EXPECT_EQ(host_.liveValueCount(), 0u);
        EXPECT_EQ(host_.liveBlockCount(), 0u);
    }

    standalone::StandaloneHost host_;
    std::unique_ptr<standalone::LoadedXtra> xtra_;
};

// The instance size the class form declares: the host's object header of
// five pointers and the nine service handles, 56 bytes on the 32-bit build.
constexpr uint32_t expectedInstanceSize() { return sizeof(void*) == 4 ? 56 : 112; }

}  // namespace tarvex::testing
