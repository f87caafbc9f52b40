// The loader: the method table it reads from the registered text, calls by
// number and by name, and what it does with a library it cannot use.
#include <gtest/gtest.h>

#include "methods/handler_support.h"
#include "methods/method_list.h"
#include "test_files.h"
#include "xtra_test_support.h"

namespace tarvex::testing {
namespace {

using standalone::LoadedXtra;
using standalone::MethodInfo;
using standalone::StandaloneHost;

std::string fixtureTable() {
    return readFileBytes(std::string(TARVEX_SOURCE_DIR) + "/tests/methods/fixtures/method_table.txt");
}

using LoaderTest = LoadedXtraTest;

TEST_F(LoaderTest, RegisteredTextIsTheMethodTable) { EXPECT_EQ(xtra_->methodTable(), fixtureTable()); }

TEST_F(LoaderTest, FindsAllMethodsAtTheirNumbers) {
    // The library's own list of names, in number order.
    ASSERT_EQ(xtra_->methods().size(), static_cast<size_t>(methodCount));
    for (int32_t number = 1; number <= methodCount; ++number) {
        const MethodInfo* method = xtra_->find(methodNames[number]);
        ASSERT_NE(method, nullptr) << methodNames[number];
        EXPECT_EQ(method->number, number) << methodNames[number];
    }
    EXPECT_EQ(xtra_->find("TVREADFILE"), xtra_->find("tvReadFile"));
    EXPECT_EQ(xtra_->find("tvNoSuchMethod"), nullptr);
    EXPECT_EQ(xtra_->find("new"), nullptr) << "\"new object me\" is no method";
}

TEST_F(LoaderTest, ReadsDeclaredArguments) {
    const struct {
        const char* name;
        std::vector<std::string> types, names;
        bool more;
    } kMethods[] = {
        {"tvFileResult", {}, {}, false},
        {"tvReadFile", {"string"}, {"FileName"}, true},
        {"tvWriteFile", {"string", "string"}, {"FileName", "Text"}, true},
        {"tvMovePointer", {"integer", "integer", "string"}, {"fileNum", "move", "from"}, false},
        {"tvWriteBin", {"integer", "list"}, {"fileNum", "Data"}, false},
        {"tvInsertULong", {"integer", "float"}, {"fileNum", "Data"}, false},
    };
    for (const auto& c : kMethods) {
        SCOPED_TRACE(c.name);
        const MethodInfo* method = xtra_->find(c.name);
        ASSERT_NE(method, nullptr);
        EXPECT_EQ(method->name, c.name);
        EXPECT_EQ(method->argumentTypes, c.types);
        EXPECT_EQ(method->argumentNames, c.names);
        EXPECT_EQ(method->moreOptional, c.more);
    }
}

TEST_F(LoaderTest, CallsGoThroughTheScriptingInterface) {
    std::vector<ScriptValue> none;
    ScriptValue result{};
    EXPECT_EQ(xtra_->call(xtra_->find("tvFileResult")->number, none, result), statusOk);
    EXPECT_EQ(host_.typeOf(result), typeInteger);
    host_.release(result);

    // Missing arguments are padded with void values but not counted: the
    // library reads none past the count and answers the invalid-argument status.
    std::vector<ScriptValue> nameOnly = {host_.makeString("never-written.txt")};
    EXPECT_EQ(xtra_->call(xtra_->find("tvWriteFile")->number, nameOnly, result), host::statusMissingArgument);
    EXPECT_EQ(host_.typeOf(result), typeVoid);
    host_.release(nameOnly[0]);

    // Numbers without a method return at once and leave the result void.
    for (int32_t number : {0, methodCount + 1, -1}) {
        EXPECT_EQ(xtra_->call(number, none, result), statusOk);
        EXPECT_EQ(host_.typeOf(result), typeVoid);
    }
}

TEST(LoaderFailureTest, ClearMessagesForWhatCannotBeLoaded) {
    StandaloneHost host;
    std::string error;
    EXPECT_FALSE(LoadedXtra::load("/no/such/library.x32", host, error));
    EXPECT_NE(error.find("/no/such/library.x32"), std::string::npos) << error;

    host.registerClassStatus() = static_cast<HostStatus>(0x80047777u);
    error.clear();
    EXPECT_FALSE(LoadedXtra::load(xtraPath(), host, error));
    EXPECT_NE(error.find("0x80047777"), std::string::npos) << error;
    // The instance went again: nothing of it stays with the host.
    for (const Guid& id : {serviceFirstValue, serviceMemory, serviceList, servicePath})
        EXPECT_EQ(host.serviceReferences(id), 1u);
    EXPECT_EQ(host.liveBlockCount(), 0u);
}

TEST(LoaderFailureTest, NoMemoryForTheClassRecord) {
    StandaloneHost host;
    host.failAllocation(1);
    std::string error;
    EXPECT_FALSE(LoadedXtra::load(xtraPath(), host, error));
    EXPECT_NE(error.find("0x80040002"), std::string::npos) << error;
}

TEST(LoaderLifetimeTest, ASecondLoadSeesTheSameLibraryState) {
    StandaloneHost host;
    auto first = loadXtra(host);
    ASSERT_TRUE(first);
    auto second = loadXtra(host);
    ASSERT_TRUE(second);
    // The library is loaded once, so both loaders' objects count as alive.
    EXPECT_EQ(second->exports().canUnloadNow(), statusObjectsAlive);
    EXPECT_EQ(first->close(), statusObjectsAlive) << "the second instance's object still lives";
    EXPECT_EQ(second->close(), statusOk);
}

TEST(LoaderLifetimeTest, LoadsOfTheSameTableShareItsMethodsBeyondEachOther) {
    StandaloneHost host;
    auto first = loadXtra(host);
    ASSERT_TRUE(first);
    auto second = loadXtra(host);
    ASSERT_TRUE(second);
    EXPECT_EQ(&first->methods(), &second->methods()) << "the same text is read once";
    first->close();
    first.reset();
    // What the second load found stays whole once the first is gone.
    const std::vector<MethodInfo> fresh = standalone::parseMethodTable(second->methodTable());
    ASSERT_EQ(second->methods().size(), fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_EQ(second->methods()[i].name, fresh[i].name);
        EXPECT_EQ(second->methods()[i].argumentNames, fresh[i].argumentNames);
    }
    const MethodInfo* method = second->find("tvReadFile");
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->number, tvReadFile);
    EXPECT_EQ(second->close(), statusOk);
}

}  // namespace
}  // namespace tarvex::testing
