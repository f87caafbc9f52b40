// The method table text and the dispatcher.
#include <gtest/gtest.h>

#include <cstring>

#include "host/xtra_state.h"
#include "loader/method_table.h"
#include "methods/handler_support.h"
#include "methods/method_list.h"
#include "methods/method_table.h"
#include "test_files.h"
#include "test_host.h"

namespace tarvex {
namespace {

std::string fixture(const char* name) {
    return testing::readFileBytes(std::string(TARVEX_SOURCE_DIR) + "/tests/methods/fixtures/" + name);
}

TEST(MethodTable, MatchesTheRegisteredTextByteForByte) {
    const std::string expected = fixture("method_table.txt");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(std::string(methodTableText), expected);
    EXPECT_EQ(methodTableLength, expected.size());
    EXPECT_LT(methodTableLength + 1, 4000u);
}

// The host numbers the methods by the table's lines, as the loader does; the
// library dispatches them by the method list. The fixture declares the 49
// methods scripts know.
TEST(MethodTable, NumbersEveryMethodAsTheMethodListDoes) {
    const std::vector<standalone::MethodInfo> methods = standalone::parseMethodTable(fixture("method_table.txt"));
    ASSERT_EQ(methods.size(), 49u);
    for (size_t i = 0; i < methods.size(); ++i) {
        SCOPED_TRACE(methods[i].name);
        EXPECT_EQ(methods[i].number, static_cast<int32_t>(i + 1)) << "numbered by its line";
        EXPECT_EQ(methods[i].name, methodNames[methods[i].number]);
    }
}

using Dispatch = testing::HostFixture;

TEST_F(Dispatch, UnknownNumbersReturnAtOnceAndTouchNothing) {
    for (int32_t number : {0, methodCount + 1, -1, 1000}) {
        SCOPED_TRACE(number);
        xtraState.lastResult = resultBadRecord;
        const auto c = call(number, {});
        EXPECT_EQ(c.status, statusOk);
        EXPECT_EQ(host().typeOf(c.result), typeVoid);
        EXPECT_EQ(xtraState.lastResult, 7);
    }
}

// A host may pass fewer arguments than the table declares: a missing required
// argument is never read, the call answers the invalid-argument status and
// runs no operation. Every argument the table declares before a lone "*" is
// required.
TEST_F(Dispatch, AMissingRequiredArgumentIsAStatusNotARead) {
    for (const standalone::MethodInfo& method : standalone::parseMethodTable(methodTableText)) {
        if (method.argumentTypes.empty()) continue;
        const int32_t number = method.number;
        SCOPED_TRACE(method.name);
        xtraState.lastResult = resultBadRecord;
        const auto c = call(number, {});
        EXPECT_EQ(c.status, host::statusMissingArgument);
        EXPECT_EQ(host().typeOf(c.result), typeVoid);
        EXPECT_EQ(xtraState.lastResult, 7);
    }
    // The second argument missing: the first was converted and is given back.
    EXPECT_EQ(call(tvWriteFile, {text("x.txt")}).status, host::statusMissingArgument);
    EXPECT_EQ(call(tvMovePointer, {integer(1), integer(0)}).status, host::statusMissingArgument);
    EXPECT_EQ(xtraState.lastResult, 7);
}

TEST_F(Dispatch, FileResultGivesZeroFirstThenTheStoredCode) {
    auto c = call(tvFileResult, {});
    EXPECT_EQ(c.status, statusOk);
    EXPECT_EQ(show(c.result), "0");
    xtraState.lastResult = resultFolderFailed;
    c = call(tvFileResult, {});
    EXPECT_EQ(show(c.result), "5");
    EXPECT_EQ(xtraState.lastResult, 5);
}

// A text that cannot be given back is a host failure like any other: the call
// answers its status, unless an earlier conversion already failed.
TEST_F(Dispatch, AFailedReleaseOfABorrowedTextIsTheCallsStatus) {
    constexpr HostStatus releaseRefused = static_cast<HostStatus>(0x80047777u);
    const struct {
        const char* name;
        int32_t method;
        std::vector<ScriptValue> arguments;
        HostStatus status;
    } cases[] = {
        {"tvReturnStyle, no result", tvReturnStyle, {text("Unix")}, releaseRefused},
        {"tvFileResult borrows nothing", tvFileResult, {}, statusOk},
        {"a later conversion fails first", tvAppendFile, {text("x.txt"), integer(1)}, standalone::statusWrongType},
    };
    host().failStringRelease(releaseRefused);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(c.method, c.arguments).status, c.status);
    }
    host().failStringRelease(statusOk);
    EXPECT_EQ(call(tvReturnStyle, {text("Unix")}).status, statusOk);
}

}  // namespace
}  // namespace tarvex
