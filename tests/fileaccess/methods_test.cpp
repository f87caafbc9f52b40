// The file-access methods 12 to 27 through the dispatcher, as a script calls
// them: results, codes and the pointer after every call.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "file_helpers.h"
#include "fileaccess/read_ahead.h"
#include "host/xtra_state.h"
#include "methods/method_list.h"
#include "test_host.h"

namespace tarvex {
namespace {

// Tests reach the methods through call, as a script would, and opened_ maps each file name to the
// number it was last opened under. The helpers open, close and content keep that map in step. A
// test that closes a number by calling tvCloseFile itself leaves the entry behind, so TearDown
// closes that number a second time.
class Methods : public testing::HostFixture {
protected:
    void TearDown() override {
        // Closing goes through the dispatcher, so it has to come before the base fixture is torn
        // down.
        for (const auto& [name, file] : opened_) call(tvCloseFile, {integer(file)});
        HostFixture::TearDown();
    }
    // A file with these bytes, opened with the Mode; its number. A file of
    // the same name that an earlier call opened is closed first.
    int32_t open(const std::string& bytes, const char* mode = "w", const std::string& name = "f.txt") {
        // The map holds one number per name, so without this close the older number would be lost
        // when the entry is overwritten, and the held file would refuse the new open.
        close(name);
        writeFileBytes(path(name), bytes);
        const Call c = call(tvGetFile, {text(path(name)), text(mode)});
        EXPECT_EQ(c.status, statusOk);
        const int32_t file = host().integerOf(c.result);
        // Zero is the number of a failed open. The check does not stop the test, so a failure here
        // shows up again in the calls that follow.
        EXPECT_NE(file, 0);
        opened_[name] = file;
        return file;
    }
    void close(const std::string& name) {
        if (!opened_.count(name)) return;
        call(tvCloseFile, {integer(opened_[name])});
        opened_.erase(name);
    }
    // The bytes of the file, which is closed for the look (a held file
    // refuses other opens) and opened again with its pointer where it was.
    std::string content(int32_t& file, const std::string& name = "f.txt") {
        const int32_t pointer = numberOf(tvGetPointer, {integer(file)});
        close(name);
        const std::string bytes = readFileBytes(path(name));
        file = host().integerOf(call(tvGetFile, {text(path(name)), text("w")}).result);
        opened_[name] = file;
        call(tvMovePointer, {integer(file), integer(pointer), text("start")});
        return bytes;
    }
    // The type is checked before the value is used, so a void or text result fails by itself
    // instead of passing for a number. The method number is printed because many calls share this
    // line.
    int32_t numberOf(int32_t method, std::initializer_list<ScriptValue> arguments) {
        const Call c = call(method, arguments);
        EXPECT_EQ(c.status, statusOk);
        EXPECT_EQ(host().typeOf(c.result), typeInteger) << method;
        return host().integerOf(c.result);
    }
    std::string textOf(int32_t method, std::initializer_list<ScriptValue> arguments) {
        const Call c = call(method, arguments);
        EXPECT_EQ(c.status, statusOk);
        EXPECT_EQ(host().typeOf(c.result), typeString) << method;
        return host().textOf(c.result);
    }
    int32_t pointer(int32_t file) { return numberOf(tvGetPointer, {integer(file)}); }
    // Positions beyond the end are accepted as well, and some tests rely on that. The result is
    // not looked at, so a refused move only shows in a later pointer check.
    void moveTo(int32_t file, int32_t position) { call(tvMovePointer, {integer(file), integer(position), text("s")}); }

    std::map<std::string, int32_t> opened_;
};

TEST_F(Methods, ReadLineTakesEveryLineEndPair) {
    // CR LF and LF CR each end one line, while two equal characters end two, which gives a blank
    // line between them. In the first case the pointer goes 3+2=5, then 5+3+1=9, then 9+5=14. The
    // zero-byte case has an explicit length of 6: the text stops at the zero, giving "ab", but the
    // pointer still passes the whole line and stands at 6.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::pair<std::string, int32_t>> lines;  // line, pointer after it
    } files[] = {
        {"cr lf, lf", "one\r\ntwo\nthree", {{"one", 5}, {"two", 9}, {"three", 14}}},
        {"lf cr", "a\n\rb", {{"a", 3}, {"b", 4}}},
        {"cr cr", "a\r\rb", {{"a", 2}, {"", 3}, {"b", 4}}},
        {"lf lf", "a\n\nb", {{"a", 2}, {"", 3}, {"b", 4}}},
        {"lone cr at the end", "x\r", {{"x", 2}}},
        {"cr lf cr lf", "\r\n\r\n", {{"", 2}, {"", 4}}},
        {"zero byte", std::string("ab\0cd\n", 6), {{"ab", 6}}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const int32_t file = open(f.bytes);
        for (const auto& [line, after] : f.lines) {
            // A preset that no successful call records, so the 0 below proves that the method
            // wrote the code. Its value is 7, and where tests expect 7 after such a preset they
            // mean that the method left the code alone.
            xtraState.lastResult = resultBadRecord;
            EXPECT_EQ(textOf(tvReadLine, {integer(file)}), line);
            EXPECT_EQ(lastResult(), 0);
            EXPECT_EQ(pointer(file), after);
        }
        // A blank line also gives an empty text, so only the code tells it from the end of the
        // file: 0 for the blank line, resultNothingRead here.
        EXPECT_EQ(textOf(tvReadLine, {integer(file)}), "");
        EXPECT_EQ(lastResult(), resultNothingRead);
        EXPECT_EQ(pointer(file), static_cast<int32_t>(f.bytes.size()));
    }
    // Past the end a failed read brings the pointer back to the end.
    const int32_t file = open("abc");
    moveTo(file, 7);
    EXPECT_EQ(textOf(tvReadLine, {integer(file)}), "");
    EXPECT_EQ(lastResult(), resultNothingRead);
    EXPECT_EQ(pointer(file), 3);
}

// Without memory for the text, a line or chunk read gives an empty text and
// code 6, never the 8 of the end of the file, and leaves the pointer where
// the read began, so the same call succeeds once memory is back.
TEST_F(Methods, LinesAndChunksWithoutMemoryGiveSixAndKeepThePointer) {
    const std::string longLine(5000, 'x');
    // A null chunk marks the cases that read a line and so pass the file number alone. The texts
    // run from 2 to 75,000 characters, so the rule is checked for short and long reads alike.
    const struct {
        const char* name;
        std::string bytes;
        int32_t method;
        const char* chunk;
        std::string expected;
    } kCases[] = {
        {"short line", "ab\ncd", tvReadLine, nullptr, "ab"},
        {"last line", "ab\ncd", tvReadLine, nullptr, "cd"},
        {"long line", longLine + "\n", tvReadLine, nullptr, longLine},
        {"long last line", longLine, tvReadLine, nullptr, longLine},
        {"chunk", "name=value", tvReadChunk, "=", "name"},
        {"far chunk", longLine + std::string(70000, 'y') + "=", tvReadChunk, "=", longLine + std::string(70000, 'y')},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const int32_t file = open(c.bytes);
        // "ab" and its line end fill bytes 0 to 2, so position 3 starts "cd", a line that the end
        // of the file closes instead of a line end.
        if (std::string(c.name) == "last line") moveTo(file, 3);
        const int32_t start = pointer(file);
        const auto read = [&] {
            return c.chunk ? textOf(c.method, {integer(file), text(c.chunk)}) : textOf(c.method, {integer(file)});
        };
        // Every allocation fails, the read-ahead buffer's included.
        host().failAllocation(1, true);
        EXPECT_EQ(read(), "");
        // Memory is given back before the pointer is asked for, because that question is a method
        // call of its own and should not run under the failure.
        host().failAllocation(0);
        EXPECT_EQ(lastResult(), resultOutOfMemory);
        EXPECT_EQ(pointer(file), start);
        EXPECT_EQ(read(), c.expected);
        EXPECT_EQ(lastResult(), resultOk);
    }
}

// A line longer than the read-ahead buffer is gathered in host memory as it
// is scanned. An allocation that fails on the way gives 6 with the pointer
// at the line's start, and the same call then reads the line whole.
TEST_F(Methods, ALineLongerThanTheBufferIsGatheredAsItIsRead) {
    setReadAheadCapacity(64);
    std::string line;
    for (int i = 0; i < 1000; ++i) line += static_cast<char>('a' + i % 26);
    const int32_t file = open("head\r\n" + line + "\r\nnext");
    EXPECT_EQ(textOf(tvReadLine, {integer(file)}), "head");
    for (uint32_t n = 1;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        const uint32_t counted = host().allocationCount();
        host().failAllocation(n);
        const std::string got = textOf(tvReadLine, {integer(file)});
        const bool met = host().allocationCount() - counted >= n;
        host().failAllocation(0);
        if (!met) {
            EXPECT_EQ(got, line);
            break;
        }
        EXPECT_EQ(got, "");
        EXPECT_EQ(lastResult(), resultOutOfMemory);
        EXPECT_EQ(pointer(file), 6);
    }
    EXPECT_EQ(pointer(file), 1008);
    EXPECT_EQ(textOf(tvReadLine, {integer(file)}), "next");
    setReadAheadCapacity(0);
}

TEST_F(Methods, WriteAndInsertLinesInEachStyle) {
    // The words show that neither case nor length matters for the Mac and Unix styles, and that
    // "DOS" and the empty word give CR LF just as "Windows" does.
    const struct {
        const char* word;
        const char* end;
    } styles[] = {{"Mac", "\r"},       {"mac", "\r"}, {"M", "\r"},     {"Unix", "\n"}, {"u", "\n"},
                  {"Windows", "\r\n"}, {"W", "\r\n"}, {"DOS", "\r\n"}, {"", "\r\n"}};
    for (const auto& s : styles) {
        SCOPED_TRACE(s.word);
        // The style is kept in the Xtra's state and not with a file, so it can be set before the
        // file is opened and lasts until the next tvReturnStyle.
        const Call set = call(tvReturnStyle, {text(s.word)});
        EXPECT_EQ(set.status, statusOk);
        EXPECT_EQ(host().typeOf(set.result), typeVoid);
        int32_t file = open("");
        EXPECT_EQ(numberOf(tvWriteLine, {integer(file), text("abc")}), 1);
        EXPECT_EQ(content(file), std::string("abc") + s.end);
    }
    call(tvReturnStyle, {text("Windows")});
    int32_t file = open("tail");
    xtraState.lastResult = resultBadRecord;
    EXPECT_EQ(numberOf(tvInsertLine, {integer(file), text("head")}), 1);
    EXPECT_EQ(lastResult(), 0);
    // The pointer ends behind the old text that was moved up, not behind the inserted line: 4 for
    // "head", 2 for the line end and 4 for "tail" make 10.
    EXPECT_EQ(pointer(file), 10);
    EXPECT_EQ(content(file), "head\r\ntail");
    // At the end an insert is a write and records nothing.
    xtraState.lastResult = resultBadRecord;
    // The pointer still stands at 10, the end, as content put it back there. An empty line is just
    // its line end, so the file grows by two bytes.
    EXPECT_EQ(numberOf(tvInsertLine, {integer(file), text("")}), 1);
    EXPECT_EQ(lastResult(), 7);
    EXPECT_EQ(content(file), "head\r\ntail\r\n");
    // No memory for the line: nothing written.
    host().failAllocation(1);
    EXPECT_EQ(numberOf(tvWriteLine, {integer(file), text("x")}), 0);
    EXPECT_EQ(content(file), "head\r\ntail\r\n");
}

TEST_F(Methods, TextIsReadWrittenAndInserted) {
    int32_t file = open("0123456789");
    moveTo(file, 4);
    xtraState.lastResult = resultBadRecord;
    EXPECT_EQ(numberOf(tvInsertText, {integer(file), text("abc")}), 1);
    EXPECT_EQ(lastResult(), 0);
    // Again the end of the file, 10+3=13, and not position 7 behind the inserted text. The "Z"
    // written below therefore lands at 13 and makes the file 14 bytes long.
    EXPECT_EQ(pointer(file), 13);
    EXPECT_EQ(content(file), "0123abc456789");
    xtraState.lastResult = resultBadRecord;
    EXPECT_EQ(numberOf(tvWriteText, {integer(file), text("Z")}), 1);
    EXPECT_EQ(lastResult(), 7);
    // The cases read "0123abc456789Z". A negative count asks for the rest, so from 10 it gives
    // "789Z". At the end the two kinds of count differ: asking for 3 gives an empty text and
    // records 0, while a negative count, like a count of zero, records nothing and leaves the 7.
    const struct {
        const char* name;
        int32_t from, characters;
        const char* text;
        int32_t code, after;
    } reads[] = {
        {"some", 0, 4, "0123", 0, 4},        {"fewer remain", 12, 3, "9Z", 0, 14},
        {"the rest", 10, -1, "789Z", 0, 14}, {"at the end", 14, 3, "", 0, 14},
        {"nothing asked", 2, 0, "", 7, 2},   {"the rest at the end", 14, -5, "", 7, 14},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.name);
        moveTo(file, r.from);
        xtraState.lastResult = resultBadRecord;
        EXPECT_EQ(textOf(tvReadText, {integer(file), integer(r.characters)}), r.text);
        EXPECT_EQ(lastResult(), r.code);
        EXPECT_EQ(pointer(file), r.after);
    }
    // Without "w" the writes are refused.
    const int32_t readOnly = open("abc", "r", "ro.txt");
    EXPECT_EQ(numberOf(tvWriteText, {integer(readOnly), text("x")}), 0);
    EXPECT_EQ(numberOf(tvInsertText, {integer(readOnly), text("x")}), 0);
    EXPECT_EQ(numberOf(tvWriteLine, {integer(readOnly), text("x")}), 0);
}

TEST_F(Methods, ChunksAndSearches) {
    const int32_t file = open("name=value;");
    xtraState.lastResult = resultBadRecord;
    EXPECT_EQ(textOf(tvReadChunk, {integer(file), text("=")}), "name");
    EXPECT_EQ(lastResult(), 0);
    EXPECT_EQ(pointer(file), 5);
    // The search ignores case and the match starts right at the pointer, so the text before it is
    // empty. The code 0 is what tells this from a chunk that was not found. The pointer moves by
    // the chunk's length, 5+6=11.
    EXPECT_EQ(textOf(tvReadChunk, {integer(file), text("VALUE;")}), "");
    EXPECT_EQ(lastResult(), 0);
    EXPECT_EQ(pointer(file), 11);
    // Only what lies behind the pointer is searched.
    moveTo(file, 6);
    EXPECT_EQ(textOf(tvReadChunk, {integer(file), text("name")}), "");
    EXPECT_EQ(lastResult(), resultNothingRead);
    EXPECT_EQ(pointer(file), 6);
    EXPECT_EQ(numberOf(tvSeekTo, {integer(file), text("=")}), 0);
    EXPECT_EQ(pointer(file), 6);
    // An empty chunk is found at once.
    xtraState.lastResult = resultBadRecord;
    EXPECT_EQ(textOf(tvReadChunk, {integer(file), text("")}), "");
    EXPECT_EQ(lastResult(), 0);
    EXPECT_EQ(pointer(file), 6);
    // Longer than a search reads, never found.
    const int32_t longFile = open(std::string(600, 'x'), "r", "long.txt");
    // The file does contain 257 such characters, so it is the length alone that makes this fail.
    // The failed read leaves the pointer at 0, and the 256 characters below, the longest chunk
    // that can be found, match from there.
    EXPECT_EQ(textOf(tvReadChunk, {integer(longFile), text(std::string(257, 'x'))}), "");
    EXPECT_EQ(lastResult(), resultNothingRead);
    EXPECT_EQ(textOf(tvReadChunk, {integer(longFile), text(std::string(256, 'X'))}), "");
    EXPECT_EQ(lastResult(), 0);
    EXPECT_EQ(pointer(longFile), 256);

    const int32_t abc = open("abc", "r", "abc.txt");
    // tvSeekTo stops at the start of the match and tvSeekAfter behind it, so "b" in "abc" gives 1
    // and 2. An empty text counts as found and moves nothing, and "bcd" fails although its first
    // two characters match. None of these calls records a code.
    const struct {
        int32_t method;
        const char* text;
        int32_t found, after;
    } seeks[] = {{tvSeekTo, "b", 1, 1},    {tvSeekAfter, "b", 1, 2}, {tvSeekTo, "bcd", 0, 0},
                 {tvSeekAfter, "B", 1, 2}, {tvSeekTo, "", 1, 0},     {tvSeekAfter, "", 1, 0}};
    for (const auto& s : seeks) {
        SCOPED_TRACE(s.text);
        moveTo(abc, 0);
        xtraState.lastResult = resultBadRecord;
        EXPECT_EQ(numberOf(s.method, {integer(abc), text(s.text)}), s.found);
        EXPECT_EQ(pointer(abc), s.after);
        EXPECT_EQ(lastResult(), 7);
    }
}

TEST_F(Methods, PointerMovesAndCuts) {
    int32_t file = open("0123456789");
    // A target before the start is refused and the pointer stays where it was, not moved to the
    // nearest valid place.
    EXPECT_EQ(numberOf(tvMovePointer, {integer(file), integer(-1), text("start")}), 0);
    EXPECT_EQ(pointer(file), 0);
    EXPECT_EQ(numberOf(tvMovePointer, {integer(file), integer(-3), text("end")}), 1);
    EXPECT_EQ(pointer(file), 7);
    // From "end" the offset is added to the size, so -3 gave 10-3=7 and 10 gives 20. Standing past
    // the end does not change the file yet; tvEndFile below makes the pointer's position the new
    // size, which grows the file here and cuts it to 3 bytes later.
    EXPECT_EQ(numberOf(tvMovePointer, {integer(file), integer(10), text("end")}), 1);
    EXPECT_EQ(pointer(file), 20);
    const Call end = call(tvEndFile, {integer(file)});
    EXPECT_EQ(host().typeOf(end.result), typeVoid);
    EXPECT_EQ(content(file).size(), 20u);
    moveTo(file, 3);
    call(tvEndFile, {integer(file)});
    EXPECT_EQ(content(file), "012");
    xtraState.lastResult = resultBadRecord;
    EXPECT_EQ(host().typeOf(call(tvClearFile, {integer(file)}).result), typeVoid);
    EXPECT_EQ(pointer(file), 0);
    // Closed directly because a held file refuses the open that reading its bytes needs. The 7
    // below shows that neither clearing nor closing recorded a code.
    EXPECT_EQ(host().typeOf(call(tvCloseFile, {integer(file)}).result), typeVoid);
    EXPECT_EQ(lastResult(), 7);
    EXPECT_EQ(readFileBytes(path("f.txt")), "");
}

// Numbers that tvGetFile never handed out, or that are closed, name no open
// file: every method fails as it does for such a number, and nothing reaches
// the system (1 and 2 would be standard output and error).
TEST_F(Methods, NumbersNeverHandedOutNameNoFile) {
    const int32_t closed = open("abc");
    close("f.txt");
    for (const int32_t number : {0, 1, 2, closed}) {
        SCOPED_TRACE(number);
        const ScriptValue n = integer(number);
        xtraState.lastResult = resultBadRecord;
        EXPECT_EQ(numberOf(tvMovePointer, {n, integer(0), text("s")}), 0);
        // Here the failure value is -1, since 0 is a valid position.
        EXPECT_EQ(numberOf(tvGetPointer, {n}), -1);
        EXPECT_EQ(numberOf(tvWriteText, {n, text("x")}), 0);
        EXPECT_EQ(numberOf(tvInsertText, {n, text("x")}), 0);
        EXPECT_EQ(numberOf(tvWriteLine, {n, text("x")}), 0);
        EXPECT_EQ(numberOf(tvInsertLine, {n, text("x")}), 0);
        EXPECT_EQ(numberOf(tvSeekTo, {n, text("a")}), 0);
        // The empty text is found even without a file, so this is the one search here that reports
        // success.
        EXPECT_EQ(numberOf(tvSeekAfter, {n, text("")}), 1);
        call(tvClearFile, {n});
        call(tvEndFile, {n});
        call(tvCloseFile, {n});
        EXPECT_EQ(lastResult(), 7);
        EXPECT_EQ(textOf(tvReadText, {n, integer(-1)}), "");
        EXPECT_EQ(lastResult(), 7);
        // A positive count has its own code for a number without a file, where the end of an open
        // file gives 0. tvReadLine below makes no such difference and reports what it reports at
        // the end.
        EXPECT_EQ(textOf(tvReadText, {n, integer(4)}), "");
        EXPECT_EQ(lastResult(), resultReadFailed);
        EXPECT_EQ(textOf(tvReadLine, {n}), "");
        EXPECT_EQ(lastResult(), resultNothingRead);
        xtraState.lastResult = resultBadRecord;
        EXPECT_EQ(textOf(tvReadChunk, {n, text("")}), "");
        EXPECT_EQ(lastResult(), 0);
        EXPECT_EQ(textOf(tvReadChunk, {n, text("a")}), "");
        EXPECT_EQ(lastResult(), resultNothingRead);
    }
    // The closed number was used for writes, inserts, a clear and a cut above, and the file it
    // once named is unchanged.
    EXPECT_EQ(readFileBytes(path("f.txt")), "abc");
}

TEST_F(Methods, ArgumentsThatDoNotConvertStopTheCall) {
    const int32_t file = open("abc");
    xtraState.lastResult = resultBadRecord;
    // Each call has one argument of the wrong type. Nothing is converted between text and numbers,
    // so even "1" is refused as a file number. The code is preset once before the loop, so a call
    // that recorded anything would break the checks from there on.
    const struct {
        int32_t method;
        std::vector<ScriptValue> arguments;
    } calls[] = {
        {tvGetFile, {integer(1), text("w")}},
        {tvGetPointer, {text("1")}},
        {tvMovePointer, {integer(file), text("x"), text("s")}},
        {tvReadText, {integer(file), text("all")}},
        {tvWriteText, {integer(file), integer(5)}},
        {tvReadLine, {text("f")}},
        {tvReturnStyle, {integer(1)}},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.method);
        const Call result = call(c.method, c.arguments);
        EXPECT_NE(result.status, statusOk);
        EXPECT_EQ(host().typeOf(result.result), typeVoid);
        EXPECT_EQ(lastResult(), 7);
    }
    // The refused calls also had no side effects: the pointer did not move and the line-end style
    // kept its starting value.
    EXPECT_EQ(pointer(file), 0);
    EXPECT_EQ(xtraState.returnStyle, 0);
}

// A text read ends at its first zero byte, while the pointer passes every
// byte the read took: what follows the zero is skipped, not read again.
TEST_F(Methods, TextReadEndsAtAZeroByteButThePointerPassesEveryByteRead) {
    const int32_t file = open(std::string("ab\0cd\0ef", 8));
    const struct {
        const char* name;
        int32_t from, characters;
        const char* text;
        int32_t after;
    } reads[] = {
        {"a zero inside", 0, 5, "ab", 5}, {"to the end", 0, -1, "ab", 8},   {"a zero first", 2, 3, "", 5},
        {"a zero last", 3, 3, "cd", 6},   {"past the zero", 6, 9, "ef", 8},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.name);
        moveTo(file, r.from);
        xtraState.lastResult = resultBadRecord;
        EXPECT_EQ(textOf(tvReadText, {integer(file), integer(r.characters)}), r.text);
        EXPECT_EQ(lastResult(), 0);
        EXPECT_EQ(pointer(file), r.after);
    }
}

// Nothing written is nothing changed: an empty text, line end aside, or an
// empty byte list written or inserted with the pointer past the end leaves
// the file as long as it was (and the pointer where it stood).
TEST_F(Methods, AnEmptyWritePastTheEndLeavesTheFileAsItWas) {
    const struct {
        const char* name;
        int32_t method;
        bool list;
    } writes[] = {{"text", tvWriteText, false},
                  {"inserted text", tvInsertText, false},
                  {"bytes", tvWriteBin, true},
                  {"inserted bytes", tvInsertBin, true}};
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        int32_t file = open("abc");
        EXPECT_EQ(numberOf(tvMovePointer, {integer(file), integer(10), text("end")}), 1);
        EXPECT_EQ(numberOf(w.method, {integer(file), w.list ? list() : text("")}), 1);
        EXPECT_EQ(pointer(file), 13);
        EXPECT_EQ(content(file), "abc");
    }
}

}  // namespace
}  // namespace tarvex
