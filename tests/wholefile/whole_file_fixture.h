// A fixture for the whole-file tests: the methods by number, their results
// read back, and a child process that runs under a file-size limit.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "file_size_limit.h"
#include "methods/method_list.h"
#include "platform/platform.h"
#include "test_host.h"

namespace tarvex::testing {

class WholeFiles : public HostFixture {
protected:
    // The integer result of a method that gives a code; checks that the same
    // code was stored.
    int32_t codeOf(const Call& c) {
        EXPECT_EQ(c.status, statusOk);
        const int32_t code = host().integerOf(c.result);
        EXPECT_EQ(code, lastResult()) << "the code given differs from the code stored";
        return code;
    }
    std::string textOf(const Call& c) {
        EXPECT_EQ(c.status, statusOk);
        return host().textOf(c.result);
    }
    // A path in the test's folder with the system's own separator between
    // its levels: `relative` separates them with slashes.
    std::string nested(std::string relative) const {
        for (char& c : relative)
            if (c == '/') c = platform::separator;
        return path(relative);
    }
    std::string content(const std::string& relative) { return readFileBytes(nested(relative)); }
};

}  // namespace tarvex::testing
