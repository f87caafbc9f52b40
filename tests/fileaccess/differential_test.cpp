// The block-reading lines and searches against the plain model, on many
// generated files: the same text, code and pointer after every operation.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "file_helpers.h"
#include "fileaccess/text_lines.h"
#include "host/host_adapter.h"
#include "host/xtra_state.h"
#include "plain_model.h"
#include "test_host.h"

namespace tarvex {
namespace {

using testing::openForTest;
using testing::ScopedFile;

// What one operation left behind.
struct Outcome {
    std::string text;
    int32_t code;
    uint32_t pointer;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "text of " << o.text.size() << " bytes, code " << o.code << ", pointer " << o.pointer;
}

class Differential : public testing::HostFixture {
protected:
    std::mt19937 random_{20261222};

    uint32_t below(uint32_t bound) { return std::uniform_int_distribution<uint32_t>(0, bound - 1)(random_); }

    // Bytes where line ends, zero bytes and letters of both cases are common,
    // with long runs that have no line end at all.
    // Now and then only two letters in both cases, where a text and its
    // near misses repeat all over the file.
    std::string makeBytes(size_t size, bool periodic = false) {
        static const char alphabet[] = "abcABC=;xyz \r\n\r\n\0\xff";
        std::string bytes;
        while (bytes.size() < size) {
            if (periodic) {
                bytes += "abAB\n"[below(below(8) ? 4 : 5)];
                continue;
            }
            if (below(50) == 0) {
                bytes.append(1000 + below(1500), static_cast<char>('a' + below(3)));
                continue;
            }
            bytes += alphabet[below(sizeof alphabet - 1)];
        }
        bytes.resize(size);
        return bytes;
    }

    // A text to look for: mostly a piece of the file with its letters' case
    // changed, now and then one longer than a search can find, or empty.
    std::string makeText(const std::string& bytes) {
        const uint32_t kind = below(20);
        if (kind == 0) return "";
        if (kind == 1 || bytes.empty()) return std::string(1 + below(4), static_cast<char>('a' + below(26)));
        const size_t from = below(static_cast<uint32_t>(bytes.size()));
        const size_t length = kind == 2 ? 250 + below(12) : 1 + below(6);
        std::string text = bytes.substr(from, length);
        text = text.substr(0, text.find('\0'));
        for (char& c : text) {
            if (below(2) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c = static_cast<char>(c ^ 0x20);
        }
        return text;
    }

    Outcome outcome(FileHandle file, char* text) {
        Outcome o{text ? std::string(text) : std::string(), lastResult(), currentPosition(file)};
        host::freeMemory(text);
        return o;
    }

    // Runs one operation on both files; false once they disagree.
    bool step(FileHandle fast, FileHandle plain, const std::string& bytes, std::string& what) {
        const uint32_t op = below(4);
        const std::string text = op == 0 ? std::string() : makeText(bytes);
        what = std::string(op == 0   ? "readLine"
                           : op == 1 ? "readChunk"
                           : op == 2 ? "seekTo"
                                     : "seekAfter") +
               "(" + std::to_string(text.size()) + " bytes) at " + std::to_string(currentPosition(fast));
        const bool starve = below(40) == 0;
        Outcome results[2];
        bool found[2] = {false, false};
        for (int side = 0; side < 2; ++side) {
            const FileHandle file = side == 0 ? fast : plain;
            xtraState.lastResult = resultBadRecord;
            if (starve) host().failAllocation(1);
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
            host().failAllocation(0);
            results[side] = outcome(file, result);
        }
        EXPECT_EQ(results[0], results[1]) << what;
        EXPECT_EQ(found[0], found[1]) << what;
        return results[0] == results[1] && found[0] == found[1];
    }

    // Runs sequences of operations from several starting points, at and past
    // the end included.
    void compare(const std::string& bytes, int sequences, int steps) {
        writeBytes(path("fast"), bytes);
        writeBytes(path("plain"), bytes);
        ScopedFile fast(openForTest(path("fast")));
        ScopedFile plain(openForTest(path("plain")));
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        for (int s = 0; s < sequences; ++s) {
            const uint32_t kind = below(8);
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
        const size_t size = file < 10 ? file : below(400);
        SCOPED_TRACE("file " + std::to_string(file) + " of " + std::to_string(size) + " bytes");
        compare(makeBytes(size, file % 3 == 2), 4, 12);
        if (HasFailure()) return;
    }
}

TEST_F(Differential, FilesAroundTheBlockSizes) {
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
    const std::string marker = "Needle=Found;";
    // Two begin just where a block keeps the last bytes of the one before, one
    // lies across a boundary.
    for (const size_t at : {1025 - marker.size(), 66561 - marker.size(), size_t{132090}})
        bytes.replace(at, marker.size(), marker);
    bytes[3071] = '\r';
    bytes[3072] = '\n';
    bytes[4095] = '\n';
    bytes[4096] = '\n';
    writeBytes(path("fast"), bytes);
    writeBytes(path("plain"), bytes);
    ScopedFile fast(openForTest(path("fast")));
    ScopedFile plain(openForTest(path("plain")));
    for (const char* text : {"needle=FOUND;", "found;QQ", "Needle=Found;x"}) {
        for (const uint32_t start : {0u, 1013u, 66549u, 132091u}) {
            SCOPED_TRACE(std::string(text) + " from " + std::to_string(start));
            for (int op = 0; op < 3; ++op) {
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
        for (int i = 0; i < 4; ++i) EXPECT_EQ(outcome(fast, readLine(fast)), outcome(plain, plain::readLine(plain)));
    }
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
    EXPECT_EQ(mine.code, resultNothingRead);
}

}  // namespace
}  // namespace tarvex
