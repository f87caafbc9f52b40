// The list-file inspector: a tree of the records, a clear line where a record
// is bad, and the exit status.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "changing_stream.h"
#include "list_support.h"
#include "listtools/list_view.h"
#include "test_host.h"

namespace tarvex::testing {
namespace {

// Writes list-file bytes to a scratch file, runs the inspector on it and compares the printed tree
// and the exit status. Faults inside a file belong in the normal output, so the helper demands an
// empty error stream for good and bad files alike. Only a file that cannot be opened reports
// through the error stream, and that test calls the inspector directly.
class ListInspect : public HostFixture {
protected:
    int inspect(const std::string& bytes, const std::string& key, std::string& shown) {
        const std::string file = path("inspect.lst");
        writeFileBytes(file, bytes);
        std::ostringstream out, errors;
        const int status = standalone::inspectListFile(file, key, out, errors);
        shown = out.str();
        EXPECT_EQ(errors.str(), "");
        return status;
    }
    ScriptValue example() {
        const ScriptValue p = keep(host().makePropertyList());
        host().addProp(p, symbol("a"), number(2.5));
        host().addProp(p, text("b"), list({integer(1), text("ab\n"), symbol("x"), host().makeVoid()}));
        return p;
    }
};

TEST_F(ListInspect, PrintsTheTree) {
    // The left column is the byte offset of each record. Records are 328 bytes apart until a text
    // follows one: 1312 + 328 + 3 = 1643, then 1643 + 328 + 1 = 1972.
    const char* expected =
        "         0  property list, 2 entries\n"
        "       328    #a: float 2.5\n"
        "       656    \"b\": list, 4 entries\n"
        "       984      integer 1\n"
        "      1312      string \"ab\\x0A\" (3 bytes)\n"
        "      1643      symbol #x (1 byte)\n"
        "      1972      void\n"
        "7 records, 2300 bytes: a good list file (tvReadList code 0)\n";
    std::string shown;
    EXPECT_EQ(inspect(written(example(), typePropertyList, nullptr), "", shown), 0);
    EXPECT_EQ(shown, expected);

    BlowfishContext cipher;
    cipher.setTextKey("inspect key");
    const std::string enciphered = written(example(), typePropertyList, &cipher);
    EXPECT_EQ(inspect(enciphered, "inspect key", shown), 0);
    // Enciphered text fills whole 8-byte blocks, so 3 bytes are stored as 8, while the fill is not
    // shown.
    EXPECT_NE(shown.find("      1312      string \"ab\\x0A\" (8 bytes)\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("inspect key"), std::string::npos);
}

TEST_F(ListInspect, ShowsWhereAndWhyAFileWillNotLoad) {
    // Records start at 0, 328, 656 and 984, with 3 text bytes at the end. Dropping one byte cuts
    // the text; keeping 700 cuts the third record.
    const std::string good = written(list({integer(1), list({text("abc")})}), typeList, nullptr);
    // The wrong-key line stops at "0x" because the number after it depends on the key.
    const struct {
        const char* name;
        std::string bytes;
        std::string key;
        const char* line;
    } cases[] = {
        {"truncated", good.substr(0, good.size() - 1), "",
         "       984      BAD RECORD: the text length runs past the end of the file (3 bytes)\n"},
        {"truncated record", good.substr(0, 700), "",
         "       656    BAD RECORD: the record could not be read whole: the file ends early\n"},
        {"wrong key", good, "nope", "         0  BAD RECORD: wrong magic: not a list file, or the wrong key (magic 0x"},
        {"no container", good.substr(328, 328), "",
         "         0  BAD RECORD: the first record is neither a list nor a property list (type 1)\n"},
        {"empty", "", "", "         0  BAD RECORD: the record could not be read whole: the file ends early\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string shown;
        EXPECT_EQ(inspect(c.bytes, c.key, shown), 1);
        EXPECT_NE(shown.find(c.line), std::string::npos) << shown;
        EXPECT_NE(shown.find("will not load"), std::string::npos);
        // An empty key would be found at position 0 of any output, so only a real key is searched
        // for.
        if (!c.key.empty()) {
            EXPECT_EQ(shown.find(c.key), std::string::npos);
        }
    }
}

TEST_F(ListInspect, ReadsAFileAsItGoesAndShowsWhatTheBytesInMemoryShow) {
    // Texts on both sides of the window the file is read through, and longer
    // than it, so that records and texts cross its edge and a long text is
    // read past it; whole files and files cut inside their last text.
    const size_t window = 256 * 1024;
    BlowfishContext cipher;
    cipher.setTextKey("k");
    for (const BlowfishContext* key : {static_cast<const BlowfishContext*>(nullptr), &std::as_const(cipher)}) {
        SCOPED_TRACE(key ? "enciphered" : "plain");
        const std::string file =
            written(list({text(std::string(window - 400, 'a')), integer(1), text(std::string(window + 9, 'b')),
                          list({symbol("x"), text(std::string(3 * window, 'c'))}), number(0.5)}),
                    typeList, key);
        for (const size_t cut : {size_t{0}, size_t{1}, window, file.size() - 340, file.size() - 2 * window}) {
            SCOPED_TRACE("cut " + std::to_string(cut));
            const std::string bytes = file.substr(0, file.size() - cut);
            std::ostringstream inMemory;
            const int status = standalone::inspectListBytes(bytes, key ? "k" : "", inMemory);
            EXPECT_EQ(status, cut == 0 ? 0 : 1);
            std::string shown;
            EXPECT_EQ(inspect(bytes, key ? "k" : "", shown), status);
            EXPECT_EQ(shown, inMemory.str());
        }
    }
}

TEST_F(ListInspect, AReadThatFailsIsNoBadRecord) {
    const std::string file = written(list({integer(1), text(std::string(100000, 'a')), integer(2)}), typeList, nullptr);
    std::ostringstream whole;
    ASSERT_EQ(standalone::inspectListBytes(file, "", whole), 0);
    for (const size_t failsAt : {size_t{0}, size_t{400}, file.size() - 1}) {
        SCOPED_TRACE("fails at " + std::to_string(failsAt));
        ChangingBytes bytes(file, file, failsAt);
        std::istream in(&bytes);
        std::ostringstream out, errors;
        EXPECT_EQ(standalone::inspectListStream(in, "data.lst", "", out, errors), 1);
        EXPECT_EQ(errors.str(), "tarvex inspect: cannot read data.lst\n");
        // The lines of the records read before, and nothing that passes for the end.
        EXPECT_EQ(whole.str().compare(0, out.str().size(), out.str()), 0) << out.str();
        EXPECT_EQ(out.str().find("BAD RECORD"), std::string::npos);
        EXPECT_EQ(out.str().find("records, "), std::string::npos);
    }
}

TEST_F(ListInspect, AMissingFileOrAFolderIsAnError) {
    // A folder opens as a stream on some systems, but must not show as an
    // empty list file.
    for (const std::string& file : {path("missing.lst"), folder()}) {
        SCOPED_TRACE(file);
        std::ostringstream out, errors;
        // The status is 1 as for a bad file; the empty normal output and the error text tell the
        // two apart.
        EXPECT_EQ(standalone::inspectListFile(file, "", out, errors), 1);
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(errors.str().find("cannot open"), std::string::npos);
    }
}

}  // namespace
}  // namespace tarvex::testing
