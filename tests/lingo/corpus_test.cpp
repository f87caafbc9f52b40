// The script fuzz target's seed corpus, replayed as an ordinary test so that
// an input once found to crash stays found, on both builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../fuzz/script_fuzz_input.h"

namespace {

TEST(ScriptFuzzCorpus, EveryInputRunsToItsEnd) {
    const std::filesystem::path folder = std::filesystem::path(TARVEX_SOURCE_DIR) / "fuzz/corpus/script_fuzz";
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        tarvex::lingo::fuzzing::runScriptFuzzInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++inputs;
    }
    EXPECT_GT(inputs, 0);
}

}  // namespace
