// Opening files by name: flags, Mode letters, codes, exclusive use and the
// set of handed-out file numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "file_helpers.h"
#include "fileaccess/file_pointer.h"
#include "fileaccess/open_file.h"
#include "host/xtra_state.h"
#include "platform/platform.h"
#include "test_host.h"

namespace tarvex {
namespace {

constexpr char sep = platform::separator;

using OpenFile = testing::HostFixture;

TEST_F(OpenFile, ReadModesOnAMissingFileCreateNothing) {
    const std::string missing = path("sub") + sep + "missing.txt";
    for (const char* mode : {"r", "read", ""}) {
        SCOPED_TRACE(mode);
        xtraState.lastResult = resultBadRecord;
        EXPECT_EQ(openScriptFile(missing.c_str(), mode), 0);
        EXPECT_EQ(lastResult(), resultReadFailed);
        EXPECT_FALSE(exists(missing));
        EXPECT_FALSE(exists(path("sub")));
    }
}

TEST_F(OpenFile, WriteModeCreatesTheFolderTreeAndAnEmptyFile) {
    const std::string name = path("a") + sep + "b" + sep + "c" + sep + "new.txt";
    const int32_t file = openScriptFile(name.c_str(), "w");
    ASSERT_NE(file, 0);
    EXPECT_EQ(lastResult(), resultOk);
    EXPECT_EQ(currentPosition(scriptFile(file)), 0u);
    closeScriptFile(file);
    EXPECT_TRUE(exists(name));
    EXPECT_EQ(readFileBytes(name), "");
}

TEST_F(OpenFile, ModeLettersDecideWriteAccessAndNeverEmptyAFile) {
    const std::string name = path("hundred.bin");
    const std::string content(100, 'x');
    const struct {
        const char* mode;
        bool writes;
    } modes[] = {{"W", true}, {"rw", true}, {"Wonder", true}, {"Read", false}, {"r", false}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        writeFileBytes(name, content);
        const int32_t file = openScriptFile(name.c_str(), m.mode);
        ASSERT_NE(file, 0);
        EXPECT_EQ(lastResult(), resultOk);
        EXPECT_EQ(currentPosition(scriptFile(file)), 0u);
        EXPECT_EQ(writeBlock(scriptFile(file), "y", 1, writePlain), m.writes);
        closeScriptFile(file);
        EXPECT_EQ(readFileBytes(name), (m.writes ? "y" : "x") + content.substr(1));
    }
}

TEST_F(OpenFile, FoldersAndUnbuildableFoldersGiveTheirCodes) {
    // A folder is a missing file for reading and a refused open for writing.
    EXPECT_EQ(openScriptFile(folder().c_str(), "r"), 0);
    EXPECT_EQ(lastResult(), resultReadFailed);
    EXPECT_EQ(openScriptFile(folder().c_str(), "w"), 0);
    EXPECT_EQ(lastResult(), resultOpenFailed);
    // A level that is a file cannot become a folder.
    writeFileBytes(path("plain"), "x");
    const std::string under = path("plain") + sep + "sub" + sep + "x.txt";
    EXPECT_EQ(openScriptFile(under.c_str(), "w"), 0);
    EXPECT_EQ(lastResult(), resultFolderFailed);
}

// A name without a folder part (a bare name when no application-data folder
// can be had) lies in the current folder, which needs no creating.
TEST_F(OpenFile, ANameWithoutAFolderOpensInTheCurrentFolder) {
    const std::string name = "tarvex-open-file-test-" + std::to_string(std::random_device()()) + ".txt";
    FileHandle file = noFile;
    EXPECT_EQ(openFile(name.c_str(), openRead | openWrite | openReplace | openOrCreate, file), resultOk);
    closeFile(file);
    EXPECT_TRUE(exists(name));
    std::filesystem::remove(name);
}

TEST_F(OpenFile, AHeldFileCannotBeOpenedAgainNorEmptied) {
    const std::string name = path("held.txt");
    writeFileBytes(name, "content");
    const int32_t first = openScriptFile(name.c_str(), "w");
    ASSERT_NE(first, 0);
    EXPECT_EQ(openScriptFile(name.c_str(), "w"), 0);
    EXPECT_EQ(lastResult(), resultOpenFailed);
    EXPECT_EQ(openScriptFile(name.c_str(), "r"), 0);
    EXPECT_EQ(lastResult(), resultOpenFailed);
    // Replacing a held file fails before anything is emptied.
    FileHandle other = noFile;
    EXPECT_EQ(openFile(name.c_str(), openWrite | openReplace, other), resultOpenFailed);
    EXPECT_EQ(other, noFile);
    closeScriptFile(first);
    EXPECT_EQ(readFileBytes(name), "content");
    const int32_t again = openScriptFile(name.c_str(), "r");
    EXPECT_NE(again, 0);
    EXPECT_EQ(lastResult(), resultOk);
    closeScriptFile(again);
}

// Run in a second process by the test below (disabled in the usual run):
// tries to open the file that the first process holds and writes the code it
// got beside the file.
TEST(OpenFileChild, DISABLED_TriesTheHeldFile) {
    const char* held = std::getenv("TARVEX_HELD_FILE");
    ASSERT_TRUE(held && held[0]) << "runs as the second process, with TARVEX_HELD_FILE set";
    FileHandle file = noFile;
    const int32_t code = openFile(held, openRead | openWrite | openOrCreate, file);
    if (file != noFile) closeFile(file);
    std::ofstream(std::string(held) + ".code") << code;
}

TEST_F(OpenFile, AHeldFileCannotBeOpenedFromAnotherProcess) {
    const std::string name = path("shared.txt");
    writeFileBytes(name, "content");
    const int32_t held = openScriptFile(name.c_str(), "w");
    ASSERT_NE(held, 0);
    EXPECT_EQ(testing::runSelf("OpenFileChild.*", "TARVEX_HELD_FILE", name), 0);
    EXPECT_EQ(readFileBytes(name + ".code"), "3");
    closeScriptFile(held);
    EXPECT_EQ(testing::runSelf("OpenFileChild.*", "TARVEX_HELD_FILE", name), 0);
    EXPECT_EQ(readFileBytes(name + ".code"), "0");
    EXPECT_EQ(readFileBytes(name), "content");
}

TEST_F(OpenFile, OnlyHandedOutNumbersReachTheSystem) {
    const std::string name = path("numbers.txt");
    writeFileBytes(name, "abc");
    const int32_t file = openScriptFile(name.c_str(), "w");
    ASSERT_NE(file, 0);
    EXPECT_EQ(scriptFile(file), file);
    for (const int32_t stray : {0, 1, 2, -1, file + 1000}) {
        SCOPED_TRACE(stray);
        EXPECT_EQ(scriptFile(stray), noFile);
        closeScriptFile(stray);  // ignored
    }
    EXPECT_EQ(scriptFile(file), file) << "closing stray numbers closed nothing";
    closeScriptFile(file);
    EXPECT_EQ(scriptFile(file), noFile);
    closeScriptFile(file);  // a second close has no effect
}

}  // namespace
}  // namespace tarvex
