// Sweeps over every failure a call can meet: for each method family, every
// host allocation of the call fails in turn, then every list append it asks
// of the host, then every OS operation of it, until a run meets no failure. Each run must end as the failure-free run
// did (same result, code, files and pointer) or have failed cleanly: the
// files as before (a new one absent or empty, no other file left, of any
// size, beside it), an open
// file's pointer where it stood (or, when an append is refused, after the
// bytes listed before it), a non-zero code where the method stores one
// (else a result other than the failure-free one), and no memory kept. The
// same holds on a disk that fills after a few bytes. One failure may leave
// the failure-free run's files: a flush that fails once the new content
// stands (the folder's, after a replace), which the call then reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fileaccess/file_pointer.h"
#include "fileaccess/open_file.h"
#include "fileaccess/read_ahead.h"
#include "host/xtra_state.h"
#include "methods/method_list.h"
#include "platform/platform.h"
#include "refusing_lists.h"
#include "test_host.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::optional<std::string>>;

// What a run left: the result as the host prints it, lastResult, every file
// of the folder and the open file's pointer.
struct Outcome {
    std::string result;
    int32_t code = 0;
    Files files;
    int64_t pointer = -1;
    bool operator==(const Outcome&) const = default;
};

class FaultSweep : public testing::HostFixture {
protected:
    bool readAheadHeld_ = false;
    bool unnamedFiles_ = true;                        // false: the system makes no unnamed files
    uint32_t failed_ = 0;                             // the kinds of OS operation the last run failed
    std::optional<testing::RefusingLists> refusing_;  // armed for one call

    // A plan for the run, on a system with or without unnamed files.
    platform::FaultPlan plan() const {
        platform::FaultPlan plan;
        plan.unnamedFiles = unnamedFiles_;
        return plan;
    }

    struct Case {
        const char* name;
        Files files;       // the folder before the call; nullopt: absent
        const char* open;  // the file tvGetFile holds for the call, or null
        uint32_t pointer;  // where its pointer stands
        int32_t method;
        std::function<std::vector<ScriptValue>(int32_t fileNum)> arguments;
        bool storesCode;
    };

    // Every regular file of the test's folder with its bytes.
    Files snapshot() const {
        Files files;
        for (const auto& entry : fs::recursive_directory_iterator(folder()))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), folder()).generic_string()] = readFileBytes(entry.path().string());
        return files;
    }

    // Lays out the files, opens the held one, arms the failure and makes the
    // call. `triggered` says whether the armed failure was met.
    Outcome run(const Case& c, const std::function<void()>& arm, const std::function<bool()>& met, bool& triggered) {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder())) fs::remove_all(entry.path(), ignored);
        for (const auto& [name, bytes] : c.files)
            if (bytes) {
                fs::create_directories(fs::path(path(name)).parent_path());
                writeFileBytes(path(name), *bytes);
            }
        // Counted before the open: closing the file gives its buffer back.
        const uint32_t blocks = host().liveBlockCount();
        int32_t fileNum = 0;
        if (c.open) {
            fileNum = openScriptFile(path(c.open).c_str(), "w");
            EXPECT_NE(fileNum, 0);
            seekToPosition(scriptFile(fileNum), c.pointer);
            if (readAheadHeld_ && c.pointer >= 2) {
                // Two bytes read just before the pointer leave the file's
                // read-ahead buffer holding bytes behind it (the first read
                // after a drop takes only what it needs), so the call meets
                // a buffer to settle.
                seekToPosition(scriptFile(fileNum), c.pointer - 2);
                call(tvReadByte, {integer(fileNum)});
                call(tvReadByte, {integer(fileNum)});
                EXPECT_TRUE(heldReadAhead(scriptFile(fileNum)) != nullptr);
            }
        }
        const std::vector<ScriptValue> arguments = c.arguments(fileNum);
        xtraState.listFailureCount = 0;
        storeResult(resultOk);
        if (!unnamedFiles_) platform::setFaults(plan());
        arm();
        const Call call = this->call(c.method, arguments);
        triggered = met();
        failed_ = platform::failedOperations();
        refusing_.reset();
        host().failAllocation(0);
        platform::clearFaults();
        EXPECT_EQ(call.status, statusOk);
        Outcome outcome;
        outcome.result = show(call.result);
        outcome.code = lastResult();
        if (fileNum) {
            outcome.pointer = currentPosition(scriptFile(fileNum));
            closeScriptFile(fileNum);
        }
        outcome.files = snapshot();
        EXPECT_EQ(host().liveBlockCount(), blocks) << "memory kept after the call";
        return outcome;
    }

    // The files as before, but for the new files the call was to make (those
    // listed as absent), which may now be there empty. Any other file, a
    // leftover beside the target of any size, is not as before.
    static bool asBefore(const Files& before, const Files& now) {
        for (const auto& [name, bytes] : now) {
            const auto was = before.find(name);
            if (was == before.end()) return false;
            if (was->second ? *was->second != *bytes : !bytes->empty()) return false;
        }
        for (const auto& [name, bytes] : before)
            if (bytes && !now.count(name)) return false;
        return true;
    }

    // Fails every allocation and then every OS operation of the call in turn.
    void sweep(const Case& c) {
        SCOPED_TRACE(c.name);
        bool triggered = false;
        const Outcome reference = run(
            c, [] {}, [] { return false; }, triggered);
        const auto check = [&](const Outcome& o, const std::string& what, bool pointerMayMoveOn = false) {
            if (o == reference) return;
            const bool pointerKept =
                !c.open || o.pointer == c.pointer || (pointerMayMoveOn && o.pointer > int64_t{c.pointer});
            const bool reported = c.storesCode ? o.code != resultOk : o.result != reference.result;
            const bool flushFailed = failed_ & static_cast<uint32_t>(platform::Operation::flush);
            const bool filesKept = asBefore(c.files, o.files) || (flushFailed && o.files == reference.files);
            EXPECT_TRUE(filesKept && pointerKept && reported)
                << what << ": result " << o.result.substr(0, 40) << " (" << reference.result.substr(0, 40)
                << " without it), code " << o.code << ", pointer " << o.pointer << " (" << c.pointer << " before)";
        };
        uint32_t n = 1;
        for (;; ++n) {
            uint32_t counted = 0;
            const Outcome o = run(
                c, [&] { counted = host().allocationCount(), host().failAllocation(n); },
                [&] { return host().allocationCount() - counted >= n; }, triggered);
            if (!triggered) break;
            check(o, "allocation " + std::to_string(n));
        }
        for (n = 1;; ++n) {
            const Outcome o = run(
                c, [&] { refusing_.emplace(n); }, [] { return testing::RefusingLists::refused(); }, triggered);
            if (!triggered) break;
            check(o, "list append " + std::to_string(n), true);
        }
        for (n = 1;; ++n) {
            const Outcome o = run(
                c,
                [&] {
                    platform::FaultPlan failing = plan();
                    failing.failAt = n;
                    failing.error = platform::FaultError::diskFull;
                    platform::setFaults(failing);
                },
                [&] { return platform::countedOperations() >= n; }, triggered);
            if (!triggered) break;
            check(o, "OS operation " + std::to_string(n));
        }
        // A read the held buffer serves needs no OS operation at all.
        EXPECT_TRUE(n > 1 || readAheadHeld_) << "the call reached the OS";
        // A disk that fills after so many bytes of growth.
        for (const uint64_t room : {0, 1, 3, 8, 20, 64, 300, 2000}) {
            const Outcome o = run(
                c,
                [&] {
                    platform::FaultPlan full = plan();
                    full.spaceBytes = room;
                    platform::setFaults(full);
                },
                [] { return true; }, triggered);
            check(o, "a disk full after " + std::to_string(room) + " bytes");
        }
    }

    ScriptValue bytes() { return byteList({1, 2, 3, 250}); }
    ScriptValue nested() { return list({integer(1), text("two"), list({symbol("three"), number(4.5)})}); }
};

const std::string oldText = "old content\nsecond line\n";

// Whole files: text with and without a key, binary, list files.
TEST_F(FaultSweep, WholeFiles) {
    const Files existing = {{"f.txt", oldText}};
    const Files missing = {{"sub/new.txt", std::nullopt}};
    const std::string f = path("f.txt"), fresh = path("sub/new.txt");
    const Case cases[] = {
        {"write", existing, nullptr, 0, tvWriteFile,
         [&](int32_t) {
             return std::vector{text(f), text("new")};
         },
         true},
        {"write a new file", missing, nullptr, 0, tvWriteFile,
         [&](int32_t) {
             return std::vector{text(fresh), text("new")};
         },
         true},
        {"write with a key", existing, nullptr, 0, tvWriteFile,
         [&](int32_t) {
             return std::vector{text(f), text("new text"), text("key")};
         },
         true},
        {"append", existing, nullptr, 0, tvAppendFile,
         [&](int32_t) {
             return std::vector{text(f), text("more")};
         },
         true},
        {"insert", existing, nullptr, 0, tvInsertFile,
         [&](int32_t) {
             return std::vector{text(f), text("head")};
         },
         true},
        {"read with a key", existing, nullptr, 0, tvReadFile,
         [&](int32_t) {
             return std::vector{text(f), text("key")};
         },
         true},
        {"write binary", existing, nullptr, 0, tvWriteBinFile,
         [&](int32_t) {
             return std::vector{text(f), bytes()};
         },
         true},
        {"append binary", existing, nullptr, 0, tvAppendBinFile,
         [&](int32_t) {
             return std::vector{text(f), bytes()};
         },
         true},
        {"insert binary", existing, nullptr, 0, tvInsertBinFile,
         [&](int32_t) {
             return std::vector{text(f), bytes()};
         },
         true},
        {"read binary", existing, nullptr, 0, tvReadBinFile, [&](int32_t) { return std::vector{text(f)}; }, true},
        {"write a list", existing, nullptr, 0, tvWriteList,
         [&](int32_t) {
             return std::vector{text(f), nested()};
         },
         false},
        {"write a list with a key", existing, nullptr, 0, tvWriteList,
         [&](int32_t) {
             return std::vector{text(f), nested(), text("key")};
         },
         false},
    };
    for (const Case& c : cases) sweep(c);
    // Where the system makes no unnamed files, a replace names its new file
    // from the start.
    unnamedFiles_ = false;
    for (const Case& c : cases) {
        SCOPED_TRACE("no unnamed files");
        sweep(c);
    }
    unnamedFiles_ = true;
}

TEST_F(FaultSweep, ListFilesRead) {
    const std::string f = path("l.lst");
    call(tvWriteList, {text(f), nested(), text("key")});
    const Files files = {{"l.lst", readFileBytes(f)}};
    sweep({"read a list", files, nullptr, 0, tvReadList,
           [&](int32_t) {
               return std::vector{text(f), text("key")};
           },
           true});
    const ScriptValue properties = host().makePropertyList();
    host().addProp(properties, symbol("a"), nested());
    host().addProp(properties, text("b"), text("bee"));
    call(tvWriteList, {text(f), keep(properties)});
    const Files propertyFiles = {{"l.lst", readFileBytes(f)}};
    sweep({"read a property list", propertyFiles, nullptr, 0, tvReadList, [&](int32_t) { return std::vector{text(f)}; },
           true});
}

// Open files: text, lines, chunks and searches, byte lists, typed numbers and
// the inserts of each, in the middle of a file and at its end.
TEST_F(FaultSweep, OpenFiles) {
    const Files existing = {{"o.txt", oldText}};
    const auto at = [&](uint32_t pointer, int32_t method, std::function<std::vector<ScriptValue>(int32_t)> args,
                        bool storesCode, const char* name) {
        return Case{name, existing, "o.txt", pointer, method, std::move(args), storesCode};
    };
    const uint32_t end = static_cast<uint32_t>(oldText.size());
    const Case cases[] = {
        at(
            4, tvWriteText,
            [&](int32_t n) {
                return std::vector{integer(n), text("NEW")};
            },
            false, "text"),
        at(
            end - 2, tvWriteText,
            [&](int32_t n) {
                return std::vector{integer(n), text("past the end")};
            },
            false, "text past the end"),
        at(
            4, tvInsertText,
            [&](int32_t n) {
                return std::vector{integer(n), text("NEW")};
            },
            false, "insert text"),
        at(
            4, tvWriteLine,
            [&](int32_t n) {
                return std::vector{integer(n), text("line")};
            },
            false, "line"),
        at(
            4, tvInsertLine,
            [&](int32_t n) {
                return std::vector{integer(n), text("line")};
            },
            false, "insert line"),
        at(
            4, tvWriteBin,
            [&](int32_t n) {
                return std::vector{integer(n), bytes()};
            },
            false, "bytes"),
        at(
            4, tvInsertBin,
            [&](int32_t n) {
                return std::vector{integer(n), bytes()};
            },
            false, "insert bytes"),
        at(
            end, tvInsertBin,
            [&](int32_t n) {
                return std::vector{integer(n), bytes()};
            },
            false, "insert bytes at the end"),
        at(
            4, tvWriteShort,
            [&](int32_t n) {
                return std::vector{integer(n), integer(258)};
            },
            true, "short"),
        at(
            end - 1, tvWriteULong,
            [&](int32_t n) {
                return std::vector{integer(n), number(4e9)};
            },
            true, "unsigned long past the end"),
        at(
            4, tvInsertShort,
            [&](int32_t n) {
                return std::vector{integer(n), integer(258)};
            },
            true, "insert short"),
        at(
            0, tvInsertLong,
            [&](int32_t n) {
                return std::vector{integer(n), integer(-1)};
            },
            true, "insert long at the start"),
        at(
            4, tvReadShort, [&](int32_t n) { return std::vector{integer(n)}; }, true, "read short"),
        at(
            4, tvReadText,
            [&](int32_t n) {
                return std::vector{integer(n), integer(5)};
            },
            false, "read text"),
        at(
            4, tvReadLine, [&](int32_t n) { return std::vector{integer(n)}; }, true, "read line"),
        at(
            14, tvReadLine, [&](int32_t n) { return std::vector{integer(n)}; }, true, "read the last line"),
        at(
            0, tvReadChunk,
            [&](int32_t n) {
                return std::vector{integer(n), text("LINE")};
            },
            true, "chunk"),
        at(
            0, tvSeekTo,
            [&](int32_t n) {
                return std::vector{integer(n), text("second")};
            },
            false, "search"),
        at(
            4, tvReadBin,
            [&](int32_t n) {
                return std::vector{integer(n), integer(-1)};
            },
            true, "read bytes"),
        // Closing flushes the file; a flush that fails shows nowhere.
        at(
            4, tvCloseFile, [&](int32_t n) { return std::vector{integer(n)}; }, false, "close"),
    };
    for (const Case& c : cases) sweep(c);
    // The same calls on a file whose read-ahead buffer is held: every
    // operation first puts the system's pointer back, and a failure there
    // must leave the file and the pointer as they were.
    readAheadHeld_ = true;
    for (const Case& c : cases) {
        SCOPED_TRACE("read-ahead held");
        if (c.pointer >= 2) sweep(c);
    }
    readAheadHeld_ = false;
    // A line longer than the first read, and a search that runs over blocks.
    const Files longLine = {{"long.txt", std::string(3000, 'x') + "\nend" + std::string(70000, 'y') + "!"}};
    sweep({"read a long line", longLine, "long.txt", 0, tvReadLine, [&](int32_t n) { return std::vector{integer(n)}; },
           true});
    sweep({"a chunk blocks away", longLine, "long.txt", 0, tvReadChunk,
           [&](int32_t n) {
               return std::vector{integer(n), text("!")};
           },
           true});
}

}  // namespace
}  // namespace tarvex
