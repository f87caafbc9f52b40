// The byte order through the loaded library: a new instance sets it back to
// low byte first for every file, open ones included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_files.h"
#include "xtra_test_support.h"

namespace tarvex {
namespace {

using standalone::StandaloneHost;
using testing::callInteger;
using testing::loadXtra;

TEST(NewInstance, SetsTheByteOrderBackToLowByteFirst) {
    const testing::ScratchFolder folder("tarvex-order-");
    const std::string path = folder.file("order.bin");
    {
        StandaloneHost host;
        auto first = loadXtra(host);
        ASSERT_TRUE(first);
        const int32_t f = callInteger(host, *first, "tvGetFile", {host.makeString(path), host.makeString("w")});
        ASSERT_NE(f, 0);
        callInteger(host, *first, "tvByteOrder", {host.makeString("MM")});
        EXPECT_EQ(callInteger(host, *first, "tvWriteShort", {host.makeInteger(f), host.makeInteger(258)}), 0);

        auto second = loadXtra(host);
        ASSERT_TRUE(second);
        EXPECT_EQ(callInteger(host, *first, "tvWriteShort", {host.makeInteger(f), host.makeInteger(258)}), 0);
        callInteger(host, *second, "tvCloseFile", {host.makeInteger(f)});
        EXPECT_EQ(second->close(), statusObjectsAlive);
        EXPECT_EQ(first->close(), statusOk);
        EXPECT_EQ(host.liveValueCount(), 0u);
    }
    EXPECT_EQ(testing::readFileBytes(path), "\x01\x02\x02\x01");
}

}  // namespace
}  // namespace tarvex
