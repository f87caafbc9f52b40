// An insert at the start of a 32 MiB file, side by side in one run with
// copying the same bytes once through a block of the same size: each block
// of a second file of the same bytes read and written back over its own
// place, so both arms touch one file's worth of cached pages. The insert reserves the final size, moves the tail back
// block by block from the end and writes the new bytes; the goal is at least 1/1.5 of the copy's speed, that is at
// most 1.5 times its time.
//
// Built with Google Benchmark natively. Where that library is missing (the
// win32 build, run under wine by scripts/bench) the same workloads are timed
// by a small loop of its own and the same ratio is printed.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "fileaccess/file_pointer.h"
#include "fileaccess/open_file.h"
#include "host/host_adapter.h"
#include "host/xtra_state.h"
#include "ratio_report.h"
#include "services/host_services.h"
#include "test_files.h"

namespace {

using namespace tarvex;

const uint32_t fileBytes = static_cast<uint32_t>(bench::sized(uint32_t{32} << 20, uint32_t{64} << 10));
constexpr uint32_t insertedBytes = 16;
constexpr char inserted[] = "0123456789abcdef";

// The host and the two files of the same bytes, held open for the whole run,
// in a folder of their own.
struct Setting {
    standalone::StandaloneHost host;
    testing::ScratchFolder folder{"tarvex-insert-bench-"};
    std::string bytes;
    FileHandle insertFile = noFile, copyFile = noFile;
    uint64_t inserts = 0;  // made so far, over every run of the benchmark

    Setting() {
        xtraState.services = host.directServices();
        bytes.assign(fileBytes, '\0');
        for (uint32_t i = 0; i < fileBytes; ++i) bytes[i] = static_cast<char>('a' + i % 26);
        insertFile = make(folder.file("insert.bin"), bytes);
        copyFile = make(folder.file("copy.bin"), bytes);
    }
    ~Setting() {
        for (const FileHandle f : {insertFile, copyFile}) closeFile(f);
    }
    static FileHandle make(const std::string& path, const std::string& bytes) {
        FileHandle file = noFile;
        openFile(path.c_str(), openRead | openWrite | openReplace, file);
        writeBlock(file, bytes.data(), static_cast<uint32_t>(bytes.size()), writePlain);
        return file;
    }
};

Setting& setting() {
    static Setting s;
    return s;
}

// Inserts at the start, then cuts the file back to its size, so every pass
// meets the same file; the cut is a single call and costs nothing to speak of.
bool insertAtTheStart() {
    Setting& s = setting();
    seekToPosition(s.insertFile, 0);
    const bool ok = insertAt(s.insertFile, inserted, insertedBytes) == InsertOutcome::done;
    ++s.inserts;
    seekToPosition(s.insertFile, fileBytes);
    endFile(s.insertFile);
    return ok && currentPosition(s.insertFile) == fileBytes;
}

// The physical limit: every byte of the tail read once and written once,
// through a block of the size and kind the insert uses.
bool copyTheTailOnce() {
    Setting& s = setting();
    bool ok = true;
    // A block of host memory taken for the pass, as the insert takes its own.
    host::HostBlock block(insertBlockBytes);
    char* const buffer = block.get();
    if (!buffer) return false;
    for (uint32_t done = 0; ok && done < fileBytes; done += insertBlockBytes) {
        const uint32_t length = std::min(insertBlockBytes, fileBytes - done);
        uint32_t got = 0;
        ok = seekToPosition(s.copyFile, done) && readBytes(s.copyFile, buffer, length, got) && got == length &&
             seekToPosition(s.copyFile, done) && writeBlock(s.copyFile, buffer, got, writePlain);
    }
    return ok;
}

// A held file's bytes, read through its handle.
std::string contentOf(FileHandle file) {
    std::string content(fileBytes + 1, '\0');
    uint32_t got = 0;
    if (!seekToPosition(file, 0) || !readBytes(file, content.data(), fileBytes + 1, got)) return std::string();
    content.resize(got);
    return content;
}

// After every insert so far, each cut back to the size: the inserted bytes
// that many times, then the old bytes, their end cut off.
bool insertedEachPass(uint64_t) {
    std::string expected;
    for (uint64_t i = 0; i < setting().inserts && expected.size() < fileBytes; ++i) expected += inserted;
    expected += setting().bytes;
    expected.resize(fileBytes);
    return contentOf(setting().insertFile) == expected;
}

// The copy leaves the file as it was.
bool copiedInPlace(uint64_t) { return contentOf(setting().copyFile) == setting().bytes; }

const bench::Workload workloads[] = {
    {"InsertAtTheStart", insertAtTheStart, fileBytes, insertedEachPass},
    {"CopyTheTailOnce", copyTheTailOnce, fileBytes, copiedInPlace},
};

const bench::Ratio ratios[] = {
    {"insert: tail moved in blocks vs copying it once", "InsertAtTheStart", "CopyTheTailOnce", 1 / 1.5},
};

}  // namespace

#if defined(TARVEX_GOOGLE_BENCHMARK)

int main(int argc, char** argv) {
    bench::registerWorkloads(workloads, [] { setting(); });
    const int status = bench::runWithRatios(argc, argv, ratios);
    return bench::finish() | status;
}

#else

// The small loop: the workloads take turns for about two seconds each (one
// pass each in a run once), and the mean time of a pass is printed in
// milliseconds.
int main() {
    setting();
    std::map<std::string, double> seconds;
    std::map<std::string, int> passes;
    std::map<std::string, bool> right;
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::seconds(4);
    do
        for (const bench::Workload& w : workloads) {
            const auto begin = clock::now();
            right.try_emplace(w.name, true);
            right[w.name] = w.run() && right[w.name];
            seconds[w.name] += std::chrono::duration<double>(clock::now() - begin).count();
            ++passes[w.name];
        }
    while (!bench::runOnce() && clock::now() < end);
    std::map<std::string, bench::Speed> speeds;
    for (const bench::Workload& w : workloads) {
        std::printf("%-24s %12.3f ms  %4d passes\n", w.name, seconds[w.name] / passes[w.name] * 1e3, passes[w.name]);
        if (!right[w.name] || !w.check(static_cast<uint64_t>(passes[w.name]))) {
            bench::noteWrong(w.name);
            continue;
        }
        if (seconds[w.name] > 0) {
            const double passesPerSecond = passes[w.name] / seconds[w.name];
            speeds[w.name] = bench::Speed{passesPerSecond * static_cast<double>(w.bytes), passesPerSecond};
        }
    }
    bench::printRatios(ratios, speeds);
    return bench::finish();
}

#endif
