// The file a script holds, read through its read-ahead buffer, against the
// plain model on a bare handle that reads straight from the system, on many
// generated files: the same result, code, pointer and file bytes after every
// call. TARVEX_DIFFERENTIAL_CALLS sets the number of mixed calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bytedata/file_byte_lists.h"
#include "bytedata/typed_numbers.h"
#include "bytes_model.h"
#include "file_helpers.h"
#include "fileaccess/read_ahead.h"
#include "fileaccess/text_lines.h"
#include "host/host_adapter.h"
#include "host/xtra_state.h"
#include "plain_model.h"
#include "test_host.h"
#include "wholefile/binary_files.h"
#include "wholefile/text_files.h"

namespace tarvex {
namespace {

using testing::contentOf;
using testing::openForTest;
using testing::ScopedFile;

// Read-ahead buffers taken up in a scope hold `capacity` bytes (0: the
// usual size).
class BufferSize {
public:
    // The size goes to buffers taken up later, so an object of this class must stand before the
    // file it is meant for is read.
    explicit BufferSize(uint32_t capacity) { setReadAheadCapacity(capacity); }
    // The end puts back the usual size, not the one in force before, so two of these scopes do not
    // nest: the end of the inner one would also undo the outer one's size.
    ~BufferSize() { setReadAheadCapacity(0); }
    // A copy would reset the size at its own end, while the scope that set it was still running.
    BufferSize(const BufferSize&) = delete;
    BufferSize& operator=(const BufferSize&) = delete;
};

// A file opened as tvGetFile opens it, closed at the end of the scope.
class HeldFile {
public:
    // A file that does not open is reported by path, but the test goes on with noFile, because a
    // constructor cannot leave the test the way an ASSERT would.
    explicit HeldFile(const std::string& path) : file_(openScriptFile(path.c_str(), "rw")) {
        EXPECT_NE(file_, noFile) << path;
    }
    ~HeldFile() { closeScriptFile(file_); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    operator FileHandle() const { return file_; }
    // A reference, so that run() can put a newly opened handle in place of the one it closed. The
    // destructor closes whichever handle is held by then.
    FileHandle& handle() { return file_; }

private:
    FileHandle file_;
};

// Buffer sizes that put the edges of the buffer all over small files.
constexpr uint32_t capacities[] = {16, 64, 300, 1024, 0};

// What one operation left behind.
struct Outcome {
    // outcome() stores a null text as an empty one. Where null and empty must be told apart, run()
    // writes a null as "<null>".
    std::string text;
    int32_t code;
    uint32_t pointer;
    bool operator==(const Outcome&) const = default;
};

// Where two files' bytes part, in a few words.
std::string difference(const std::string& mine, const std::string& model) {
    // Ends at the first unlike byte, or at the shorter length when one text begins with the whole
    // of the other. For "abc" against "abd" it ends at 2, and the message closes with "first apart
    // at 2: 99 against 100".
    size_t at = 0;
    while (at < mine.size() && at < model.size() && mine[at] == model[at]) ++at;
    const auto around = [&](const std::string& bytes) {
        std::string shown;
        // At most eight bytes are shown, as unsigned decimals: without the cast, 0xff would print
        // as -1 where char is signed. A side that has already ended shows nothing.
        for (size_t i = at; i < bytes.size() && i < at + 8; ++i)
            shown += std::to_string(static_cast<uint8_t>(bytes[i])) + " ";
        return shown;
    };
    return std::to_string(mine.size()) + " bytes against the model's " + std::to_string(model.size()) +
           ", first apart at " + std::to_string(at) + ": " + around(mine) + "against " + around(model);
}

// Called by the EXPECT macros to print a mismatch. Only the length of the text is printed, so two
// outcomes can look alike here and still hold different texts.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "text of " << o.text.size() << " bytes, code " << o.code << ", pointer " << o.pointer;
}

class Differential : public testing::HostFixture {
protected:
    // The seed is fixed and the fixture is built anew for each test, so a test draws the same
    // numbers whether it runs alone or after others. One draw added or taken away changes all that
    // follow it in that test. The distribution in below() is up to the standard library, so
    // another library may generate other files.
    std::mt19937 random_{20261222};

    // Gives 0 to bound - 1. The bound must be at least 1: with 0 the subtraction wraps around and
    // the whole 32-bit range comes back, which is why makeText() deals with empty bytes before it
    // draws a place in them.
    uint32_t below(uint32_t bound) { return std::uniform_int_distribution<uint32_t>(0, bound - 1)(random_); }

    // Bytes where line ends, zero bytes and letters of both cases are common,
    // with long runs that have no line end at all.
    // Now and then only two letters in both cases, where a text and its
    // near misses repeat all over the file.
    std::string makeBytes(size_t size, bool periodic = false) {
        // The zero byte written in the list is one of the letters to draw, while the terminator is
        // kept out by the "- 1" in the draw below. With "\r\n" listed twice, 4 of the 18 entries
        // are line end bytes.
        static const char alphabet[] = "abcABC=;xyz \r\n\r\n\0\xff";
        std::string bytes;
        while (bytes.size() < size) {
            if (periodic) {
                // Seven draws in eight choose among the four letters and the eighth among all
                // five, so a line end comes about once in 40 bytes.
                bytes += "abAB\n"[below(below(8) ? 4 : 5)];
                continue;
            }
            if (below(50) == 0) {
                // A run has 1000 to 2499 bytes, far more than the smaller buffers hold, so a line
                // or a search has to cross several fills. In a small file one run takes up all the
                // rest.
                bytes.append(1000 + below(1500), static_cast<char>('a' + below(3)));
                continue;
            }
            bytes += alphabet[below(sizeof alphabet - 1)];
        }
        // Cuts off what the last run added beyond the size asked for.
        bytes.resize(size);
        return bytes;
    }

    // A text to look for: mostly a piece of the file with its letters' case
    // changed, now and then one longer than a search can find, or empty.
    std::string makeText(const std::string& bytes) {
        const uint32_t kind = below(20);
        if (kind == 0) return "";
        // One to four equal letters, which the file may or may not hold. An empty file has no
        // piece to cut, so it also ends up here.
        if (kind == 1 || bytes.empty()) return std::string(1 + below(4), static_cast<char>('a' + below(26)));
        const size_t from = below(static_cast<uint32_t>(bytes.size()));
        // One kind in twenty asks for 250 to 261 bytes, on both sides of the longest text a search
        // can find; the others ask for 1 to 6. Near the end of the file substr() gives less.
        const size_t length = kind == 2 ? 250 + below(12) : 1 + below(6);
        std::string text = bytes.substr(from, length);
        // The text is handed on as a C string, so it is cut at its first zero byte here; otherwise
        // its size in the messages would not be what the call saw. A piece that begins with a zero
        // byte becomes an empty text.
        text = text.substr(0, text.find('\0'));
        for (char& c : text) {
            // Flipping bit 0x20 turns 'a' (0x61) into 'A' (0x41) and back. Only letters may be
            // flipped, as other bytes would turn into different characters and not into another
            // case.
            if (below(2) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c = static_cast<char>(c ^ 0x20);
        }
        return text;
    }

    // Takes over the text and frees it once it is copied. The code is the process's latest one, so
    // this has to run before another call on either file replaces it.
    Outcome outcome(FileHandle file, char* text) {
        Outcome o{text ? std::string(text) : std::string(), lastResult(), currentPosition(file)};
        host::freeMemory(text);
        return o;
    }

    // Runs one operation on both files; false once they disagree.
    bool step(FileHandle fast, FileHandle plain, const std::string& bytes, std::string& what) {
        // 0 to 3 stand for readLine, readChunk, seekTo and seekAfter. Both seeks go through
        // seekText(), whose last argument is true for seekAfter.
        const uint32_t op = below(4);
        const std::string text = op == 0 ? std::string() : makeText(bytes);
        what = std::string(op == 0   ? "readLine"
                           : op == 1 ? "readChunk"
                           : op == 2 ? "seekTo"
                                     : "seekAfter") +
               "(" + std::to_string(text.size()) + " bytes) at " + std::to_string(currentPosition(fast));
        // Drawn once, ahead of the loop, so that both sides run short of memory in the same call.
        const bool starve = below(40) == 0;
        Outcome results[2];
        bool found[2] = {false, false};
        for (int side = 0; side < 2; ++side) {
            const FileHandle file = side == 0 ? fast : plain;
            // Both sides start from the same known code. Without this, a call that sets no code
            // would show what the call before it left, and the second side would inherit the code
            // of the first.
            xtraState.lastResult = resultBadRecord;
            if (starve) host().failAllocation(1, true);
            char* result = nullptr;
            switch (op) {
                case 0:
                    result = side == 0 ? readLine(file) : plain::readLine(file);
                    break;
                case 1:
                    result = side == 0 ? readChunk(file, text.c_str()) : plain::readChunk(file, text.c_str());
                    break;
                default:
                    found[side] = side == 0 ? seekText(file, text.c_str(), op == 3)
                                            : plain::seekText(file, text.c_str(), op == 3);
            }
            // Ends the failures after each side, so that they touch only the call under test and
            // the count starts afresh for the other side.
            host().failAllocation(0);
            results[side] = outcome(file, result);
        }
        EXPECT_EQ(results[0], results[1]) << what;
        EXPECT_EQ(found[0], found[1]) << what;
        // The caller stops at the first disagreement, since from then on the two pointers may
        // differ and later mismatches would say nothing new.
        return results[0] == results[1] && found[0] == found[1];
    }

    // Runs sequences of operations from several starting points, at and past
    // the end included.
    void compare(const std::string& bytes, int sequences, int steps) {
        writeFileBytes(path("fast"), bytes);
        writeFileBytes(path("plain"), bytes);
        // Declared ahead of the held file, so the size is set before that file takes up a buffer
        // and is put back only after it is closed. The 5 is the length of capacities and must
        // change with it.
        const BufferSize capacity(capacities[below(5)]);
        HeldFile fast(path("fast"));
        ScopedFile plain(openForTest(path("plain")));
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        for (int s = 0; s < sequences; ++s) {
            const uint32_t kind = below(8);
            // One sequence in eight starts right at the end and one in eight 1 to 3 bytes past it.
            // The rest start anywhere from 0 to the size, which is why the draw is below(size +
            // 1).
            const uint32_t start = kind == 0 ? size : kind == 1 ? size + 1 + below(3) : below(size + 1);
            seekToPosition(fast, start);
            seekToPosition(plain, start);
            std::string what;
            for (int i = 0; i < steps; ++i)
                if (!step(fast, plain, bytes, what)) return;
        }
    }
};

TEST_F(Differential, SmallFiles) {
    for (int file = 0; file < 300; ++file) {
        // The first ten files have 0 to 9 bytes, so the empty file and the tiniest ones are sure
        // to be met; the others have up to 399.
        const size_t size = file < 10 ? file : below(400);
        SCOPED_TRACE("file " + std::to_string(file) + " of " + std::to_string(size) + " bytes");
        compare(makeBytes(size, file % 3 == 2), 4, 12);
        // Stops at the first bad file, so the report holds its trace and not hundreds of failures
        // that follow from the same cause.
        if (HasFailure()) return;
    }
}

TEST_F(Differential, FilesAroundTheBlockSizes) {
    // 1024 is the end of a search's first block, and 66560 is 1024 + 65536, the end of its second.
    // Sizes one below, at and one above each put the end of the file on either side of those
    // edges.
    for (const size_t size : {1023u, 1024u, 1025u, 1026u, 3000u, 32768u, 65536u, 66559u, 66560u, 66561u, 70000u}) {
        SCOPED_TRACE("file of " + std::to_string(size) + " bytes");
        compare(makeBytes(size), 3, 6);
        if (HasFailure()) return;
    }
}

// Texts planted where the blocks of a search from the start meet (after
// 1 KiB, then every 64 KiB), and line ends at the last byte of a line's first
// read.
TEST_F(Differential, EdgesOfTheBlocks) {
    std::string bytes(140000, 'q');
    // The marker has 13 bytes, so the first one covers 1012 to 1024 and only its last byte lies in
    // the second block. The second does the same at 66548 to 66560. The third covers 132090 to
    // 132102, across the boundary at 66560 + 65536 = 132096.
    const std::string marker = "Needle=Found;";
    // Two begin just where a block keeps the last bytes of the one before, one
    // lies across a boundary.
    for (const size_t at : {1025 - marker.size(), 66561 - marker.size(), size_t{132090}})
        bytes.replace(at, marker.size(), marker);
    // Read from 2048, the '\r' is the 1024th byte and its '\n' the first one after that. Read from
    // 3073, the two '\n' are the 1023rd and 1024th bytes, and the second ends an empty line. The
    // starts further down are chosen to fit these places.
    bytes[3071] = '\r';
    bytes[3072] = '\n';
    bytes[4095] = '\n';
    bytes[4096] = '\n';
    writeFileBytes(path("fast"), bytes);
    writeFileBytes(path("plain"), bytes);
    HeldFile fast(path("fast"));
    ScopedFile plain(openForTest(path("plain")));
    // The first differs from the marker only in case. The second begins inside the marker and runs
    // on into the filler. The third fails at its last byte, as a 'q' follows each marker.
    for (const char* text : {"needle=FOUND;", "found;QQ", "Needle=Found;x"}) {
        // Apart from 0, each start is one byte past the beginning of a marker, so that marker must
        // be missed: from 1013 the next whole one is at 66548, and from 132091 there is none left.
        for (const uint32_t start : {0u, 1013u, 66549u, 132091u}) {
            SCOPED_TRACE(std::string(text) + " from " + std::to_string(start));
            for (int op = 0; op < 3; ++op) {
                // Both pointers go back for each operation, as the one before has moved them.
                seekToPosition(fast, start);
                seekToPosition(plain, start);
                char* mine = op == 0 ? readChunk(fast, text) : nullptr;
                char* model = op == 0 ? plain::readChunk(plain, text) : nullptr;
                if (op > 0) {
                    EXPECT_EQ(seekText(fast, text, op == 2), plain::seekText(plain, text, op == 2));
                }
                EXPECT_EQ(outcome(fast, mine), outcome(plain, model));
            }
        }
    }
    for (const uint32_t start : {0u, 2047u, 2048u, 3073u, 3000u}) {
        SCOPED_TRACE("lines from " + std::to_string(start));
        seekToPosition(fast, start);
        seekToPosition(plain, start);
        // The arguments may be evaluated in either order, but one is finished before the other
        // begins, so each outcome() sees the code of its own read.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(outcome(fast, readLine(fast)), outcome(plain, plain::readLine(plain)));
    }
}

// Every method on an open file, in random mixes: reads, writes, inserts,
// moves, clearing and cutting, closing and opening again, and whole-file
// methods on the held file, which refuse it. Now and then a call runs with
// every allocation failing, or (on the held file) with only its buffer
// refused. After each call the held file, the bare handle and the model on
// plain bytes (bytes_model.h) must agree on the result, the code, the pointer
// and the file's bytes: every operation meets a model that is not the
// library.
class MixedCalls : public Differential {
protected:
    struct Call {
        // An index into opNames and into the weights in makeCall(), and the case number in run()
        // and runModel(). The tests on ranges of op rely on the same order, so an operation put in
        // the middle shifts all of them.
        uint32_t op;
        std::string text;
        int32_t number;
        // Serves several calls: how far movePointer goes, the value writeNumber and insertNumber
        // write, and, by its lowest bit, the byte order for readNumber and the choice between the
        // two whole-file reads.
        int32_t distance;
        uint32_t width;
        // Points to a string literal, so a Call can be copied freely. One list of words serves
        // both movePointer and the return style, so each also gets words listed for the other.
        const char* word;
        std::vector<int32_t> bytes;
    };

    // What a call left behind, the file's bytes included.
    struct Seen {
        // Its text stays empty here; what the call returned is written out in value.
        Outcome outcome;
        std::string value;
        std::string bytes;
        bool operator==(const Seen&) const = default;
    };

    static constexpr uint32_t opCount = 21;
    static constexpr const char* opNames[opCount] = {
        "readLine",     "readChunk",   "seekTo",    "seekAfter",  "readText",     "readBin",       "readNumber",
        "writeText",    "insertText",  "writeLine", "insertLine", "writeBin",     "insertBin",     "writeNumber",
        "insertNumber", "movePointer", "clearFile", "endFile",    "closeAndOpen", "wholeFileRead", "wholeFileWrite"};

    Call makeCall(const std::string& bytes) {
        Call call{};
        // Reads and moves come more often than writes, so buffers live long.
        static const uint32_t weights[opCount] = {8, 4, 3, 3, 4, 3, 8, 2, 1, 2, 1, 1, 1, 2, 1, 5, 1, 1, 1, 1, 1};
        uint32_t total = 0;
        for (uint32_t w : weights) total += w;
        // Walks the weights until the pick falls inside one. A pick of 13 takes off 8 for readLine
        // and 4 for readChunk, and the 1 left is below 3, so seekTo is chosen. The total is 54, so
        // readLine comes 8 times in 54.
        uint32_t pick = below(total);
        while (pick >= weights[call.op]) pick -= weights[call.op++];
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        call.text = below(3) ? makeText(bytes) : std::string(below(12), static_cast<char>('a' + below(3)));
        // Operations 7 to 10 are the ones that write text, and one in four of them ends in a line
        // end.
        if (call.op >= 7 && call.op <= 10 && below(4) == 0) call.text += "\r\n";
        const uint32_t kind = below(10);
        call.number = kind == 0 ? -1 : kind == 1 ? 0 : kind == 2 ? 0x7FFFFFFF : static_cast<int32_t>(below(300));
        // The difference of two draws lies between -(size + 7) and size + 7 and is mostly small,
        // so moves can overshoot either end of the file as it was at the start.
        call.distance = static_cast<int32_t>(below(size + 8)) - static_cast<int32_t>(below(size + 8));
        call.width = 1u << below(3);
        static const char* const words[] = {"start", "current", "end", "b", "E", "x"};
        call.word = words[below(6)];
        // Zero to five values from -150 to 449, so a list can hold numbers too small or too large
        // for a byte.
        for (uint32_t i = below(6); i > 0; --i) call.bytes.push_back(static_cast<int32_t>(below(600)) - 150);
        return call;
    }

    // The caller releases the list; the items are released here as soon as each is appended.
    ScriptValue byteListOf(const std::vector<int32_t>& bytes) {
        ScriptValue list = host().makeList();
        for (int32_t b : bytes) {
            ScriptValue item = host().makeInteger(b);
            host().append(list, item);
            host().release(item);
        }
        return list;
    }

    std::string listResult(int32_t code, ScriptValue list) {
        // The code and the list are joined with nothing between them, and runModel() has to write
        // its values in the same form, such as a code followed by "[]" for an empty list.
        const std::string shown = std::to_string(code) + show(list);
        host().release(list);
        return shown;
    }

    // Runs the call on one side; `held` says which.
    std::string run(const Call& call, FileHandle& file, bool held, const std::string& name) {
        const auto text = [&](char* block) {
            std::string t = block ? std::string(block) : std::string("<null>");
            host::freeMemory(block);
            return t;
        };
        const char* chunk = call.text.c_str();
        switch (call.op) {
            case 0:
                return text(held ? readLine(file) : plain::readLine(file));
            case 1:
                return text(held ? readChunk(file, chunk) : plain::readChunk(file, chunk));
            case 2:
            case 3:
                return std::to_string(held ? seekText(file, chunk, call.op == 3)
                                           : plain::seekText(file, chunk, call.op == 3));
            case 4: {
                uint32_t got = 0;
                return text(readBlock(file, call.number, got));
            }
            case 5: {
                ScriptValue list = host().makeList();
                // The largest number is replaced by 70 for byte lists. runModel() makes the same
                // swap, and the two must stay alike.
                const int32_t code = readByteList(file, call.number == 0x7FFFFFFF ? 70 : call.number, list);
                return listResult(code, list);
            }
            case 6:
                // This setting outlives the call: the number writes do not choose an order
                // themselves and so run under the one left by the last readNumber.
                parseByteOrder(call.distance & 1 ? "m" : "i");
                return std::to_string(readNumber(file, call.width));
            case 7:
            case 8:
                return std::to_string(writeText(file, chunk, call.op == 7 ? writePlain : writeInsert));
            case 9:
            case 10:
                parseReturnStyle(call.word);
                return std::to_string(writeLine(file, chunk, call.op == 9 ? writePlain : writeInsert));
            case 11:
            case 12: {
                ScriptValue list = byteListOf(call.bytes);
                const int32_t result = call.op == 11 ? writeByteList(file, list) : insertByteList(file, list);
                host().release(list);
                return std::to_string(result);
            }
            case 13:
            case 14:
                return std::to_string(
                    writeNumber(file, call.distance, call.width, call.op == 13 ? writePlain : writeInsert));
            case 15:
                return std::to_string(seekFrom(file, call.distance, call.word));
            case 16:
                clearFile(file);
                return "";
            case 17:
                endFile(file);
                return "";
            case 18:
                if (held) {
                    closeScriptFile(file);
                    file = openScriptFile(name.c_str(), "rw");
                } else {
                    closeFile(file);
                    // The bare handle is opened by hand, so its result is stored here as the code
                    // that see() will compare.
                    storeResult(openFile(name.c_str(), openRead | openWrite | openOrCreate, file));
                }
                return file != noFile ? "open" : "not open";
            case 19:
                // The name is that of the file this side has open, which is what makes the
                // whole-file methods refuse.
                if (call.distance & 1) return text(readTextFile(name.c_str(), nullptr));
                {
                    ScriptValue list = host().makeList();
                    return listResult(readBinaryFile(name.c_str(), list), list);
                }
            default:
                // Were the write not refused, "abc" would replace the content, and the comparison
                // of the bytes would show it.
                return std::to_string(writeTextFile(name.c_str(), "abc", 3, nullptr));
        }
    }

    Seen see(FileHandle file, std::string value) {
        // Braces evaluate from left to right, so the code and the pointer are taken before
        // contentOf() reads the file.
        return Seen{Outcome{std::string(), lastResult(), currentPosition(file)}, std::move(value), contentOf(file)};
    }

    // The call on the model, its value written as run() writes the library's.
    static std::string runModel(const Call& call, model::HeldBytes& held, model::Settings& settings, bool memory) {
        const auto text = [](const std::optional<std::string>& t) { return t ? *t : std::string("<null>"); };
        switch (call.op) {
            case 0:
                return text(held.readLine(memory));
            case 1:
                return text(held.readChunk(call.text, memory));
            case 2:
            case 3:
                return std::to_string(held.seekText(call.text, call.op == 3));
            case 4:
                return text(held.readText(call.number, memory));
            case 5:
                return held.readBin(call.number == 0x7FFFFFFF ? 70 : call.number);
            case 6:
                settings.highByteFirst = call.distance & 1;
                return std::to_string(held.readNumber(call.width));
            case 7:
            case 8:
                held.write(call.text, call.op == 8);
                return "1";
            case 9:
            case 10:
                settings.setReturnStyle(call.word);
                return std::to_string(held.writeLine(call.text, call.op == 10, memory));
            case 11:
            case 12:
                return std::to_string(held.writeBin(call.bytes, call.op == 12, memory));
            case 13:
            case 14:
                return std::to_string(held.writeNumber(call.distance, call.width, call.op == 14));
            case 15:
                return std::to_string(held.move(call.distance, call.word));
            case 16:
                held.clear();
                return "";
            case 17:
                held.end();
                return "";
            case 18:
                held.reopen();
                return "open";
            case 19:
                // The argument is true for the binary read, whose value is the refusal code and an
                // empty list; the text read gives a null.
                held.wholeFileRefused(!(call.distance & 1));
                return call.distance & 1 ? "<null>" : std::to_string(held.code()) + "[]";
            default:
                held.wholeFileRefused(false);
                return std::to_string(held.code());
        }
    }
    static Seen see(const model::HeldBytes& held, std::string value) {
        return Seen{Outcome{std::string(), held.code(), held.pointer()}, std::move(value), held.bytes()};
    }

    // Runs `calls` mixed calls on two pairs of files of about `size` bytes,
    // each call on one pair; false once the sides disagree.
    bool mix(uint32_t size, uint64_t calls) {
        // The texts of later calls are still cut from these first bytes, so once writes have
        // changed the file, a text may no longer be in it.
        const std::string bytes = makeBytes(size, below(4) == 0);
        const std::string fastPaths[2] = {path("fast0"), path("fast1")};
        const std::string plainPaths[2] = {path("plain0"), path("plain1")};
        for (int pair = 0; pair < 2; ++pair) {
            writeFileBytes(fastPaths[pair], bytes);
            writeFileBytes(plainPaths[pair], bytes);
        }
        const BufferSize capacity(capacities[below(5)]);
        // HeldFile cannot be copied; this works because each initializer builds its array element
        // in place.
        HeldFile fastFiles[2] = {HeldFile(fastPaths[0]), HeldFile(fastPaths[1])};
        // Bare handles, closed by the loop at the end: closeAndOpen may have replaced them by
        // then, and the loop closes the current ones.
        FileHandle plainFiles[2] = {openForTest(plainPaths[0]), openForTest(plainPaths[1])};
        // The settings are the process's, for both pairs; set here as the
        // models start.
        model::Settings settings;
        // These must match what a new model::Settings starts with, since a write can come before
        // the first call that sets either of them.
        parseByteOrder("i");
        parseReturnStyle("w");
        model::HeldBytes models[2] = {model::HeldBytes(bytes, settings), model::HeldBytes(bytes, settings)};
        std::string recent;
        bool agreed = true;
        for (uint64_t i = 0; i < calls && agreed; ++i) {
            // One call in four goes to the second pair, so each held file keeps its buffer and
            // pointer while the other is in use.
            const uint32_t pair = below(4) == 0 ? 1 : 0;
            HeldFile& fast = fastFiles[pair];
            FileHandle& plain = plainFiles[pair];
            const Call call = makeCall(bytes);
            const uint32_t fault = below(50);
            ReadAhead* ahead = readAheadOf(fast);
            // Only where the buffer is the call's first allocation.
            const bool bufferFirst = call.op <= 6 && call.op != 4 && !(call.op == 1 && call.text.empty());
            // A file that already holds its buffer asks for none, so the refusal would strike some
            // other allocation and rightly change the result.
            const bool noBuffer = fault == 1 && bufferFirst && ahead && !ahead->bytes;
            Seen seen[3];
            for (int side = 0; side < 2; ++side) {
                xtraState.lastResult = resultBadRecord;
                if (fault == 0) host().failAllocation(1, true);
                // Refuses one allocation, on the held side only. The model is not told, as a file
                // that gets no buffer must still give the same results.
                if (noBuffer && side == 0) host().failAllocation(1);
                const std::string value = side == 0 ? run(call, fast.handle(), true, fastPaths[pair])
                                                    : run(call, plain, false, plainPaths[pair]);
                host().failAllocation(0);
                seen[side] = see(side == 0 ? fast : plain, value);
            }
            model::HeldBytes& held = models[pair];
            held.setCode(resultBadRecord);
            const std::string modelled = runModel(call, held, settings, fault != 0);
            seen[2] = see(held, modelled);
            const std::string what = std::string(opNames[call.op]) + "(pair " + std::to_string(pair) + ", text of " +
                                     std::to_string(call.text.size()) + " bytes, number " +
                                     std::to_string(call.number) + ", distance " + std::to_string(call.distance) +
                                     ", width " + std::to_string(call.width) + ", " + call.word +
                                     (fault == 0 ? ", no memory"
                                      : noBuffer ? ", no buffer"
                                                 : "") +
                                     ")";
            // Holds the latest calls, the current one included, and starts over once it has passed
            // 600 characters, so a failure shows what led up to it without the whole history.
            recent = recent.size() > 600 ? what : recent + "; " + what;
            agreed = seen[0] == seen[1] && seen[0] == seen[2];
            EXPECT_EQ(seen[0].value, seen[1].value) << what << "\nafter " << recent;
            EXPECT_EQ(seen[0].outcome, seen[1].outcome) << what << "\nafter " << recent;
            EXPECT_EQ(seen[0].bytes, seen[1].bytes) << what << "\nafter " << recent;
            EXPECT_EQ(seen[0].value, seen[2].value) << what << ", against the model\nafter " << recent;
            EXPECT_EQ(seen[0].outcome, seen[2].outcome) << what << ", against the model\nafter " << recent;
            EXPECT_TRUE(seen[0].bytes == seen[2].bytes)
                << what << ", against the model: " << difference(seen[0].bytes, seen[2].bytes) << "\nafter " << recent;
            // A file that grew too long starts again empty.
            if (seen[1].bytes.size() > 4 * size + 64) {
                // The limit is 4 times the first size plus 64, so 1664 bytes for a file of 400.
                // The two files and the model are cleared together, or the next call would find
                // them apart.
                clearFile(fast);
                clearFile(plain);
                held.clear();
            }
        }
        for (FileHandle plain : plainFiles) closeFile(plain);
        return agreed;
    }
};

TEST_F(MixedCalls, EveryMethodOnTheHeldFile) {
    const char* setting = std::getenv("TARVEX_DIFFERENTIAL_CALLS");
    // An unset or empty variable means 30000. A text that does not begin with a number is read as
    // 0, and then no call is made.
    const uint64_t calls = setting && setting[0] ? std::strtoull(setting, nullptr, 10) : 30000;
    uint64_t done = 0;
    for (int file = 0; done < calls; ++file) {
        const uint32_t size = file % 16 == 15 ? 66000 + below(5000) : below(file % 4 == 0 ? 3000 : 400);
        // Large files get fewer steps, because each step reads back and compares the whole
        // content.
        const uint64_t steps = size > 10000 ? 200 : 2000;
        SCOPED_TRACE("file " + std::to_string(file) + " of " + std::to_string(size) + " bytes");
        if (!mix(size, steps)) return;
        // Counts whole mixes, so the number printed at the end can lie above the one asked for.
        done += steps;
    }
    std::printf("%llu mixed calls\n", static_cast<unsigned long long>(done));
}

// Texts that nearly match everywhere in runs of one or two letters, where the
// search gives up its skipping for the two-way algorithm part of the way.
TEST_F(Differential, NearMatchesEverywhere) {
    const std::string runs[] = {std::string(3000, 'a'), std::string(1500, 'a') + std::string(1500, 'B'), [] {
                                    std::string s;
                                    while (s.size() < 3000) s += "aAb";
                                    return s;
                                }()};
    // The odd letter stands in the middle, at the front or at the end, so a comparison fails early
    // or only after a long match. The third text has 256 bytes.
    const std::string texts[] = {std::string(60, 'a') + "b" + std::string(59, 'a'),
                                 "b" + std::string(200, 'a'),
                                 std::string(255, 'a') + "b",
                                 std::string(200, 'A'),
                                 std::string(40, 'a') + "bbb",
                                 "aabaab" + std::string(30, 'a'),
                                 std::string(120, 'a') + std::string(100, 'b'),
                                 "abaabAABaab"};
    // Periodic files and texts cut from them, one byte changed now and then.
    for (int i = 0; i < 300; ++i) {
        std::string unit;
        for (uint32_t n = 1 + below(4); n > 0; --n) unit += "abAB"[below(4)];
        std::string bytes;
        while (bytes.size() < 1500) bytes += below(30) ? unit : "b";
        // Starts at 0 to 699 and has 20 to 139 bytes, so it ends by 838 at the latest and is cut
        // whole from the 1500 or more.
        std::string text = bytes.substr(below(700), 20 + below(120));
        // Half of the texts get one letter drawn anew. It may be the same letter or just its other
        // case, so some of them still match.
        if (below(2)) text[below(static_cast<uint32_t>(text.size()))] = "abAB"[below(4)];
        SCOPED_TRACE("periodic " + std::to_string(i) + ": " + text);
        writeFileBytes(path("fast"), bytes);
        writeFileBytes(path("plain"), bytes);
        HeldFile fast(path("fast"));
        ScopedFile plain(openForTest(path("plain")));
        EXPECT_EQ(outcome(fast, readChunk(fast, text.c_str())), outcome(plain, plain::readChunk(plain, text.c_str())));
        if (HasFailure()) return;
    }
    for (const std::string& run : runs) {
        for (const std::string& text : texts) {
            // At 0 and 1111 the text is planted over as many bytes of the run, which keeps its
            // length. 2999 means that nothing is planted, leaving only what the run itself offers.
            for (const uint32_t at : {0u, 1111u, 2999u}) {
                SCOPED_TRACE(text.substr(0, 12) + "... of " + std::to_string(text.size()) + " bytes at " +
                             std::to_string(at));
                std::string bytes = run;
                if (at < 2999) bytes.replace(at, text.size(), text);
                writeFileBytes(path("fast"), bytes);
                writeFileBytes(path("plain"), bytes);
                HeldFile fast(path("fast"));
                ScopedFile plain(openForTest(path("plain")));
                // A start at 5 lies past the beginning of a text planted at 0, so the search has
                // to do without that one.
                for (const uint32_t start : {0u, 5u}) {
                    seekToPosition(fast, start);
                    seekToPosition(plain, start);
                    EXPECT_EQ(seekText(fast, text.c_str(), true), plain::seekText(plain, text.c_str(), true));
                    EXPECT_EQ(outcome(fast, nullptr), outcome(plain, nullptr));
                    seekToPosition(fast, start);
                    seekToPosition(plain, start);
                    EXPECT_EQ(outcome(fast, readChunk(fast, text.c_str())),
                              outcome(plain, plain::readChunk(plain, text.c_str())));
                }
            }
        }
    }
}

// Lines read through the buffer cost a system call every few hundred lines.
TEST_F(Differential, LinesCostFewSystemCalls) {
    std::string bytes;
    // Lines have 1 to 70 letters, and each third one ends in a bare "\n". The last byte is a line
    // end, so no 5001st line is left over.
    for (int i = 0; i < 5000; ++i) bytes += std::string(1 + i % 70, 'x') + (i % 3 ? "\r\n" : "\n");
    writeFileBytes(path("lines"), bytes);
    HeldFile file(path("lines"));
    // Taken after the file is opened, so only the reading is counted.
    const uint64_t before = readSideSystemCalls;
    int lines = 0;
    while (char* line = readLine(file)) {
        host::freeMemory(line);
        ++lines;
    }
    EXPECT_EQ(lines, 5000);
    // 0.05 allows fewer than 250 calls for the 5000 lines.
    EXPECT_LT(static_cast<double>(readSideSystemCalls - before) / lines, 0.05);
}

TEST_F(Differential, NoFile) {
    for (const char* text : {"", "a", "abc"}) {
        SCOPED_TRACE(text);
        xtraState.lastResult = resultBadRecord;
        const Outcome mine = outcome(noFile, readChunk(noFile, text));
        xtraState.lastResult = resultBadRecord;
        EXPECT_EQ(mine, outcome(noFile, plain::readChunk(noFile, text)));
        EXPECT_EQ(seekText(noFile, text, true), plain::seekText(noFile, text, true));
    }
    const Outcome mine = outcome(noFile, readLine(noFile));
    EXPECT_EQ(mine, outcome(noFile, plain::readLine(noFile)));
    // A fixed code is checked as well, because two sides that agree could still both be wrong.
    EXPECT_EQ(mine.code, resultNothingRead);
}

}  // namespace
}  // namespace tarvex
