// The stand-alone host's values: what each kind costs and prints, the list
// operations the script language uses, copies, and values nested or linked
// far beyond any stack, on both builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "memory/system_blocks.h"
#include "test_files.h"
#include "xtra_test_support.h"

namespace tarvex::testing {
namespace {

using standalone::StandaloneHost;
using standalone::statusBadValue;
using standalone::statusNotBorrowed;
using standalone::statusWrongType;

// Drives StandaloneHost both through its own methods and through the function tables of its
// memory, value and list services. Values are counted references: making, retaining or duplicating
// one gives a reference the test must release, and a list keeps references of its own, while
// immediates such as integers and symbols need no release. listOf takes over what it is given,
// which lets nested values be written as one expression. Positions in lists start at 1. TearDown
// holds each test to these rules by counting the values left alive.
class HostValuesTest : public ::testing::Test {
protected:
    // Runs even after an ASSERT has ended a test early, and then the releases that were skipped
    // are reported as leaks as well. The first failure is the one to look at.
    void TearDown() override { EXPECT_EQ(host_.liveValueCount(), 0u) << "values leaked"; }

    // A list of the given values, which it takes over.
    ScriptValue listOf(std::vector<ScriptValue> items, bool property = false) {
        ScriptValue list = property ? host_.makePropertyList() : host_.makeList();
        for (size_t i = 0; i < items.size(); ++i) {
            if (property) {
                // For a property list the items are names and values in turn, so their number must
                // be even. With {#a, 1}, addProp gets both, items[0] is released here while i
                // steps to 1, and the release below drops items[1]. addProp and append keep their
                // own references, so the ones handed to listOf must go.
                host_.addProp(list, items[i], items[i + 1]);
                host_.release(items[i++]);
            } else {
                host_.append(list, items[i]);
            }
            host_.release(items[i]);
        }
        return list;
    }
    ScriptValue i(int32_t v) { return host_.makeInteger(v); }
    ScriptValue s(const char* name) { return host_.makeSymbol(name); }
    // [[[...[]...]]], `depth` lists deep, the innermost holding `inner`.
    ScriptValue nested(int32_t depth, int32_t inner) {
        ScriptValue list = listOf({i(inner)});
        // Each pass wraps the list once more, and listOf drops the reference it was handed, so
        // only the outermost list is left to release. nested(3, 7) gives [[[7]]].
        for (int32_t level = 1; level < depth; ++level) list = listOf({list});
        return list;
    }

    StandaloneHost host_;
};

TEST_F(HostValuesTest, ImmediatesTakeNoMemoryAndEveryKindPrintsAsTheHostDoes) {
    const ScriptValue immediates[] = {host_.makeVoid(), i(-7), s("Alpha")};
    EXPECT_EQ(host_.liveValueCount(), 0u);
    EXPECT_EQ(host_.typeOf(immediates[0]), typeVoid);
    EXPECT_EQ(host_.integerOf(immediates[1]), -7);
    EXPECT_EQ(host_.symbolOf(s("ALPHA")), host_.symbolOf(immediates[2])) << "symbols ignore case";
    EXPECT_EQ(host_.textOf(s("alpha")), "Alpha") << "the first spelling stays";

    struct Case {
        const char* name;
        ScriptValue value;
        const char* printed;
    };
    // The smallest integer is written as -2147483647 - 1 because 2147483648 alone does not fit an
    // int. The nested rows give their inner lists away to listOf, so releasing c.value frees a
    // whole case.
    const Case cases[] = {
        {"void", immediates[0], "<Void>"},
        {"integer", i(-2147483647 - 1), "-2147483648"},
        {"symbol", immediates[2], "#Alpha"},
        {"float", host_.makeFloat(2.5), "2.5000"},
        {"text cut at a zero byte", host_.makeString(std::string("ab\0cd", 5)), "\"ab\""},
        {"empty list", host_.makeList(), "[]"},
        {"empty property list", host_.makePropertyList(), "[:]"},
        {"list", listOf({i(1), host_.makeString("a"), s("b"), host_.makeFloat(0.5), host_.makeVoid()}),
         "[1, \"a\", #b, 0.5000, <Void>]"},
        {"property list", listOf({s("a"), i(1), listOf({i(2)}), listOf({}, true)}, true), "[#a: 1, [2]: [:]]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host_.literal(c.value), c.printed) << c.name;
        host_.release(c.value);
    }
}

// Symbols are numbered in the order their names are first met; a name is
// the same symbol in any letter case, however many names there are, whether
// it is short, shares its first bytes with others or is long.
TEST_F(HostValuesTest, SymbolsAreInternedOnceIgnoringCaseAtAnyCount) {
    const std::string longName(100000, 'q');
    // Several names are picked around eight bytes: one of exactly eight, two longer ones that
    // begin with it, and one that has the same eight in capitals. The last name has zero bytes
    // inside its given length, which must count as part of the name.
    const std::vector<std::string> named = {"",
                                            "a",
                                            "abcdefgh",
                                            "abcdefghi",
                                            "abcdefghij",
                                            "ABCDEFGH_x",
                                            longName,
                                            longName + "r",
                                            std::string("nul\0inside", 11)};
    std::vector<Symbol> symbols;
    for (const std::string& name : named) symbols.push_back(host_.intern(name));
    for (size_t k = 0; k < named.size(); ++k) {
        SCOPED_TRACE(k);
        // Numbers are compared with the first one met, so the test does not depend on where the
        // host starts counting: the fourth name has to be symbols[0] + 3.
        EXPECT_EQ(symbols[k], symbols[0] + static_cast<Symbol>(k)) << "numbered in order";
        std::string upper = named[k];
        for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        EXPECT_EQ(host_.intern(upper), symbols[k]);
        EXPECT_EQ(host_.symbolName(symbols[k]), named[k]) << "the first spelling stays";
    }
    // Many names: every one keeps its number through the table's growth.
    const Symbol first = host_.intern("many0");
    // ASSERT ends the test at the first wrong number instead of reporting up to 300000 of them.
    // The second loop asks in capitals for every seventh name and must get the old numbers back,
    // not new ones.
    for (int32_t n = 1; n < 300000; ++n) ASSERT_EQ(host_.intern("many" + std::to_string(n)), first + n);
    for (int32_t n = 0; n < 300000; n += 7) ASSERT_EQ(host_.intern("MANY" + std::to_string(n)), first + n);
    EXPECT_EQ(host_.symbolName(first + 299999), "many299999");
}

TEST_F(HostValuesTest, ListOperationsEditInPlaceAndKeepTheirOwnReferences) {
    struct Case {
        const char* name;
        bool property;
        void (*edit)(StandaloneHost&, ScriptValue list, ScriptValue text);
        const char* after;
    };
    // Each edits [1, 2, 3] or [#a: 1, #b: 2, #c: 3], handed a text to put in.
    const Case cases[] = {
        {"setAt", false, [](StandaloneHost& h, ScriptValue l, ScriptValue t) { h.setAt(l, 2, t); }, "[1, \"t\", 3]"},
        {"setAt past the end pads with void", false,
         [](StandaloneHost& h, ScriptValue l, ScriptValue t) { h.setAt(l, 5, t); }, "[1, 2, 3, <Void>, \"t\"]"},
        {"setAt before the start", false, [](StandaloneHost& h, ScriptValue l, ScriptValue t) { h.setAt(l, 0, t); },
         "[1, 2, 3]"},
        {"setAt of a property list sets the value", true,
         [](StandaloneHost& h, ScriptValue l, ScriptValue t) { h.setAt(l, 3, t); }, "[#a: 1, #b: 2, #c: \"t\"]"},
        {"setAt past a property list's end", true,
         [](StandaloneHost& h, ScriptValue l, ScriptValue t) { h.setAt(l, 4, t); }, "[#a: 1, #b: 2, #c: 3]"},
        {"insertAt the start", false, [](StandaloneHost& h, ScriptValue l, ScriptValue t) { h.insertAt(l, 1, t); },
         "[\"t\", 1, 2, 3]"},
        {"insertAt the middle", false, [](StandaloneHost& h, ScriptValue l, ScriptValue t) { h.insertAt(l, 3, t); },
         "[1, 2, \"t\", 3]"},
        {"insertAt past the end appends", false,
         [](StandaloneHost& h, ScriptValue l, ScriptValue t) { h.insertAt(l, 99, t); }, "[1, 2, 3, \"t\"]"},
        {"deleteAt", false, [](StandaloneHost& h, ScriptValue l, ScriptValue) { h.deleteAt(l, 1); }, "[2, 3]"},
        {"deleteAt out of range", false, [](StandaloneHost& h, ScriptValue l, ScriptValue) { h.deleteAt(l, 4); },
         "[1, 2, 3]"},
        {"deleteAt of a property list drops the pair", true,
         [](StandaloneHost& h, ScriptValue l, ScriptValue) { h.deleteAt(l, 2); }, "[#a: 1, #c: 3]"},
        {"setNameAt", true, [](StandaloneHost& h, ScriptValue l, ScriptValue t) { h.setNameAt(l, 1, t); },
         "[\"t\": 1, #b: 2, #c: 3]"},
        {"setNameAt of a linear list does nothing", false,
         [](StandaloneHost& h, ScriptValue l, ScriptValue t) { h.setNameAt(l, 1, t); }, "[1, 2, 3]"},
        {"append to a property list gives a void name", true,
         [](StandaloneHost& h, ScriptValue l, ScriptValue t) { h.append(l, t); },
         "[#a: 1, #b: 2, #c: 3, <Void>: \"t\"]"},
    };
    for (const Case& c : cases) {
        ScriptValue list =
            c.property ? listOf({s("a"), i(1), s("b"), i(2), s("c"), i(3)}, true) : listOf({i(1), i(2), i(3)});
        // A second holder of the list sees every edit: lists are shared.
        const ScriptValue holder = listOf({host_.retain(list)});
        const ScriptValue text = host_.makeString("t");
        c.edit(host_, list, text);
        // Releasing the text right after the edit shows who holds it. An edit that stored it must
        // have its own reference, or printing would read a freed text; an edit that did nothing,
        // such as setAt at 0, must not have kept one, or the count at the end would not be 0.
        host_.release(text);
        EXPECT_EQ(host_.literal(list), c.after) << c.name;
        EXPECT_EQ(host_.literal(holder), std::string("[") + c.after + "]") << c.name;
        // holder was built from a retained reference, so list and holder each have one to give up.
        host_.release(list);
        host_.release(holder);
        EXPECT_EQ(host_.liveValueCount(), 0u) << c.name;
    }
}

TEST_F(HostValuesTest, DuplicateCopiesListsAllTheWayDown) {
    const ScriptValue shared = listOf({i(1)});
    const ScriptValue original =
        listOf({host_.retain(shared), host_.retain(shared), listOf({s("k"), host_.makeString("v")}, true)});
    const ScriptValue copy = host_.duplicate(original);
    EXPECT_TRUE(host_.equal(copy, original));
    host_.setAt(shared, 1, i(2));
    EXPECT_EQ(host_.literal(original), "[[2], [2], [#k: \"v\"]]");
    EXPECT_EQ(host_.literal(copy), "[[1], [1], [#k: \"v\"]]");
    // itemAt lends the inner list without a reference to release. Changing it through place 1 also
    // changes place 2, so duplicate made one copy of shared and used it twice.
    host_.setAt(host_.itemAt(copy, 1), 1, i(3));
    EXPECT_EQ(host_.literal(copy), "[[3], [3], [#k: \"v\"]]") << "what was shared stays shared in the copy";
    for (ScriptValue v : {shared, original, copy}) host_.release(v);

    const ScriptValue text = host_.makeString("x");
    const ScriptValue same = host_.duplicate(text);
    host_.release(text);
    EXPECT_EQ(host_.textOf(same), "x");
    host_.release(same);
}

TEST_F(HostValuesTest, ListsHoldingThemselvesPrintCompareAndCopyInFiniteTime) {
    const ScriptValue a = listOf({i(1)});
    const ScriptValue b = listOf({i(1)});
    // The list now holds a reference to itself, so releasing a alone would never bring its count
    // to zero.
    host_.append(a, a);
    host_.append(b, b);
    EXPECT_EQ(host_.literal(a), "[1, [...]]");
    // Followed all the way down, a and b both read as a 1 and a list that starts with 1, without
    // end, so they are equal although they are two lists. The comparison can finish only by
    // noticing that it has come back to lists it has met.
    EXPECT_TRUE(host_.equal(a, b));
    const ScriptValue copy = host_.duplicate(a);
    EXPECT_EQ(host_.literal(copy), "[1, [...]]");
    EXPECT_EQ(host_.itemAt(copy, 2).opaque[0], copy.opaque[0]) << "the copy holds itself, not the original";
    host_.setAt(b, 1, i(2));
    EXPECT_FALSE(host_.equal(a, b));
    // Each holds itself: break the cycles so that nothing leaks.
    for (ScriptValue v : {a, b, copy}) {
        host_.deleteAt(v, 2);
        host_.release(v);
    }
}

TEST_F(HostValuesTest, AListNestedAMillionDeepIsPrintedComparedCopiedAndDropped) {
    constexpr int32_t depth = 1000000;
    const ScriptValue deep = nested(depth, 7);
    const ScriptValue twin = nested(depth, 7);
    // Differs from deep in the innermost number alone, so a comparison has to reach the last level
    // to tell them apart.
    const ScriptValue other = nested(depth, 8);
    const std::string printed = host_.literal(deep);
    // There is an opening and a closing bracket for each level and one digit between them: 2000001
    // characters. From depth - 2 come the last two opening brackets, the 7 and the first two
    // closing ones.
    ASSERT_EQ(printed.size(), size_t{2} * depth + 1);
    EXPECT_EQ(printed.substr(depth - 2, 5), "[[7]]");
    EXPECT_TRUE(host_.equal(deep, twin));
    EXPECT_FALSE(host_.equal(deep, other));
    const ScriptValue copy = host_.duplicate(deep);
    EXPECT_TRUE(host_.equal(copy, deep));
    // A list holding only itself matches every level but the innermost.
    const ScriptValue itself = host_.makeList();
    host_.append(itself, itself);
    EXPECT_FALSE(host_.equal(itself, deep));
    host_.deleteAt(itself, 1);
    // Dropping the outermost list releases a million nested ones. One function call inside another
    // for each level could run out of stack, and the same holds for printing, comparing and
    // copying above.
    for (ScriptValue v : {deep, twin, other, copy, itself}) host_.release(v);
}

TEST_F(HostValuesTest, TheLibraryRefusesToWriteAListNestedAMillionDeep) {
    {
        auto xtra = loadXtra(host_);
        ASSERT_TRUE(xtra);
        const ScratchFolder scratch("tarvex-deep-list-");
        const std::string file = scratch.file("deep.lst");
        std::vector<ScriptValue> arguments = {host_.makeString(file), nested(1000000, 1)};
        ScriptValue result{};
        // Two results are kept apart: the call itself reports statusOk, and the refusal comes as
        // the number 4 in result, where a script can see it.
        ASSERT_EQ(xtra->call(xtra->find("tvWriteList")->number, arguments, result), statusOk);
        EXPECT_EQ(host_.integerOf(result), 4);
        for (ScriptValue v : arguments) host_.release(v);
        host_.release(result);
        EXPECT_TRUE(!std::filesystem::exists(file) || std::filesystem::file_size(file) == 0)
            << "a list that cannot be written leaves no file, or an empty one";
        EXPECT_EQ(xtra->close(), statusOk);
    }
}

TEST_F(HostValuesTest, LargeTextsListsAndBlocksKeepEveryByte) {
    // Past a few MiB each comes from the system rather than the heap.
    std::string content(5u << 20, 'a');
    content.back() = 'z';
    const ScriptValue text = host_.makeString(content);
    EXPECT_EQ(host_.textOf(text), content);
    const ScriptValue copy = host_.duplicate(text);
    EXPECT_TRUE(host_.equal(copy, text));
    const ScriptValue list = host_.makeList();
    constexpr int32_t count = 1 << 20;
    for (int32_t n = 0; n < count; ++n) host_.append(list, host_.makeInteger(n));
    // The text at the front moves each of the 1048576 numbers up by one, so the last, 1048575, is
    // now at position 1048577.
    host_.insertAt(list, 1, text);
    ASSERT_EQ(host_.countOf(list), count + 1);
    EXPECT_EQ(host_.integerOf(host_.itemAt(list, count + 1)), count - 1);
    EXPECT_EQ(host_.textOf(host_.itemAt(list, 1)).size(), content.size());
    for (ScriptValue v : {text, copy, list}) host_.release(v);

    MemoryService* memory = host_.memory();
    for (const uint32_t bytes : {0u, 100u, 5u << 20}) {
        auto* block = static_cast<unsigned char*>(memory->ops->allocateMemory(memory, bytes));
        ASSERT_NE(block, nullptr) << bytes;
        // For 0 bytes, bytes - 1 would wrap round to 4294967295, so index 0 is used. The OR below
        // is 0 only when both the first and the last byte are.
        const uint32_t last = bytes == 0 ? 0 : bytes - 1;
        EXPECT_EQ(block[0] | block[last], 0) << "zero-filled, " << bytes;
        block[last] = 1;
        memory->ops->freeMemory(memory, block);
    }
    EXPECT_EQ(host_.liveBlockCount(), 0u);
    // The switch fails the next allocation only: the 5 MiB request gives null, and the request
    // after it succeeds.
    host_.failAllocation(1);
    EXPECT_EQ(memory->ops->allocateMemory(memory, 5u << 20), nullptr) << "the failure switch still holds";
    void* after = memory->ops->allocateMemory(memory, 0);
    EXPECT_NE(after, nullptr);
    memory->ops->freeMemory(memory, after);
}

TEST_F(HostValuesTest, GrowingListsKeepEveryElementAndGiveTheirMemoryBack) {
    // A list growing alone mostly finds room right past its slots; two lists
    // growing in turn stand in each other's way and move. The address space
    // the host took from the system for them is all given back afterwards
    // (counted by the host itself: the rest of the process may take and give
    // back address space of its own meanwhile).
    const size_t before = standalone::systemReservedBytes();
    size_t grown = before;
    constexpr int32_t count = 2 << 20;
    for (int round = 0; round < 4; ++round) {
        const int sides = round % 2 + 1;
        std::vector<ScriptValue> lists;
        for (int side = 0; side < sides; ++side) lists.push_back(host_.makeList());
        // The number n * 2 + side is even in the first list and odd in the second, so an element
        // that landed in the wrong list or place is found.
        for (int32_t n = 0; n < count; ++n)
            for (int side = 0; side < sides; ++side) host_.append(lists[side], host_.makeInteger(n * 2 + side));
        grown = std::max(grown, standalone::systemReservedBytes());
        for (int side = 0; side < sides; ++side) {
            ASSERT_EQ(host_.countOf(lists[side]), count);
            // Steps of 4093 look at 513 elements of each list and miss the last one, at index
            // 2097151, which is why it is checked by itself below.
            for (int32_t n = 0; n < count; n += 4093)
                ASSERT_EQ(host_.integerOf(host_.itemAt(lists[side], n + 1)), n * 2 + side) << round << " " << n;
            EXPECT_EQ(host_.integerOf(host_.itemAt(lists[side], count)), (count - 1) * 2 + side);
            host_.release(lists[side]);
        }
    }
    EXPECT_GE(grown, before + count * sizeof(ScriptValue)) << "lists this long take their slots from the system";
    EXPECT_EQ(standalone::systemReservedBytes(), before) << "address space kept after the lists went";
}

// A text at the start of one of the host's large memory blocks is measured
// while it is copied, bounded by the block: it ends at its first zero byte,
// or with the block when there is none, wherever that is.
TEST_F(HostValuesTest, ATextInALargeBlockEndsAtItsFirstZeroOrWithTheBlock) {
    struct Case {
        const char* name;
        uint32_t blockBytes;
        int64_t zeroAt;  // -1: no zero byte in the block
        uint32_t startAt;
    };
    const Case cases[] = {
        {"zero in the first piece", 1u << 20, 10, 0},
        {"zero before half the block", 1u << 20, 100 * 1024, 0},
        {"zero past half the block", 1u << 20, 900 * 1024, 0},
        {"zero in the last byte", 1u << 20, (1 << 20) - 1, 0},
        {"no zero in the block", 1u << 20, -1, 0},
        {"no zero in a system block", 5u << 20, -1, 0},
        {"zero early in a system block", 5u << 20, 1 << 20, 0},
        {"text inside a block", 1u << 20, (1 << 20) - 1, 3},
        {"small block", 1000, 500, 0},
    };
    MemoryService* memory = host_.memory();
    const ValueService* values = host_.secondValue();
    for (const Case& c : cases) {
        auto* block = static_cast<char*>(memory->ops->allocateMemory(memory, c.blockBytes));
        ASSERT_NE(block, nullptr) << c.name;
        // Filling with letters leaves no zero byte but the one set next, and the repeating
        // alphabet shows up a copy that is shifted or has a piece missing.
        for (uint32_t at = 0; at < c.blockBytes; ++at) block[at] = static_cast<char>('a' + at % 26);
        if (c.zeroAt >= 0) block[c.zeroAt] = '\0';
        // The text ends at the zero or, without one, at the block's end. For the text inside a
        // block, end is 1048575 and startAt 3, which gives 1048572 characters.
        const size_t end = c.zeroAt >= 0 ? static_cast<size_t>(c.zeroAt) : c.blockBytes;
        ScriptValue text{};
        // stringToValue gets an address and no length, so where no zero byte exists only the
        // host's knowledge of its own block can stop the copy.
        ASSERT_EQ(values->ops->stringToValue(host_.secondValue(), block + c.startAt, &text), statusOk) << c.name;
        EXPECT_EQ(host_.textOf(text), std::string(block + c.startAt, end - c.startAt)) << c.name;
        memory->ops->freeMemory(memory, block);
        // The text is a copy: it outlives the block.
        const std::string kept = host_.textOf(text);
        EXPECT_EQ(kept.size(), end - c.startAt) << c.name;
        host_.release(text);
    }
    EXPECT_EQ(host_.liveBlockCount(), 0u);
}

TEST_F(HostValuesTest, TheLibraryGetsTextsAndListsThroughTheServices) {
    const ValueService* values = host_.secondValue();
    ListService* lists = host_.lists();
    ScriptValue text{};
    ASSERT_EQ(values->ops->stringToValue(host_.secondValue(), "some text", &text), statusOk);
    const char* borrowed = nullptr;
    // The pointer is on loan until releaseStringPtr, which works once for this loan: the second
    // call finds none and gives statusNotBorrowed.
    ASSERT_EQ(values->ops->valueToStringPtr(host_.secondValue(), &text, &borrowed), statusOk);
    EXPECT_STREQ(borrowed, "some text");
    EXPECT_EQ(values->ops->releaseStringPtr(host_.secondValue(), &text), statusOk);
    EXPECT_EQ(values->ops->releaseStringPtr(host_.secondValue(), &text), statusNotBorrowed);

    ScriptValue number{}, list{}, pairs{}, got{};
    ASSERT_EQ(values->ops->floatToValue(host_.secondValue(), 2.5, &number), statusOk);
    int32_t rounded = 0;
    EXPECT_EQ(values->ops->valueToInteger(host_.secondValue(), &number, &rounded), statusOk);
    EXPECT_EQ(rounded, 2);
    EXPECT_EQ(values->ops->valueToInteger(host_.secondValue(), &text, &rounded), statusWrongType);
    ASSERT_EQ(lists->ops->newList(lists, &list), statusOk);
    ASSERT_EQ(lists->ops->newPropertyList(lists, &pairs), statusOk);
    EXPECT_EQ(lists->ops->listAppend(lists, &list, &number), statusOk);
    // Here a property list is refused, unlike host_.append, which adds the value with a void name.
    EXPECT_EQ(lists->ops->listAppend(lists, &pairs, &number), statusWrongType);
    const ScriptValue name = s("n");
    EXPECT_EQ(lists->ops->propertyListAppend(lists, &pairs, &name, &text), statusOk);
    EXPECT_EQ(lists->ops->listCount(lists, &pairs), 1);
    EXPECT_EQ(lists->ops->listGetAt(lists, &pairs, 1, &got), statusOk);
    EXPECT_EQ(host_.textOf(got), "some text");
    // listGetAt and propertyValueOf give a reference of their own, unlike itemAt, so each has to
    // be released before got is used again.
    host_.release(got);
    EXPECT_EQ(lists->ops->propertyValueOf(lists, &pairs, &name, &got), statusOk);
    EXPECT_EQ(host_.textOf(got), "some text");
    host_.release(got);
    EXPECT_EQ(lists->ops->listGetAt(lists, &list, 2, &got), statusBadValue);
    EXPECT_EQ(host_.literal(list), "[2.5000]");
    for (ScriptValue v : {text, number, list, pairs}) host_.release(v);
}

}  // namespace
}  // namespace tarvex::testing
