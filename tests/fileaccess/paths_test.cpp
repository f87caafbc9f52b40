// Path resolution, the folder operations, and the folder step of the open
// routine for every spelling of a name.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "file_helpers.h"
#include "fileaccess/open_file.h"
#include "fileaccess/paths.h"
#include "host/xtra_state.h"
#include "platform/platform.h"
#include "test_host.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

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
        dataHome_.emplace("XDG_DATA_HOME", folder() + "/appdata");
#endif
    }
    void TearDown() override {
        dataHome_.reset();
        HostFixture::TearDown();
    }
    // Gives the services anew after a change of the host's settings.
    void withProduct(const std::string& product, const std::string& moviePath) {
        host().settings().productName = product;
        host().settings().moviePath = moviePath;
        xtraState.services = host().directServices();
    }
    // Everything in the test's folder, as relative paths with slashes;
    // folders end with a slash.
    std::set<std::string> entries() const {
        std::set<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(folder())) {
            std::string name = fs::relative(entry.path(), folder()).generic_string();
            if (entry.is_directory()) name += '/';
            found.insert(name);
        }
        return found;
    }

private:
    std::optional<testing::ScopedEnvironment> dataHome_;
};

TEST_F(Paths, BareNamesLandInTheApplicationDataFolder) {
    const std::string folder = appData();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), sep);
    EXPECT_EQ(folder.find(std::string(2, sep)), std::string::npos);
#if !defined(_WIN32)
    EXPECT_EQ(folder, this->folder() + "/appdata/");
    // A folder given with its separator gets no second one.
    const testing::ScopedEnvironment given("XDG_DATA_HOME", this->folder() + "/given/");
    EXPECT_EQ(appData(), this->folder() + "/given/");
#endif
    EXPECT_EQ(resolved("scores.txt"), appData() + "scores.txt");
    // "@" without a folder part is a bare name, under Director too.
    withProduct("Director", std::string("C:") + sep + "movie");
    EXPECT_EQ(resolved("@x.txt"), appData() + "@x.txt");
}

#if !defined(_WIN32)
TEST_F(Paths, WithoutAnApplicationDataFolderABareNameStaysAsItIs) {
    const testing::ScopedEnvironment noDataHome("XDG_DATA_HOME", std::nullopt);
    {
        const testing::ScopedEnvironment noHome("HOME", std::nullopt);
        EXPECT_EQ(appData(), "");
        EXPECT_EQ(resolved("scores.txt"), "scores.txt");
    }
    const testing::ScopedEnvironment home("HOME", folder() + "/home");
    EXPECT_EQ(appData(), folder() + "/home/.local/share/");
}
#endif

TEST_F(Paths, AtNamesExpandThroughTheHostOnlyUnderDirector) {
    const std::string expanded = std::string("C:") + sep + "movie" + sep + "data" + sep + "x.txt";
    // Without the service the name keeps its spelling, but for backslashes
    // where the system's separator is the slash.
    const std::string unexpanded = sep == '/' ? "@/data/x.txt" : "@\\data\\x.txt";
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
        {"no service, backslashes", "Other", "@\\data\\x.txt", unexpanded},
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

TEST_F(Paths, ANameWhosePathDoesNotFitIsRefusedNotCut) {
    const std::string drive = "C:/";
    const std::string longest = drive + std::string(pathCapacity - drive.size(), 'a');
    EXPECT_EQ(resolved(longest), longest);
    EXPECT_EQ(resolved(longest + "a"), "");
    EXPECT_EQ(resolved(longest + "b/c.txt"), "") << "two names must not reach one file";

    const std::string folder = appData();
    const std::string bare(pathCapacity - folder.size(), 'b');
    EXPECT_EQ(resolved(bare), folder + bare);
    EXPECT_EQ(resolved(bare + "b"), "");

    // The expansion of "@" and the rest of the name, and an expansion that
    // alone fills a path.
    const std::string movie(1000, 'm');
    withProduct("Director", movie);
    const std::string rest(pathCapacity - movie.size() - 1, 'n');
    EXPECT_EQ(resolved("@/" + rest), movie + sep + rest);
    EXPECT_EQ(resolved("@/" + rest + "n"), "");
    withProduct("Director", std::string(pathCapacity + 5, 'm'));
    EXPECT_EQ(resolved("@/x"), "");

    // The open routine refuses the empty path that a refused name leaves,
    // whatever the flags: nothing is read, made or created.
    for (const uint32_t flags :
         {uint32_t{openRead}, uint32_t{openWrite | openReplace}, uint32_t{openRead | openWrite | openOrCreate}}) {
        SCOPED_TRACE(flags);
        FileHandle file = noFile;
        EXPECT_EQ(openFile("", flags, file), resultOpenFailed);
        EXPECT_EQ(file, noFile);
    }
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
        {"short relative", "a" + s, "a" + s, "a"},
        {"root", s, s, s},
#if defined(_WIN32)
        {"drive root", "C:\\", "C:\\", "C:\\"},
        {"drive root with a slash", "C:/", "C:/", "C:/"},
        {"slash trailing", "ab/cd/", "ab/cd/", "ab/cd"},
        {"drive alone", "C:", "C:\\", "C:"},
#endif
    };
    for (const auto& c : trailing) {
        SCOPED_TRACE(c.name);
        char added[pathCapacity + 1] = {};
        c.path.copy(added, pathCapacity);
        addTrailingSeparator(added);
        EXPECT_EQ(std::string(added), c.added);
        char removed[pathCapacity + 1] = {};
        c.path.copy(removed, pathCapacity);
        removeTrailingSeparator(removed);
        EXPECT_EQ(std::string(removed), c.removed);
    }
    const struct {
        const char* name;
        const char* path;
        const char* folder;
    } folders[] = {
        {"drive only", "C:b.txt", "C:"},
        {"no folder", "b.txt", ""},
        {"slashes", "/x/y/z", "/x/y/"},
        {"empty", "", ""},
#if defined(_WIN32)
        {"drive and folders", "C:\\a\\b.txt", "C:\\a\\"},
        {"mixed", "a/b\\c.d", "a/b\\"},
#else
        // Resolved names hold no backslash here; one in a folder's own name
        // is part of that name.
        {"backslash in a name", "/x/a\\b/c.d", "/x/a\\b/"},
#endif
    };
    for (const auto& c : folders) {
        SCOPED_TRACE(c.name);
        char out[pathCapacity + 1] = {};
        folderOfPath(c.path, out, pathCapacity);
        EXPECT_STREQ(out, c.folder);
    }
}

// The folder step as the open routine runs it, for every spelling of a name:
// the file lands where the name says on every system, with exactly the
// folders on its way; a name that cannot land leaves nothing behind.
TEST_F(Paths, TheFolderStepMakesExactlyTheFoldersTheFileLandsIn) {
    const std::string f = folder();
    const std::string tooLongLevel(300, 'z');
    const struct {
        const char* name;
        std::string input;
        int32_t code;
        std::set<std::string> made;  // what appears in the test's folder
    } cases[] = {
        {"slashes", f + "/s1/s2/f.txt", resultOk, {"s1/", "s1/s2/", "s1/s2/f.txt"}},
        {"backslashes", f + "\\b1\\b2\\f.txt", resultOk, {"b1/", "b1/b2/", "b1/b2/f.txt"}},
        {"mixed", f + "/m1\\m2/f.txt", resultOk, {"m1/", "m1/m2/", "m1/m2/f.txt"}},
        {"doubled", f + "//d1//f.txt", resultOk, {"d1/", "d1/f.txt"}},
        {"@ and slashes", "@/a1/a2/f.txt", resultOk, {"a1/", "a1/a2/", "a1/a2/f.txt"}},
        {"@ and colons", "@:c1:c2:f.txt", resultOk, {"c1/", "c1/c2/", "c1/c2/f.txt"}},
        {"@ and backslashes", "@\\e1\\e2\\f.txt", resultOk, {"e1/", "e1/e2/", "e1/e2/f.txt"}},
        {"relative, slashes", "r1/r2/f.txt", resultOk, {"r1/", "r1/r2/", "r1/r2/f.txt"}},
        {"relative, backslashes", "t1\\t2\\f.txt", resultOk, {"t1/", "t1/t2/", "t1/t2/f.txt"}},
        {"relative, one-letter levels", "x\\y/f.txt", resultOk, {"x/", "x/y/", "x/y/f.txt"}},
        {"relative, one level", "ab/f.txt", resultOk, {"ab/", "ab/f.txt"}},
        // Drives no system here has (nor wine): the drive is the folder that
        // cannot be had.
        {"missing drive", "q:b.txt", resultFolderFailed, {}},
        {"missing drive and folders", "q:/g/b.txt", resultFolderFailed, {}},
        {"a level the system refuses", f + "/n1/" + tooLongLevel + "/f.txt", resultFolderFailed, {}},
        {"a file the system refuses", f + "/n2/n3/" + tooLongLevel + ".txt", resultOpenFailed, {}},
        {"a file in the way", f + "/plain.txt/sub/f.txt", resultFolderFailed, {}},
    };
    withProduct("Director", f);
    writeFileBytes(path("plain.txt"), "x");
    const testing::ScopedCurrentFolder inside(f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::set<std::string> had = entries();
        char full[pathCapacity + 1] = {};
        resolvePath(c.input.c_str(), full, pathCapacity);
        FileHandle file = noFile;
        EXPECT_EQ(openFile(full, openWrite | openReplace, file), c.code) << full;
        if (file != noFile) closeFile(file);
        std::set<std::string> made;
        for (const std::string& e : entries())
            if (!had.count(e)) made.insert(e);
        EXPECT_EQ(made, c.made);
    }
}

TEST_F(Paths, CreateFoldersMakesEveryMissingLevel) {
    const std::string s(1, sep);
    const std::string deep = folder() + s + "a" + s + "b" + s + "c" + s;
    EXPECT_FALSE(isFolder(deep.c_str()));
    uint32_t madeFrom = 0;
    EXPECT_TRUE(createFolders(deep.c_str(), &madeFrom));
    EXPECT_TRUE(isFolder(deep.c_str()));
    EXPECT_TRUE(isFolder((folder() + s + "a" + s + "b").c_str()));
    EXPECT_EQ(madeFrom, folder().size() + 2) << "the outermost level made is a";
    EXPECT_TRUE(createFolders(deep.c_str(), &madeFrom)) << "all levels exist";
    EXPECT_EQ(madeFrom, 0u);

    // Removing what was made stops at a level that is no longer empty.
    writeFileBytes(path("a") + s + "kept.txt", "x");
    removeMadeFolders(deep.c_str(), static_cast<uint32_t>(folder().size() + 2));
    EXPECT_FALSE(isFolder((folder() + s + "a" + s + "b").c_str()));
    EXPECT_TRUE(isFolder(path("a").c_str()));

    // A file is neither a folder nor a level to build on.
    const std::string file = folder() + s + "plain.txt";
    writeFileBytes(file, "x");
    EXPECT_TRUE(isFile(file.c_str()));
    EXPECT_FALSE(isFolder(file.c_str()));
    EXPECT_FALSE(isFile(deep.c_str()));
    EXPECT_FALSE(createFolders((file + s + "sub").c_str()));

    EXPECT_FALSE(createFolders(""));
    EXPECT_FALSE(createFolders("Q:"));
    EXPECT_FALSE(createFolders("Q:/"));
}

}  // namespace
}  // namespace tarvex
