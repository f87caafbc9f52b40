// Path resolution and the folder operations.
#include <gtest/gtest.h>

#include <string>

#include "file_helpers.h"
#include "fileaccess/paths.h"
#include "host/xtra_state.h"
#include "platform/platform.h"
#include "test_host.h"

namespace tarvex {
namespace {

constexpr char sep = platform::separator;

std::string resolved(const std::string& name) {
    char out[pathCapacity + 1] = {};
    resolvePath(name.c_str(), out, pathCapacity);
    return out;
}

std::string appData() {
    char out[pathCapacity + 1] = {};
    appDataFolder(out);
    return out;
}

class Paths : public testing::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
#if !defined(_WIN32)
        testing::setEnvironment("XDG_DATA_HOME", folder() + "/appdata");
#endif
    }
    void TearDown() override {
#if !defined(_WIN32)
        testing::clearEnvironment("XDG_DATA_HOME");
#endif
        HostFixture::TearDown();
    }
    // Gives the services anew after a change of the host's settings.
    void withProduct(const std::string& product, const std::string& moviePath) {
        host().settings().productName = product;
        host().settings().moviePath = moviePath;
        xtraState.services = host().directServices();
    }
};

TEST_F(Paths, BareNamesLandInTheApplicationDataFolder) {
    const std::string folder = appData();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), sep);
    EXPECT_EQ(folder.find(std::string(2, sep)), std::string::npos);
#if !defined(_WIN32)
    EXPECT_EQ(folder, this->folder() + "/appdata/");
    // A folder given with its separator gets no second one.
    testing::setEnvironment("XDG_DATA_HOME", this->folder() + "/given/");
    EXPECT_EQ(appData(), this->folder() + "/given/");
#endif
    EXPECT_EQ(resolved("scores.txt"), appData() + "scores.txt");
    // "@" without a folder part is a bare name, under Director too.
    withProduct("Director", std::string("C:") + sep + "movie");
    EXPECT_EQ(resolved("@x.txt"), appData() + "@x.txt");
}

#if !defined(_WIN32)
TEST_F(Paths, WithoutAnApplicationDataFolderABareNameStaysAsItIs) {
    testing::clearEnvironment("XDG_DATA_HOME");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    testing::clearEnvironment("HOME");
    EXPECT_EQ(appData(), "");
    EXPECT_EQ(resolved("scores.txt"), "scores.txt");
    if (!home.empty()) testing::setEnvironment("HOME", home);
    if (!home.empty()) {
        EXPECT_EQ(appData(), home + "/.local/share/");
    }
}
#endif

TEST_F(Paths, AtNamesExpandThroughTheHostOnlyUnderDirector) {
    const std::string expanded = std::string("C:") + sep + "movie" + sep + "data" + sep + "x.txt";
    const struct {
        const char* name;
        const char* product;
        const char* input;
        std::string expected;
    } cases[] = {
        {"slashes", "Director", "@/data/x.txt", expanded},
        {"colons", "Director", "@:data:x.txt", expanded},
        {"backslashes", "Director", "@\\data\\x.txt", expanded},
        {"no service", "Other", "@/data/x.txt", "@/data/x.txt"},
        {"drive and slashes", "Director", "C:/data/x.txt", "C:/data/x.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        withProduct(c.product, "C:/movie");
        EXPECT_EQ(resolved(c.input), c.expected);
    }
    // The first two characters of the expansion stay as they are.
    withProduct("Director", "/m");
    EXPECT_EQ(resolved("@/a"), std::string("/m") + sep + "a");
}

TEST_F(Paths, LongNamesAreCutAtTheCapacity) {
    const std::string longName = "C:/" + std::string(2000, 'a');
    EXPECT_EQ(resolved(longName), longName.substr(0, pathCapacity));
    const std::string bare(2000, 'b');
    const std::string cut = resolved(bare);
    EXPECT_EQ(cut.size(), pathCapacity);
    EXPECT_EQ(cut.substr(0, appData().size()), appData());
    withProduct("Director", std::string(1000, 'm'));
    EXPECT_EQ(resolved("@/" + std::string(100, 'n')).size(), pathCapacity);
}

TEST(PathText, TrailingSeparatorsAndFolderParts) {
    const std::string s(1, sep);
    const struct {
        const char* name;
        std::string path, added, removed;
    } trailing[] = {
        {"empty", "", "", ""},
        {"plain", "ab" + s + "cd", "ab" + s + "cd" + s, "ab" + s + "cd"},
        {"one trailing", "ab" + s + "cd" + s, "ab" + s + "cd" + s, "ab" + s + "cd"},
        {"two trailing", "ab" + s + s, "ab" + s + s, "ab" + s},
#if defined(_WIN32)
        {"drive root", "C:\\", "C:\\", "C:\\"},
#else
        {"root", "/", "/", "/"},
#endif
    };
    for (const auto& c : trailing) {
        SCOPED_TRACE(c.name);
        char added[pathCapacity + 1] = {};
        c.path.copy(added, pathCapacity);
        addTrailingBackslash(added);
        EXPECT_EQ(std::string(added), c.added);
        char removed[pathCapacity + 1] = {};
        c.path.copy(removed, pathCapacity);
        removeTrailingBackslash(removed);
        EXPECT_EQ(std::string(removed), c.removed);
    }
    const struct {
        const char* name;
        const char* path;
        const char* folder;
    } folders[] = {
        {"drive and folders", "C:\\a\\b.txt", "C:\\a\\"},
        {"drive only", "C:b.txt", "C:"},
        {"no folder", "b.txt", ""},
        {"slashes", "/x/y/z", "/x/y/"},
        {"mixed", "a/b\\c.d", "a/b\\"},
        {"empty", "", ""},
    };
    for (const auto& c : folders) {
        SCOPED_TRACE(c.name);
        char out[pathCapacity + 1] = {};
        folderOfPath(c.path, out, pathCapacity);
        EXPECT_STREQ(out, c.folder);
    }
}

TEST_F(Paths, CreateFoldersMakesEveryMissingLevel) {
    const std::string s(1, sep);
    const std::string deep = folder() + s + "a" + s + "b" + s + "c" + s;
    EXPECT_FALSE(isFolder(deep.c_str()));
    EXPECT_TRUE(createFolders(deep.c_str()));
    EXPECT_TRUE(isFolder(deep.c_str()));
    EXPECT_TRUE(isFolder((folder() + s + "a" + s + "b").c_str()));
    EXPECT_TRUE(createFolders(deep.c_str())) << "all levels exist";

    // A file is neither a folder nor a level to build on.
    const std::string file = folder() + s + "plain.txt";
    writeBytes(file, "x");
    EXPECT_TRUE(isFile(file.c_str()));
    EXPECT_FALSE(isFolder(file.c_str()));
    EXPECT_FALSE(isFile(deep.c_str()));
    EXPECT_FALSE(createFolders((file + s + "sub").c_str()));

    EXPECT_FALSE(createFolders(""));
#if defined(_WIN32)
    EXPECT_FALSE(createFolders("Q:"));
#endif
}

}  // namespace
}  // namespace tarvex
