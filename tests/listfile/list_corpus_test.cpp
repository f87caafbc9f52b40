// The fuzz target's seed corpus as an ordinary test, so that an input once
// found to hurt stays covered on every build. The first byte of an input
// picks the mode, as in the fuzz target: odd means enciphered under its key.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "list_support.h"
#include "list_view.h"
#include "test_host.h"

namespace tarvex::testing {
namespace {

class ListCorpus : public HostFixture {};

TEST_F(ListCorpus, EveryInputReadsWithoutHarm) {
    const std::filesystem::path corpus = std::filesystem::path(TARVEX_SOURCE_DIR) / "fuzz/corpus/listfile_fuzz";
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::string bytes = readBytes(entry.path().string());
        if (bytes.empty()) continue;
        ++inputs;
        const bool keyed = (bytes[0] & 1) != 0;
        bytes.erase(0, 1);
        BlowfishContext cipher;
        keyContext(cipher, "fuzz key");
        if (keyed) {
            bytes.resize(roundUpToBlock(static_cast<uint32_t>(bytes.size())), '\0');
            if (!bytes.empty()) cipher.encryptBuffer(bytes.data(), bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        MemorySource source(bytes);
        ScriptValue result{};
        const int32_t code = readListFrom(source, result, keyed ? &cipher : nullptr);
        keep(result);
        EXPECT_TRUE(code == 0 || code == 2 || code == 7) << code;
        std::ostringstream out;
        EXPECT_EQ(standalone::inspectListBytes(bytes, keyed ? "fuzz key" : "", out), code == 0 ? 0 : 1);
    }
    EXPECT_GT(inputs, 0);
}

}  // namespace
}  // namespace tarvex::testing
