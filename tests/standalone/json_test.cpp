// List files as JSON and back, and enciphered texts, through the loaded
// library: the mapping in each direction, the refusals with their line and
// column, and import(export(F)) == F for files the library's tvWriteList
// writes, generated at random and taken from the list-file fuzz corpus.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>

#include "changing_stream.h"
#include "cipher/blowfish.h"
#include "commands/commands.h"
#include "listtools/json_mapping.h"
#include "loader/method_calls.h"
#include "process_state.h"
#include "test_files.h"
#include "xtra_test_support.h"

namespace tarvex::testing {
namespace {

namespace fs = std::filesystem;
using standalone::ExportFailure;
using standalone::ExportOutcome;
using standalone::JsonError;
using standalone::LoadedXtra;
using standalone::StandaloneHost;

// Fixture that checks the JSON code against the loaded library instead of against stored files. A
// value built through the host goes to tvWriteList in written(), the resulting bytes go through
// exported() to JSON, and import() turns JSON back into a list file whose bytes can be compared
// with what the library wrote. The host, the library and the scratch folder are shared by the
// steps of a test, so values made by the host have to be released and a file name used twice is
// overwritten.
class JsonTest : public LoadedXtraTest {
protected:
    std::string path(const std::string& name) const { return folder_.file(name); }

    // Calls a method by name; the result is the caller's.
    ScriptValue call(const std::string& name, std::vector<ScriptValue> arguments) {
        // The result starts zeroed and EXPECT_TRUE does not stop the test, so a call that fails
        // still hands back a defined value and the failure shows with the library's message.
        ScriptValue result{};
        std::string message;
        EXPECT_TRUE(standalone::callMethod(*xtra_, host_, name, arguments, result, message)) << message;
        return result;
    }

    // The bytes tvWriteList writes for `value` (released here), with `key`.
    std::string written(ScriptValue value, const std::string& key, const std::string& name = "written.lst") {
        // Ownership of the value passes to this call, so a caller that needs the same value for
        // two keys must build it twice. An empty key means no third argument at all, which is how
        // a plain file is asked for.
        std::vector<ScriptValue> arguments = {host_.makeString(path(name)), value};
        if (!key.empty()) arguments.push_back(host_.makeString(key));
        EXPECT_EQ(callInteger(host_, *xtra_, "tvWriteList", arguments), 0);
        return readFileBytes(path(name));
    }

    // tvReadList of the file at `file`, with the code it stored.
    ScriptValue readList(const std::string& file, const std::string& key, int32_t& code) {
        // The arguments stay with the caller of call(), unlike those given to callInteger in
        // written(), so they are released here once the list has been read.
        std::vector<ScriptValue> arguments = {host_.makeString(file)};
        if (!key.empty()) arguments.push_back(host_.makeString(key));
        const ScriptValue value = call("tvReadList", arguments);
        for (ScriptValue& a : arguments) host_.release(a);
        // tvFileResult reports on the file call before it, so it has to be asked before another
        // list or text file is touched. The returned list belongs to the caller, also when the
        // code is not 0.
        code = callInteger(host_, *xtra_, "tvFileResult", {});
        return value;
    }

    // import of `json` into `name`: the exit status, the bytes written and
    // the message.
    int import(const std::string& json, const std::string& name, const std::string& key, std::string& bytes,
               std::string& message) {
        // The file name "-" makes importListFile read the JSON from the stream passed in, which is
        // why the messages name "standard input" as the source.
        std::istringstream in(json);
        std::ostringstream errors;
        const int status = standalone::importListFile(*xtra_, host_, "-", path(name), key, in, errors);
        message = errors.str();
        // The file is read back even when the import failed, so that refusal() can see whether the
        // earlier content survived.
        bytes = readFileBytes(path(name));
        return status;
    }

    // The message of an import of `json` that is refused, leaving the list file as it was.
    std::string refusal(const std::string& json) {
        // The list file is filled with known bytes first. An import that opened or emptied its
        // target before it had checked the whole JSON would lose them and fail the comparison
        // below.
        writeFileBytes(path("kept.lst"), "old bytes");
        std::string bytes, message;
        EXPECT_EQ(import(json, "kept.lst", "", bytes, message), 1);
        EXPECT_EQ(bytes, "old bytes");
        return message;
    }

    // JSON of a list file held in memory, expected to succeed. One line is the default because the
    // expected texts are written that way; passing false gives the indented layout.
    std::string exported(const std::string& bytes, const std::string& key, bool oneLine = true) {
        std::string json;
        ExportFailure failure;
        EXPECT_TRUE(standalone::listBytesToJson(bytes, key, json, failure, oneLine)) << failure.reason;
        return json;
    }

    ScratchFolder folder_{"tarvex-json-"};
};

// Builds a list and takes over the items: each one is released after it is appended, so calls can
// be nested, as in listOf(h, {listOf(h, {})}), without leaking the inner values.
ScriptValue listOf(StandaloneHost& host, std::initializer_list<ScriptValue> items) {
    const ScriptValue list = host.makeList();
    for (const ScriptValue& item : items) {
        host.append(list, item);
        host.release(item);
    }
    return list;
}

// The same for a property list, releasing names as well as values. It uses addProp, which adds a
// pair even when the name is already there, so duplicate names can be built.
ScriptValue propsOf(StandaloneHost& host, std::initializer_list<std::pair<ScriptValue, ScriptValue>> items) {
    const ScriptValue list = host.makePropertyList();
    for (const auto& [name, value] : items) {
        host.addProp(list, name, value);
        host.release(name);
        host.release(value);
    }
    return list;
}

// Makes a double from its exact bit pattern. Infinities, NaNs with a payload and the sign of a NaN
// can't be written as plain literals, and copying the bytes keeps them without breaking the
// aliasing rules.
double fromBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST_F(JsonTest, ExportMapsEveryKind) {
    StandaloneHost& h = host_;
    // Each case holds a function instead of a value because written() releases what it is given
    // and every case runs twice, once without a key and once with one.
    const struct {
        const char* name;
        std::function<ScriptValue()> value;
        const char* json;
    } cases[] = {
        {"scalars",
         [&] {
             // The smallest 32-bit integer is written as a subtraction because 2147483648 does not
             // fit an int, so a minus sign in front of it would give a wider type.
             return listOf(h, {h.makeInteger(-2147483647 - 1), h.makeVoid(), h.makeSymbol("Sym")});
         },
         R"([-2147483648,null,{"symbol":"Sym"}])"},
        {"floats",
         [&] {
             // Floats keep a decimal point in the JSON, so 1.0 does not read back as the integer
             // 1, and the sign of zero is kept.
             return listOf(h, {h.makeFloat(2.5), h.makeFloat(-0.0), h.makeFloat(1.0), h.makeFloat(0.1)});
         },
         R"([2.5,-0.0,1.0,0.1])"},
        {"floats that are no number",
         [&] {
             // JSON has no number for these. The plain quiet NaN 0x7FF8000000000000 becomes "nan";
             // a NaN with other bits is spelled out in hex, since "nan" would lose its sign and
             // payload.
             return listOf(h, {h.makeFloat(fromBits(0x7FF0000000000000u)), h.makeFloat(fromBits(0xFFF0000000000000u)),
                               h.makeFloat(fromBits(0x7FF8000000000000u)), h.makeFloat(fromBits(0xFFF8000000000001u))});
         },
         R"([{"float":"inf"},{"float":"-inf"},{"float":"nan"},{"float":"0xFFF8000000000001"}])"},
        {"texts are Latin-1",
         [&] {
             // Each byte of a text is taken as one Latin-1 character and written as UTF-8: 0xE9
             // becomes C3 A9 and 0xFF becomes C3 BF. Quotes, backslashes and control characters
             // are escaped.
             return listOf(h, {h.makeString("a\"\\\x01\xE9\xFF"), h.makeString("")});
         },
         "[\"a\\\"\\\\\\u0001\xC3\xA9\xC3\xBF\",\"\"]"},
        {"escapes as the JSON library writes them",
         [&] { return listOf(h, {h.makeString("\x01\x08\x09\x0A\x0B\x0C\x0D\x1F /\x7F\x80\xC3")}); },
         "[\"\\u0001\\b\\t\\n\\u000b\\f\\r\\u001f /\x7F\xC2\x80\xC3\x83\"]"},
        {"nested",
         [&] {
             return listOf(h, {listOf(h, {listOf(h, {h.makeVoid()})}), h.makePropertyList()});
         },
         R"([[[null]],{"propList":[]}])"},
        {"property names of every kind, in file order, duplicates kept",
         [&] {
             // Pairs are written as two-element arrays because a JSON object could not keep the
             // order, the duplicates or the difference between the symbol a and the string "a". A
             // name that is neither string nor symbol exports just its kind: the integer name 7
             // becomes {"unnamed":"integer"} and the 7 is not kept.
             return propsOf(h, {{h.makeSymbol("a"), h.makeInteger(1)},
                                {h.makeString("a"), listOf(h, {})},
                                {h.makeSymbol("a"), h.makeInteger(2)},
                                {h.makeInteger(7), h.makeInteger(3)},
                                {h.makeFloat(1.5), h.makeInteger(4)},
                                {h.makeVoid(), h.makeInteger(5)},
                                {listOf(h, {}), h.makeInteger(6)},
                                {h.makePropertyList(), h.makeInteger(7)}});
         },
         R"({"propList":[[{"symbol":"a"},1],["a",[]],[{"symbol":"a"},2],[{"unnamed":"integer"},3],)"
         R"([{"unnamed":"float"},4],[{"unnamed":"void"},5],[{"unnamed":"list"},6],[{"unnamed":"propList"},7]]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string key : {"", "k"}) {
            const std::string file = written(c.value(), key);
            // The JSON ends with a line end even when it is laid out on one line.
            EXPECT_EQ(exported(file, key), std::string(c.json) + "\n");
        }
    }
}

TEST_F(JsonTest, ExportRefusesWhatDoesNotReadAsAList) {
    // A list with one integer, damaged in different ways below. Records are 328 bytes long, so
    // offset 12 lies in the list's own record, offset 328 is the first byte of the integer's
    // record, and cutting at 400 leaves 72 bytes of that second record.
    const std::string plain = written(listOf(host_, {host_.makeInteger(1)}), "");
    const struct {
        const char* name;
        std::string bytes;
        std::string key;
        int32_t code;
    } cases[] = {
        {"empty file", "", "", 7},
        {"wrong key", plain, "k", 7},
        {"no container", std::string(plain).replace(12, 1, "\x01"), "", 2},
        {"cut short", plain.substr(0, 400), "", 7},
        {"wrong magic in the last record", std::string(plain).replace(328, 1, "\x01"), "", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string json;
        ExportFailure failure;
        // The codes expected are those tvReadList stores for the same bytes; the corpus test
        // further down compares the two directly. A refusal must leave the JSON string empty, not
        // half filled.
        EXPECT_FALSE(standalone::listBytesToJson(c.bytes, c.key, json, failure));
        EXPECT_EQ(failure.code, c.code);
        EXPECT_FALSE(failure.reason.empty());
        EXPECT_TRUE(json.empty());
        // Read from a stream or from memory, the JSON held or not: nothing
        // written, the same failure.
        for (const size_t held : {standalone::heldJsonBytes, size_t{0}}) {
            std::istringstream in(c.bytes);
            std::ostringstream out;
            ExportFailure streamed;
            // With 0 bytes held the JSON can't be kept until the file has been checked, so the
            // file is read once to check it and again to write. A file that is no list is caught
            // in the first read, before output starts.
            EXPECT_EQ(standalone::writeListJson(in, c.key, out, streamed, held), ExportOutcome::notAList);
            EXPECT_EQ(out.str(), "");
            EXPECT_EQ(streamed.reason, failure.reason);
            EXPECT_EQ(streamed.offset, failure.offset);
            EXPECT_EQ(streamed.code, failure.code);
            EXPECT_EQ(standalone::writeListBytesJson(c.bytes, c.key, out, streamed, held), ExportOutcome::notAList);
            EXPECT_EQ(out.str(), "");
        }
    }
    std::ostringstream out;
    std::ostringstream errors;
    // A file that can't be opened gives exit status 1 and the library's code in the message, with
    // nothing on the output.
    EXPECT_EQ(standalone::exportListFile(path("missing.lst"), "", out, errors), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(errors.str().find("(tvReadList code 2)"), std::string::npos) << errors.str();
}

// A list with texts longer than the window a file is read through and than
// the JSON a test holds.
ScriptValue largeList(StandaloneHost& h) {
    // The text of 700 * 1024 bytes of 0xE9 doubles in UTF-8 to 1,433,600 bytes, so one string
    // alone runs over many buffers on both the reading and the writing side. The small items
    // around it show that reading resumes at the right place after a long text.
    return listOf(h, {h.makeString(std::string(300 * 1024, 'a')), h.makeInteger(7),
                      propsOf(h, {{h.makeSymbol("b"), h.makeString(std::string(700 * 1024, '\xE9'))},
                                  {h.makeString("c"), listOf(h, {h.makeFloat(0.5), h.makeVoid()})}})});
}

TEST_F(JsonTest, ExportWritesTheJsonAsItReadsTheFile) {
    for (const std::string key : {"", "k"}) {
        SCOPED_TRACE("key \"" + key + "\"");
        const std::string file = written(largeList(host_), key);
        const std::string json = exported(file, key, false);
        // Held whole while the file is checked, or written on a second read.
        for (const size_t held : {standalone::heldJsonBytes, size_t{1000}, size_t{0}}) {
            SCOPED_TRACE("held " + std::to_string(held));
            std::istringstream in(file);
            std::ostringstream out, fromMemory;
            ExportFailure failure;
            EXPECT_EQ(standalone::writeListJson(in, key, out, failure, held), ExportOutcome::written);
            // Compared as a truth value, since EXPECT_EQ would print both texts, well over a
            // million bytes each, on a mismatch.
            EXPECT_TRUE(out.str() == json);
            EXPECT_EQ(standalone::writeListBytesJson(file, key, fromMemory, failure, held), ExportOutcome::written);
            EXPECT_TRUE(fromMemory.str() == json);
        }
    }
}

TEST_F(JsonTest, ExportOfAFileThatChangesWhileItIsReadNeverLooksWhole) {
    const std::string file = written(largeList(host_), "");
    const std::string json = exported(file, "", false);
    // The stream gives the file's bytes on the first read and those of `later` on the next one,
    // each failing at its own offset or never. With 0 bytes held below, the first read checks and
    // the second writes, so a fault in the first leaves no output and a fault in the second leaves
    // part of it.
    const struct {
        const char* name;
        std::string later;
        size_t firstFailsAt, laterFailsAt;
        ExportOutcome outcome;
        bool written;  // part of the JSON is written
    } cases[] = {
        {"the first read fails", file, 5000, ChangingBytes::never, ExportOutcome::unreadable, false},
        {"cut short before the second read", file.substr(0, file.size() - 500), ChangingBytes::never,
         ChangingBytes::never, ExportOutcome::notAList, true},
        {"the second read fails", file, ChangingBytes::never, file.size() - 1000, ExportOutcome::unreadable, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChangingBytes bytes(file, c.later, c.firstFailsAt, c.laterFailsAt);
        std::istream in(&bytes);
        std::ostringstream out;
        ExportFailure failure;
        EXPECT_EQ(standalone::writeListJson(in, "", out, failure, 0), c.outcome);
        const std::string part = out.str();
        EXPECT_EQ(!part.empty(), c.written);
        // What is written is the JSON's start, cut short before its last bracket.
        EXPECT_LT(part.size(), json.size() - 2);
        EXPECT_EQ(json.compare(0, part.size(), part), 0);
    }
    // A stream that refuses what is written, whether the JSON was held or not.
    for (const size_t held : {standalone::heldJsonBytes, size_t{0}}) {
        std::istringstream in(file);
        // A stream without a buffer is in the bad state from the start, so every write to it
        // fails.
        std::ostream refusing(nullptr);
        ExportFailure failure;
        EXPECT_EQ(standalone::writeListJson(in, "", refusing, failure, held), ExportOutcome::unwritable);
    }
}

TEST_F(JsonTest, ImportWritesWhatTvWriteListWrites) {
    StandaloneHost& h = host_;
    const std::string json =
        "[1, -0.0, 1e300, 2.5E-3, \"\xC3\xA9\", {\"symbol\": \"s\"}, null, {\"float\": \"nan\"},\n"
        " {\"propList\": [[\"n\", 1], [{\"symbol\": \"m\"}, [2]], [{\"unnamed\": \"integer\"}, 3]]}]";
    // Builds the value the JSON above stands for, anew for each key, because written() releases
    // it. The name {"unnamed": "integer"} matches an integer name of 0; the file does not hold the
    // number, so another integer would give the same bytes.
    const auto expected = [&] {
        return listOf(
            h, {h.makeInteger(1), h.makeFloat(-0.0), h.makeFloat(1e300), h.makeFloat(2.5e-3), h.makeString("\xE9"),
                h.makeSymbol("s"), h.makeVoid(), h.makeFloat(fromBits(0x7FF8000000000000u)),
                propsOf(h, {{h.makeString("n"), h.makeInteger(1)},
                            {h.makeSymbol("m"), listOf(h, {h.makeInteger(2)})},
                            {h.makeInteger(0), h.makeInteger(3)}})});
    };
    for (const std::string key : {"", "key"}) {
        std::string bytes, message;
        EXPECT_EQ(import(json, "imported.lst", key, bytes, message), 0) << message;
        EXPECT_EQ(bytes, written(expected(), key));
    }
}

TEST_F(JsonTest, ImportRefusesWithLineAndColumnAndLeavesTheFileAlone) {
    // Columns count from 1. For wrong types and bad names they point at the start of the offending
    // value, as in "  5" at 1:3. Errors in the JSON text itself are found later: the overflow of
    // 1e999 is placed at its last digit, and a lone 0xE9 at the quote after it, where a
    // continuation byte was due.
    const struct {
        const char* name;
        std::string json;
        const char* at;  // LINE:COLUMN
        const char* reason;
    } cases[] = {
        {"not JSON", "[1,\n 2,,]", "2:4", "syntax error"},
        {"not UTF-8", "[\"\xE9\"]", "1:4", "UTF-8"},
        {"trailing text", "[1] x", "1:5", "syntax error"},
        {"empty", "", "1:1", "syntax error"},
        {"top level scalar", "  5", "1:3", "top level"},
        {"top level symbol", "{\"symbol\": \"a\"}", "1:1", "top level"},
        {"boolean", "[1,\n  true]", "2:3", "true and false"},
        {"integer too large", "[2147483648]", "1:2", "32-bit"},
        {"integer beyond 64 bits", "[ 123456789012345678901234567890]", "1:3", "32-bit"},
        {"float too large", "[1e999]", "1:6", "number overflow"},
        {"character above U+00FF", "[\"a\", \"\xC4\x80\"]", "1:7", "U+0100"},
        {"zero character", "[\"a\\u0000b\"]", "1:2", "U+0000"},
        {"unknown object", "[{\"sym\": \"a\"}]", "1:3", "an object stands for"},
        {"object with two members", "[{\"symbol\": \"a\", \"float\": \"nan\"}]", "1:18", "an object stands for"},
        {"symbol name not a string", "[{\"symbol\": 1}]", "1:13", "JSON string"},
        {"symbol name too long", "[{\"symbol\": \"" + std::string(200, 'a') + "\"}]", "1:13", "200 bytes"},
        {"property name too long", "{\"propList\": [[\"" + std::string(79, 'n') + "\", 1]]}", "1:16", "79 bytes"},
        {"pair of three", "{\"propList\": [[\"a\", 1, 2]]}", "1:15", "pair"},
        {"name of no kind", "{\"propList\": [[1, 1]]}", "1:16", "property name"},
        {"unnamed of no kind", "{\"propList\": [[{\"unnamed\": \"text\"}, 1]]}", "1:28", "unnamed"},
        {"bad float", "[{\"float\": \"infinity\"}]", "1:12", "16 hex digits"},
        {"too deep", std::string(1001, '[') + std::string(1001, ']'), "1:1001", "deeper"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case also goes through the check in refusal() that the old list file is unchanged.
        const std::string message = refusal(c.json);
        EXPECT_NE(message.find(std::string("standard input:") + c.at + ": "), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

TEST_F(JsonTest, ImportNamesTheKeyOrNumberItRefusesAndWhere) {
    // The tail of the message depends on where the object stands: the top level takes lists and
    // property lists, a value may be a symbol, property list or float, and a name may be a symbol
    // or unnamed. The same key can therefore be known in one place and unknown in another.
    const std::string top =
        ": the top level is neither a list (a JSON array) nor a property list ({\"propList\": [[NAME, VALUE], ...]})";
    const std::string value =
        ": an object stands for a symbol {\"symbol\": NAME}, a property list {\"propList\": [...]} or a float "
        "{\"float\": \"inf\"}, with that one member";
    const std::string name = ": a property name is a JSON string, {\"symbol\": NAME} or {\"unnamed\": KIND}";
    const struct {
        const char* name;
        std::string json;
        std::string message;  // after "tarvex import: standard input:"
    } cases[] = {
        {"a key twice at the top", "{\"propList\": [], \"propList\": []}", "1:18: the key \"propList\" is given twice"},
        {"an unknown key at the top", "{\"proplist\": []}", "1:2: unknown key \"proplist\"" + top},
        {"an unknown key beside the list", "{\"propList\": [],\n \"x\": 1}", "2:2: unknown key \"x\"" + top},
        {"a key twice in a symbol", "[{\"symbol\": \"a\", \"symbol\": \"b\"}]",
         "1:18: the key \"symbol\" is given twice"},
        {"an unknown key in a value", "[1, {\"Symbol\": \"a\"}]", "1:6: unknown key \"Symbol\"" + value},
        {"a name's key in a value", "[{\"unnamed\": \"void\"}]", "1:3: unknown key \"unnamed\"" + value},
        {"two keys of a value", "[{\"float\": \"nan\", \"symbol\": \"a\"}]",
         "1:19: the key \"symbol\" beside \"float\"" + value},
        {"a key twice in a name", "{\"propList\": [[{\"unnamed\": \"void\", \"unnamed\": \"list\"}, 1]]}",
         "1:36: the key \"unnamed\" is given twice"},
        {"an unknown key in a name", "{\"propList\": [[{\"name\": \"a\"}, 1]]}", "1:17: unknown key \"name\"" + name},
        {"a value's key in a name", "{\"propList\": [[{\"symbol\": \"a\", \"float\": \"nan\"}, 1]]}",
         "1:32: unknown key \"float\"" + name},
        {"a long key, cut short", "[{\"" + std::string(50, 'k') + "\": 1}]",
         "1:3: unknown key \"" + std::string(40, 'k') + "...\"" + value},
        {"a key with a control character", "[{\"a\\tb\": 1}]", "1:3: unknown key \"a\\tb\"" + value},
        {"a number that underflows", "[1e-400]",
         "1:2: the number is too close to zero for a float: it would be stored as 0"},
        {"a negative one", "[0.5,\n -2.5e-999]",
         "2:2: the number is too close to zero for a float: it would be stored as 0"},
        {"a number below the smallest float", "[2.4e-324]",
         "1:2: the number is too close to zero for a float: it would be stored as 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole message is compared here, so a change in wording, in the quoting of a key or
        // in the cut after 40 characters has to be made in these cases too.
        EXPECT_EQ(refusal(c.json), "tarvex import: standard input:" + c.message + "\n");
    }
    // Zero written any way, and the smallest floats there are, are kept.
    std::string bytes, message;
    ASSERT_EQ(import("[0e-400, -0.000e5, 5e-324, 3e-324, 2.2250738585072014e-308]", "kept.lst", "", bytes, message), 0)
        << message;
    // A number is refused when it is not zero but would round to zero. The smallest double is
    // about 4.94e-324, so 2.4e-324 lies below half of it and is refused above, while 3e-324 lies
    // above half and rounds up to 5e-324. 0e-400 has no digit other than zero and is kept as 0.0.
    EXPECT_EQ(exported(bytes, ""), "[0.0,-0.0,5e-324,5e-324,2.2250738585072014e-308]\n");
}

TEST_F(JsonTest, ImportKeepsTheDeepestListAFileHolds) {
    std::string bytes, message;
    // One level below the "too deep" case: 1000 brackets pass and the 1001st is refused.
    const std::string json = std::string(1000, '[') + std::string(1000, ']');
    ASSERT_EQ(import(json, "deep.lst", "", bytes, message), 0) << message;
    // Each list takes one record of 328 bytes and there is no header besides, so 1000 nested lists
    // take 328,000 bytes.
    EXPECT_EQ(bytes.size(), 1000u * 328u);
    EXPECT_EQ(exported(bytes, ""), json + "\n");
    std::string props = "[]";
    // Wraps the empty list 999 times, which gives 1000 containers counting the innermost, the same
    // depth as the plain lists.
    for (int i = 1; i < 1000; ++i) props = "{\"propList\":[[\"n\"," + props + "]]}";
    ASSERT_EQ(import(props, "deep.lst", "", bytes, message), 0) << message;
    EXPECT_EQ(exported(bytes, ""), props + "\n");
    std::string again;
    // The indented layout must read back too; at this depth it is much longer than the one-line
    // form but holds the same values.
    ASSERT_EQ(import(exported(bytes, "", false), "again.lst", "", again, message), 0) << message;
    EXPECT_EQ(again, bytes);
}

// Random values of every kind the format holds, nested a few levels.
class ValueGenerator {
public:
    // The same seed gives the same values, so a failing seed named in the trace can be run again.
    // The sequence depends on the order of the draws, so adding or moving a pick() changes what
    // every seed stands for.
    ValueGenerator(StandaloneHost& host, uint32_t seed) : host_(host), random_(seed) {}

    // Makes a list or property list of 0 to 5 items; the caller owns it. Value and container()
    // call each other, and depth stops them: starting from 1, containers nest at most three deep,
    // because values at depth 4 are no longer containers.
    ScriptValue container(int depth) {
        const bool props = pick(2) == 0;
        const ScriptValue c = props ? host_.makePropertyList() : host_.makeList();
        const uint32_t count = pick(6);
        for (uint32_t i = 0; i < count; ++i) {
            // The value is drawn before the name. Both are released after being added, as in
            // listOf and propsOf.
            const ScriptValue v = value(depth + 1);
            if (props) {
                const ScriptValue n = name();
                host_.addProp(c, n, v);
                host_.release(n);
            } else {
                host_.append(c, v);
            }
            host_.release(v);
        }
        return c;
    }

private:
    uint32_t pick(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

    std::string bytes(uint32_t maxLength) {
        // Lengths around a cipher block come often.
        const uint32_t lengths[] = {0, 1, 7, 8, 9, 16, pick(maxLength + 1)};
        std::string text(std::min(lengths[pick(7)], maxLength), 'a');
        // Bytes run from 1 to 255. Zero is left out because it would end the text, and the import
        // refuses U+0000.
        for (char& c : text) c = static_cast<char>(1 + pick(255));
        return text;
    }

    double number() {
        const uint64_t specials[] = {0x7FF0000000000000u, 0xFFF0000000000000u, 0x7FF8000000000000u,
                                     0xFFF8000000000000u, 0x7FFC000000000123u, 0x8000000000000000u,
                                     0x0000000000000001u, 0x7FEFFFFFFFFFFFFFu};
        // One number in four is an infinity, a NaN, negative zero or a double at either end of the
        // range, which random bits would hardly ever hit.
        if (pick(4) == 0) return fromBits(specials[pick(8)]);
        // Any finite double, by its bits.
        uint64_t bits = (static_cast<uint64_t>(random_()) << 32) | random_();
        // An exponent of all ones means infinity or NaN. Clearing bit 62, the exponent's top bit,
        // turns 0x7FF into 0x3FF and so makes the number finite, with sign and fraction unchanged.
        if (((bits >> 52) & 0x7FF) == 0x7FF) bits &= ~(uint64_t{1} << 62);
        return fromBits(bits);
    }

    ScriptValue name() {
        switch (pick(7)) {
            case 0:
                // Names have at most 78 bytes; the import refuses one of 79.
                return host_.makeString(bytes(78));
            case 1:
                return host_.makeSymbol(pick(2) ? bytes(78) : std::string(1, static_cast<char>('a' + pick(3))));
            case 2:
                return host_.makeInteger(static_cast<int32_t>(random_()));
            case 3:
                return host_.makeFloat(number());
            case 4:
                return host_.makeVoid();
            case 5:
                return host_.makeList();
            default:
                // One-letter names from a to c make duplicates likely within a property list, also
                // between a symbol and a string of the same letter.
                return host_.makeString(std::string(1, static_cast<char>('a' + pick(3))));
        }
    }

    ScriptValue value(int depth) {
        // Below depth 4 the draws 6 and 7 both give a container, one value in four. From depth 4
        // on they can't come up, which ends the nesting.
        switch (pick(depth < 4 ? 8 : 6)) {
            case 0:
                return host_.makeInteger(static_cast<int32_t>(random_()));
            case 1:
                return host_.makeFloat(number());
            case 2:
                return host_.makeString(bytes(40));
            case 3:
                // 199 bytes is the longest symbol the import takes; 200 is refused.
                return host_.makeSymbol(bytes(199));
            case 4:
                return host_.makeVoid();
            case 5:
                // The integers -1, 0 and 1, which draws over the full range would hardly ever
                // give.
                return host_.makeInteger(static_cast<int32_t>(pick(3)) - 1);
            default:
                return container(depth);
        }
    }

    StandaloneHost& host_;
    std::mt19937 random_;
};

TEST_F(JsonTest, ImportOfExportGivesEveryGeneratedFileBack) {
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ValueGenerator generator(host_, seed);
        // Odd seeds write plain files and even seeds enciphered ones. The layout below changes
        // every two seeds, so four seeds in a row cover both layouts with and without a key.
        const std::string key = seed % 2 ? "" : "key " + std::to_string(seed);
        const std::string file = written(generator.container(1), key);
        std::string bytes, message;
        // Both layouts of the JSON read back.
        ASSERT_EQ(import(exported(file, key, seed % 4 < 2), "again.lst", key, bytes, message), 0) << message;
        // The files must match byte for byte, not just in value. ASSERT stops at the first bad
        // seed, so its file is not buried under later failures.
        ASSERT_EQ(bytes, file);
    }
}

TEST_F(JsonTest, ImportOfExportGivesBackWhatTvWriteListWritesForEveryCorpusFile) {
    const fs::path corpus = fs::path(TARVEX_SOURCE_DIR) / "fuzz" / "corpus" / "listfile_fuzz";
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        // As the fuzz target takes its input: the first byte picks the key, and
        // with a key the rest is enciphered so that the reader deciphers it.
        std::string bytes = readFileBytes(entry.path().string());
        ASSERT_FALSE(bytes.empty());
        // The lowest bit of the first byte chooses; that byte is then removed and is not part of
        // the list file.
        const std::string key = (bytes[0] & 1) ? "fuzz key" : "";
        bytes.erase(0, 1);
        if (!key.empty()) {
            BlowfishContext cipher;
            cipher.setKey(reinterpret_cast<const uint8_t*>(key.data()), static_cast<uint32_t>(key.size()));
            // The cipher works on whole blocks, so the input is filled up with zero bytes before
            // it is enciphered in place. The reader then gets back the corpus bytes followed by
            // that padding.
            bytes.resize(roundUpToBlock(static_cast<uint32_t>(bytes.size())), '\0');
            if (!bytes.empty()) cipher.encryptBuffer(bytes.data(), bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        writeFileBytes(path("corpus.lst"), bytes);

        int32_t code = -1;
        const ScriptValue value = readList(path("corpus.lst"), key, code);
        std::string json;
        ExportFailure failure;
        const bool exports = standalone::listBytesToJson(bytes, key, json, failure, true);
        // The exporter has its own reader, so both must agree on every input: success where
        // tvReadList stores 0, and the same code where it does not.
        EXPECT_EQ(exports ? 0 : failure.code, code);
        if (!exports) {
            // No JSON exists to read back, so agreement on the refusal is all that is checked for
            // this file.
            host_.release(value);
            continue;
        }
        // The JSON reads back as the same value.
        std::string again, message;
        ASSERT_EQ(import(json, "again.lst", key, again, message), 0) << message;
        int32_t againCode = -1;
        const ScriptValue againValue = readList(path("again.lst"), key, againCode);
        EXPECT_EQ(againCode, 0);
        // The comparison comes before written() below, which releases `value`.
        EXPECT_TRUE(host_.equal(value, againValue)) << host_.literal(value) << " / " << host_.literal(againValue);
        host_.release(againValue);
        // And the file tvWriteList writes for the value comes back byte for byte.
        const std::string canonical = written(value, key);
        ASSERT_EQ(import(exported(canonical, key), "again.lst", key, again, message), 0) << message;
        EXPECT_EQ(again, canonical);
    }
    // Without this an empty corpus folder would let the test pass without having checked anything.
    EXPECT_GT(files, 0u);
}

TEST_F(JsonTest, EncipherAndDecipherAreTvWriteFileAndTvReadFile) {
    const std::string file = path("secret.txt");
    // The texts cover no block, exactly one, a partly filled one and input longer than 9 MiB. The
    // Latin-1 text has 7 bytes and is enciphered to 8, and must still come back as 7, with its
    // line ends as they were.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {{"empty", ""},
                 {"a block", "12345678"},
                 {"Latin-1 and line ends", "a\r\nb\n\xE9\xFF"},
                 {"more than one read of standard input", std::string((size_t{9} << 20) + 5, 'x') + "end"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        std::ostringstream out, errors;
        ASSERT_EQ(standalone::encipherFile(*xtra_, host_, file, "pw", in, errors), 0) << errors.str();
        const std::string enciphered = readFileBytes(file);
        EXPECT_EQ(enciphered.size(), roundUpToBlock(static_cast<uint32_t>(c.text.size())));
        // The library's own tvWriteFile writes the same bytes.
        std::vector<ScriptValue> arguments = {host_.makeString(path("direct.txt")), host_.makeString(c.text),
                                              host_.makeString("pw")};
        EXPECT_EQ(callInteger(host_, *xtra_, "tvWriteFile", arguments), 0);
        EXPECT_EQ(enciphered, readFileBytes(path("direct.txt")));
        // Deciphering writes the text as it is, without the padding and without an added line end.
        ASSERT_EQ(standalone::decipherFile(*xtra_, host_, file, "pw", out, errors), 0) << errors.str();
        EXPECT_EQ(out.str(), c.text);
    }

    // A zero byte would end the text: refused, the file untouched.
    writeFileBytes(file, "old");
    // The length is given because a string made from the bare literal would stop at the zero byte
    // and the case would test "ab" instead.
    std::istringstream zero(std::string("ab\0cd", 5));
    std::ostringstream out, errors;
    EXPECT_EQ(standalone::encipherFile(*xtra_, host_, file, "pw", zero, errors), 1);
    EXPECT_EQ(readFileBytes(file), "old");
    EXPECT_NE(errors.str().find("offset 2"), std::string::npos) << errors.str();
    // Found in a later read of standard input too, at its offset in the whole.
    errors.str("");
    // Five MiB of text come first, so the zero byte stands at 5 * 1048576 = 5242880. An offset
    // counted from the start of one read instead of the whole input would give a smaller number.
    std::istringstream late(std::string(size_t{5} << 20, 'x') + std::string("\0", 1));
    EXPECT_EQ(standalone::encipherFile(*xtra_, host_, file, "pw", late, errors), 1);
    EXPECT_EQ(readFileBytes(file), "old");
    EXPECT_NE(errors.str().find("offset 5242880;"), std::string::npos) << errors.str();
    // A missing file: nothing printed, the code.
    errors.str("");
    EXPECT_EQ(standalone::decipherFile(*xtra_, host_, path("missing.txt"), "pw", out, errors), 1);
    // This stream has been empty since it was declared for the refusals, so any output of the
    // failed command would show.
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(errors.str().find("(tvReadFile code 1)"), std::string::npos) << errors.str();
    EXPECT_EQ(errors.str().find("pw"), std::string::npos) << "the key is never shown";
}

TEST_F(JsonTest, RelativePathsReachTheFileTheShellMeans) {
    // A bare name would land in the application-data folder and a leading @
    // in the movie's folder; the commands take both as the shell does.
    std::ostringstream out, errors;
    {
        // The folder is current for this block alone. The checks after it use full paths and so
        // don't depend on the current folder.
        const ScopedCurrentFolder inside(folder_.path());
        std::istringstream in("[1]");
        EXPECT_EQ(standalone::importListFile(*xtra_, host_, "-", "@bare.lst", "", in, errors), 0) << errors.str();
        EXPECT_EQ(standalone::exportListFile("@bare.lst", "", out, errors), 0) << errors.str();
        std::istringstream text("t");
        EXPECT_EQ(standalone::encipherFile(*xtra_, host_, "bare.txt", "k", text, errors), 0) << errors.str();
    }
    // exportListFile writes the indented layout, two spaces for each level.
    EXPECT_EQ(out.str(), "[\n  1\n]\n");
    EXPECT_TRUE(fs::exists(folder_.path() / "@bare.lst"));
    EXPECT_TRUE(fs::exists(folder_.path() / "bare.txt"));
}

}  // namespace
}  // namespace tarvex::testing
