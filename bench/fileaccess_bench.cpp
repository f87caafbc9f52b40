// Reading 16 MiB line by line and searching 16 MiB for a text at its end,
// side by side in one run with the plain model (one system read per byte of a
// line, one read and one move per search position) and, for the search, with
// memmem over the same bytes in memory. The ratios printed at the end are the
// point: lines at least 20 times the plain model, the search at least 300
// times the plain model and at least half as fast as memmem.
//
// Built with Google Benchmark natively. Where that library is missing (the
// win32 build, run under wine by scripts/bench) the same workloads are timed
// by a small loop of its own and the same ratios are printed.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "../tests/fileaccess/plain_model.h"
#include "fileaccess/file_pointer.h"
#include "fileaccess/open_file.h"
#include "fileaccess/text_lines.h"
#include "host/host_adapter.h"
#include "host/xtra_state.h"
#include "host_services.h"
#include "ratio_report.h"

#if __has_include(<benchmark/benchmark.h>) && !defined(TARVEX_BENCH_OWN_LOOP)
#include <benchmark/benchmark.h>
#define TARVEX_GOOGLE_BENCHMARK 1
#endif

namespace {

using namespace tarvex;

constexpr size_t fileBytes = size_t{16} << 20;
constexpr const char* marker = "<<End-Of-Data>>";

// The host and the two files, made once for the whole run.
struct Setting {
    standalone::StandaloneHost host;
    std::string linesPath, searchPath;
    std::string searchBytes;  // the searched file's bytes, for memmem
    size_t lineCount = 0;

    Setting() {
        xtraState.services = host.directServices();
        const auto folder = std::filesystem::temp_directory_path();
        linesPath = (folder / "tarvex-fileaccess-bench-lines.txt").string();
        searchPath = (folder / "tarvex-fileaccess-bench-search.txt").string();
        std::mt19937 random(16);
        // Lines of 1 to 120 letters and spaces, ended mostly by CR LF, now
        // and then by LF, CR or LF CR.
        static const char* const ends[] = {"\r\n", "\r\n", "\r\n", "\n", "\r", "\n\r"};
        std::string lines;
        lines.reserve(fileBytes + 200);
        while (lines.size() < fileBytes) {
            const uint32_t length = 1 + static_cast<uint32_t>(random() % 120);
            for (uint32_t i = 0; i < length; ++i) lines += "abcdefghij klmnopqrstuvwxyz"[random() % 27];
            lines += ends[random() % 6];
            ++lineCount;
        }
        write(linesPath, lines);
        searchBytes.reserve(fileBytes);
        while (searchBytes.size() < fileBytes - std::strlen(marker))
            searchBytes += "abcdefghijklmnopqrstuvwxyz ,.\n"[random() % 30];
        searchBytes += marker;
        write(searchPath, searchBytes);
    }
    ~Setting() {
        std::filesystem::remove(linesPath);
        std::filesystem::remove(searchPath);
    }
    static void write(const std::string& path, const std::string& bytes) {
        FileHandle file = noFile;
        openFile(path.c_str(), openWrite | openReplace, file);
        writeBlock(file, bytes.data(), static_cast<uint32_t>(bytes.size()), writePlain);
        closeFile(file);
    }
};

Setting& setting() {
    static Setting s;
    return s;
}

FileHandle openForReading(const std::string& path) {
    FileHandle file = noFile;
    openFile(path.c_str(), openRead, file);
    return file;
}

// One pass over the lines file; false when the count of lines is wrong.
template <char* (*readOne)(FileHandle)>
bool readAllLines() {
    const FileHandle file = openForReading(setting().linesPath);
    size_t lines = 0;
    while (char* line = readOne(file)) {
        host::freeMemory(line);
        ++lines;
    }
    closeFile(file);
    return lines == setting().lineCount;
}

// One search from the start; false unless the text was found at the end.
template <bool (*seek)(FileHandle, const char*, bool)>
bool searchToTheEnd() {
    const FileHandle file = openForReading(setting().searchPath);
    const bool found = seek(file, marker, false);
    const uint32_t at = currentPosition(file);
    closeFile(file);
    return found && at == fileBytes - std::strlen(marker);
}

bool memmemToTheEnd() {
    const std::string& bytes = setting().searchBytes;
    const size_t length = std::strlen(marker);
#if defined(__GLIBC__)
    const void* at = memmem(bytes.data(), bytes.size(), marker, length);
    const size_t offset = at ? static_cast<size_t>(static_cast<const char*>(at) - bytes.data()) : bytes.size();
#else
    const size_t offset = std::string_view(bytes).find(std::string_view(marker, length));
#endif
    return offset == fileBytes - length;
}

struct Workload {
    const char* name;
    bool (*run)();
    bool slow;  // the plain model: one pass is enough
};

// The fast runs first, side by side, then the slow plain model.
const Workload workloads[] = {
    {"ReadLines", readAllLines<readLine>, false},
    {"SearchToTheEnd", searchToTheEnd<seekText>, false},
    {"MemmemToTheEnd", memmemToTheEnd, false},
    {"ReadLinesPlain", readAllLines<plain::readLine>, true},
    {"SearchToTheEndPlain", searchToTheEnd<plain::seekText>, true},
};

const bench::Ratio ratios[] = {
    {"lines: block reads vs the plain model", "ReadLines", "ReadLinesPlain", 20.0},
    {"search: block reads vs the plain model", "SearchToTheEnd", "SearchToTheEndPlain", 300.0},
    {"search: block reads vs memmem (win32: string_view::find)", "SearchToTheEnd", "MemmemToTheEnd", 0.5},
};

}  // namespace

#if defined(TARVEX_GOOGLE_BENCHMARK)

namespace {

void runWorkload(benchmark::State& state, const Workload* w) {
    setting();
    for (auto _ : state)
        if (!w->run()) state.SkipWithError("wrong result");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fileBytes));
}

}  // namespace

int main(int argc, char** argv) {
    for (const Workload& w : workloads) {
        auto* b = benchmark::RegisterBenchmark(w.name, runWorkload, &w)->Unit(benchmark::kMillisecond)->UseRealTime();
        if (w.slow) b->Iterations(1);
    }
    return bench::runWithRatios(argc, argv, ratios);
}

#else

// The small loop: each workload runs for about a second (the plain model
// once), and the mean time of a pass is printed in milliseconds.
int main() {
    setting();
    std::map<std::string, double> seconds;
    for (const Workload& w : workloads) {
        using clock = std::chrono::steady_clock;
        const auto begin = clock::now();
        int passes = 0;
        bool ok = true;
        do {
            ok = w.run() && ok;
            ++passes;
        } while (!w.slow && clock::now() - begin < std::chrono::seconds(1));
        const double mean = std::chrono::duration<double>(clock::now() - begin).count() / passes;
        seconds[w.name] = mean;
        std::printf("%-24s %12.3f ms  %4d passes%s\n", w.name, mean * 1e3, passes, ok ? "" : "  WRONG RESULT");
    }
    bench::printRatios(ratios, [&](const char* name, bench::Speed& speed) {
        const auto found = seconds.find(name);
        if (found == seconds.end() || found->second <= 0) return false;
        speed.passesPerSecond = 1 / found->second;
        return true;
    });
    return 0;
}

#endif
