// Shared pieces of the tests that load the built library through its exports.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host_services.h"
#include "loader.h"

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

// The instance size the class form declares: 56 on the 32-bit build.
constexpr uint32_t expectedInstanceSize() {
#if defined(_WIN32) && !defined(_WIN64)
    return 56;
#else
    return sizeof(XtraInstance);
#endif
}

}  // namespace tarvex::testing
