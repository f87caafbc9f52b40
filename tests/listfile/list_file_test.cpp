// tvWriteList and tvReadList through the dispatcher: round trips, result
// codes, the failure count, and files on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_size_limit.h"
#include "fileaccess/file_pointer.h"
#include "fileaccess/open_file.h"
#include "host/xtra_state.h"
#include "list_support.h"
#include "listfile/list_file.h"
#include "listfile/list_record.h"
#include "methods/method_list.h"
#include "platform/platform.h"
#include "test_host.h"

namespace tarvex::testing {
namespace {

class ListFile : public HostFixture {
protected:
    int32_t writeList(const std::string& file, ScriptValue data, const char* key = nullptr) {
        const Call c = key ? call(tvWriteList, {text(file), data, text(key)}) : call(tvWriteList, {text(file), data});
        EXPECT_EQ(c.status, statusOk);
        return host().integerOf(c.result);
    }
    ScriptValue readList(const std::string& file, const char* key = nullptr) {
        const Call c = key ? call(tvReadList, {text(file), text(key)}) : call(tvReadList, {text(file)});
        EXPECT_EQ(c.status, statusOk);
        return c.result;
    }
    ScriptValue props(std::initializer_list<std::pair<ScriptValue, ScriptValue>> entries) {
        const ScriptValue p = keep(host().makePropertyList());
        for (const auto& [name, value] : entries) host().addProp(p, name, value);
        return p;
    }
};

TEST_F(ListFile, RoundTrips) {
    const std::string longSymbol(199, 's');
    const std::string longName(78, 'p');
    const struct {
        const char* name;
        ScriptValue value;
    } cases[] = {
        {"nested list", list({integer(1), text("ab"), list({symbol("x"), list({number(-2.5), host().makeVoid()})}),
                              props({}), list()})},
        {"property list", props({{symbol("a"), integer(1)},
                                 {text("b"), list({integer(1), props({{symbol("c"), text("d")}})})},
                                 {symbol("e"), props({})},
                                 {text(""), list({host().makeVoid()})}})},
        {"empty list", list()},
        {"empty property list", props({})},
        {"texts around a block", list({text(""), text("12345678"), text("123456789"), text(std::string(3000, 'w'))})},
        {"names at their limits", props({{symbol(longName), symbol(longSymbol)}, {text(longName), text(longName)}})},
        {"duplicate names", props({{symbol("a"), integer(1)}, {symbol("a"), list({integer(2)})}})},
        {"numbers", list({integer(-2147483647 - 1), integer(2147483647), number(1e300), number(-0.0)})},
    };
    for (const char* key : {static_cast<const char*>(nullptr), "a key", "x"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (key ? " with key" : ""));
            EXPECT_EQ(writeList(path("rt.lst"), c.value, key), 0);
            const ScriptValue back = readList(path("rt.lst"), key);
            EXPECT_EQ(lastResult(), 0);
            EXPECT_TRUE(host().equal(back, c.value)) << show(back) << " != " << show(c.value);
        }
    }
}

TEST_F(ListFile, ResultCodes) {
    const ScriptValue data = list({integer(1)});
    const std::string file = path("codes.lst");
    // Missing file: 2.
    EXPECT_EQ(show(readList(path("missing.lst"))), "[]");
    EXPECT_EQ(lastResult(), 2);
    // A file written with a key: without it, or with another, 7.
    ASSERT_EQ(writeList(file, data, "right"), 0);
    EXPECT_EQ(show(readList(file)), "[]");
    EXPECT_EQ(lastResult(), 7);
    EXPECT_EQ(show(readList(file, "wrong")), "[]");
    EXPECT_EQ(lastResult(), 7);
    EXPECT_EQ(show(readList(file, "right")), "[1]");
    EXPECT_EQ(lastResult(), 0);
    // An empty key writes a plain file, which any key then refuses.
    ASSERT_EQ(writeList(file, data, ""), 0);
    EXPECT_EQ(show(readList(file, "")), "[1]");
    EXPECT_EQ(show(readList(file, "any")), "[]");
    EXPECT_EQ(lastResult(), 7);
    // A file cannot be created below a file: 4, which tvWriteList never stores.
    EXPECT_EQ(writeList(file + "/inner.lst", data), 4);
    EXPECT_EQ(lastResult(), 7);
    EXPECT_EQ(xtraState.listFailureCount, 3);
}

// Data that is no list at all (VOID from a misspelt name, a text, a number, a
// symbol) writes nothing: 4, stored, and the file as it was.
TEST_F(ListFile, DataThatIsNoListTouchesNoFile) {
    const std::string file = path("kept.lst");
    ASSERT_EQ(writeList(file, list({integer(1)})), 0);
    const std::string before = readFileBytes(file);
    const std::string missing = path("missing.lst");
    const struct {
        const char* name;
        ScriptValue data;
    } kinds[] = {
        {"void", keep(host().makeVoid())}, {"text", text("[1]")}, {"number", integer(5)}, {"symbol", symbol("bytes")}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        storeResult(resultOk);
        EXPECT_EQ(writeList(file, k.data), 4);
        EXPECT_EQ(lastResult(), 4);
        EXPECT_EQ(readFileBytes(file), before);
        EXPECT_EQ(writeList(missing, k.data), 4);
        EXPECT_FALSE(std::filesystem::exists(missing));
    }
    EXPECT_EQ(show(readList(file)), "[1]");
}

TEST_F(ListFile, MissingFoldersAreCreated) {
    const std::string sep(1, platform::separator);
    const std::string file = path("one") + sep + "two" + sep + "three.lst";
    EXPECT_EQ(writeList(file, list({text("deep")})), 0);
    EXPECT_EQ(show(readList(file)), "[\"deep\"]");
}

TEST_F(ListFile, AFileHeldOpenCannotBeWrittenOrRead) {
    const std::string file = path("held.lst");
    const Call opened = call(tvGetFile, {text(file), text("rw")});
    ASSERT_NE(host().integerOf(opened.result), 0);
    storeResult(resultNothingRead);
    EXPECT_EQ(writeList(file, list({integer(1)})), 4);
    EXPECT_EQ(lastResult(), 8);
    EXPECT_EQ(show(readList(file)), "[]");
    EXPECT_EQ(lastResult(), 2);
    call(tvCloseFile, {opened.result});
    EXPECT_EQ(writeList(file, list({integer(1)})), 0);
    EXPECT_EQ(show(readList(file)), "[1]");
}

TEST_F(ListFile, CyclicListsAreRefusedAndLeaveAnEmptyFile) {
    // A cycle never dies by its references: it lives in a host of its own.
    const std::string file = path("cycle.lst");
    standalone::StandaloneHost cycleHost;
    const HostServices saved = xtraState.services;
    xtraState.services = cycleHost.directServices();
    const ScriptValue cyclic = cycleHost.makeList();
    const ScriptValue element = cycleHost.makeString("x");
    cycleHost.append(cyclic, element);
    cycleHost.append(cyclic, cyclic);
    cycleHost.release(element);
    EXPECT_EQ(writeListFile(file.c_str(), cyclic, "key"), 4);
    EXPECT_EQ(cycleHost.liveBlockCount(), 0u);
    xtraState.services = saved;
    EXPECT_TRUE(exists(file));
    EXPECT_EQ(readFileBytes(file), "");
}

#if !defined(_WIN32)
// A write that fails on the way (here past a file-size limit, in a child
// process) is reported with 4, and no partial list file is left behind.
TEST_F(ListFile, AFailedWriteGivesFourAndLeavesAnEmptyFile) {
    const std::string file = path("limited.lst");
    const ScriptValue big = list({text(std::string(200000, 'b')), integer(1)});
    EXPECT_EQ(testing::withFileSizeLimit(100000, [&] { return writeListFile(file.c_str(), big, "key"); }), 4);
    EXPECT_EQ(readFileBytes(file), "");
    EXPECT_EQ(writeListFile(file.c_str(), big, "key"), 0);
}
#endif

TEST_F(ListFile, FiftyOneBadReadsStopReading) {
    const std::string good = path("good.lst");
    ASSERT_EQ(writeList(good, list({integer(9)}), "k"), 0);
    for (int i = 0; i < 51; ++i) {
        EXPECT_EQ(show(readList(good, "not k")), "[]");
        EXPECT_EQ(lastResult(), 7);
    }
    EXPECT_EQ(xtraState.listFailureCount, 51);
    storeResult(resultOpenFailed);
    EXPECT_EQ(show(readList(good, "k")), "[]");
    EXPECT_EQ(lastResult(), 3);  // untouched: the file was not read
    // Codes other than 7 do not count.
    xtraState.listFailureCount = 0;
    for (int i = 0; i < 60; ++i) readList(path("missing.lst"));
    EXPECT_EQ(xtraState.listFailureCount, 0);
    EXPECT_EQ(show(readList(good, "k")), "[9]");
}

TEST_F(ListFile, ExtraArgumentsAreIgnored) {
    const std::string file = path("extra.lst");
    EXPECT_EQ(host().integerOf(call(tvWriteList, {text(file), list({integer(1)}), text("k"), integer(4)}).result), 0);
    EXPECT_EQ(show(call(tvReadList, {text(file), text("k"), integer(4), text("x")}).result), "[1]");
}

TEST_F(ListFile, FailedConversionsReturnTheHostStatus) {
    storeResult(resultFolderFailed);
    EXPECT_NE(call(tvReadList, {integer(3)}).status, statusOk);
    EXPECT_NE(call(tvWriteList, {text(path("x.lst")), list(), integer(3)}).status, statusOk);
    EXPECT_EQ(lastResult(), 5);
    EXPECT_FALSE(exists(path("x.lst")));
}

TEST_F(ListFile, ElementReadersLeaveThePointerAfterTheirEntries) {
    // A list file followed by other bytes: reading the outer list's entries
    // leaves the pointer right after them, whatever was read ahead.
    const ScriptValue p = keep(host().makePropertyList());
    host().addProp(p, symbol("t"), text(std::string(70000, 'a')));
    host().addProp(p, symbol("n"), integer(2));
    const std::string bytes = written(p, typePropertyList, nullptr);
    const std::string file = path("pointer.lst");
    writeFileBytes(file, bytes + "after");
    FileHandle handle = noFile;
    ASSERT_EQ(openFile(file.c_str(), openRead, handle), 0);
    uint32_t got = 0;
    ListRecord headerRecord{};
    ASSERT_TRUE(readBytes(handle, &headerRecord, 328, got));
    ScriptValue into = keep(host().makePropertyList());
    EXPECT_EQ(readPropertyListElements(handle, into, headerRecord.count, nullptr), 0);
    EXPECT_EQ(currentPosition(handle), bytes.size());
    EXPECT_TRUE(host().equal(into, p));
    closeFile(handle);
}

TEST_F(ListFile, TextsReadWhereTheyLieLeaveTheNextRecordWhole) {
    // Texts read in the reader's window are closed with a zero over the byte
    // after them for a moment: with windows of every size from one record to
    // a few, texts end before, right at and across the window's end, and
    // every record after them still reads as it was written.
    const ScriptValue data = list({text("ab"), symbol("cd"), text(""), text("efghijklmnopq"), integer(7),
                                   list({text("r"), text(std::string(900, 's'))}), text("t")});
    const std::string file = path("window.lst");
    writeFileBytes(file, written(data, typeList, nullptr));
    for (uint32_t capacity = 328; capacity <= 4 * 328; ++capacity) {
        SCOPED_TRACE(capacity);
        FileHandle handle = noFile;
        ASSERT_EQ(openFile(file.c_str(), openRead, handle), 0);
        ScriptValue back{};
        {
            FileSource source(handle, capacity);
            EXPECT_EQ(readListFrom(source, back, nullptr), 0);
        }
        closeFile(handle);
        EXPECT_TRUE(host().equal(keep(back), data)) << show(back);
    }
}

}  // namespace
}  // namespace tarvex::testing
