// Whole files through the dispatcher, side by side in one run with their
// limits: the same bytes read with one open and one read into a fresh block
// of the file's size from the host's memory service (the memory the library's
// own reads go to), and, for the binary reader, the host appending as many
// integers to a list in a plain loop. The ratios printed at the end are the
// point: tvReadFile at least 0.7x the raw read, tvReadBinFile at least half
// the host's own loop, in at most 16 bytes of memory per byte of the file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host_services.h"
#include "method_bench.h"
#include "platform/platform.h"
#include "ratio_report.h"

namespace {

using tarvex::ScriptValue;

constexpr int32_t methodReadFile = 2;
constexpr int32_t methodWriteFile = 3;
constexpr int32_t methodReadBinFile = 6;
constexpr int32_t methodWriteBinFile = 7;

constexpr int64_t textBytes = int64_t{64} << 20;
constexpr int64_t binaryBytes = int64_t{8} << 20;
constexpr int64_t smallBytes = int64_t{1} << 20;
constexpr const char* benchKey = "bench key";

// Random bytes without a zero byte, so that the file reads back whole as a text.
class Setting : public tarvex::bench::MethodBench {
public:
    explicit Setting(int64_t bytes) : MethodBench("tarvex-wholefile-bench", static_cast<uint32_t>(bytes), true) {}
};

void countBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The process's resident memory, for the memory a result holds.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The limit: the file read whole with one open and one read into a block of
// its size, allocated afresh for each pass as the library's block is.
void BM_RawRead(benchmark::State& state) {
    Setting setting(state.range(0));
    const size_t size = setting.content().size();
    tarvex::MemoryService* memory = setting.host().memory();
    for (auto _ : state) {
        const std::unique_ptr<char, std::function<void(char*)>> buffer(
            static_cast<char*>(memory->ops->allocateMemory(memory, static_cast<uint32_t>(size))),
            [memory](char* block) { memory->ops->freeMemory(memory, block); });
        tarvex::platform::FileHandle file = tarvex::platform::noFile;
        tarvex::platform::openFile(setting.file().c_str(), tarvex::platform::Access::read,
                                   tarvex::platform::Disposition::openExisting, tarvex::platform::Sharing::shared,
                                   file);
        uint32_t got = 0;
        tarvex::platform::readFile(file, buffer.get(), static_cast<uint32_t>(size), got);
        tarvex::platform::closeFile(file);
        if (got != size) state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.get());
    }
    countBytes(state);
}

void BM_ReadFile(benchmark::State& state) {
    Setting setting(state.range(0));
    auto& host = setting.host();
    for (auto _ : state) setting.call(methodReadFile, {host.makeString(setting.file())});
    // Checked once, outside the timing.
    const ScriptValue text = setting.callForResult(methodReadFile, {host.makeString(setting.file())});
    if (host.textOf(text) != setting.content()) state.SkipWithError("wrong text");
    host.release(text);
    countBytes(state);
}

// An enciphered file of the same content, deciphered as it is read.
void BM_ReadFileWithKey(benchmark::State& state) {
    Setting setting(state.range(0));
    auto& host = setting.host();
    const std::string enciphered = setting.file() + ".key";
    setting.call(methodWriteFile,
                 {host.makeString(enciphered), host.makeString(setting.content()), host.makeString(benchKey)});
    for (auto _ : state) setting.call(methodReadFile, {host.makeString(enciphered), host.makeString(benchKey)});
    const ScriptValue text =
        setting.callForResult(methodReadFile, {host.makeString(enciphered), host.makeString(benchKey)});
    if (host.textOf(text) != setting.content()) state.SkipWithError("wrong text");
    host.release(text);
    countBytes(state);
}

// One host value per byte; the memory the list holds is counted per byte.
void BM_ReadBinFile(benchmark::State& state) {
    Setting setting(state.range(0));
    auto& host = setting.host();
    double perElement = 0;
    for (auto _ : state) {
        const double before = residentBytes();
        const ScriptValue list = setting.callForResult(methodReadBinFile, {host.makeString(setting.file())});
        perElement = (residentBytes() - before) / static_cast<double>(state.range(0));
        if (host.countOf(list) != state.range(0)) state.SkipWithError("wrong count");
        host.release(list);
    }
    state.counters["resident_bytes_per_element"] = perElement;
    countBytes(state);
}

// The host's own loop: as many integers appended to a list, without a file.
void BM_HostAppendsIntegers(benchmark::State& state) {
    Setting setting(state.range(0));
    auto& host = setting.host();
    for (auto _ : state) {
        const ScriptValue list = host.makeList();
        for (const char c : setting.content()) host.append(list, host.makeInteger(static_cast<uint8_t>(c)));
        benchmark::DoNotOptimize(list);
        host.release(list);
    }
    countBytes(state);
}

void BM_WriteFile(benchmark::State& state) {
    Setting setting(state.range(0));
    const std::string target = setting.file() + ".out";
    for (auto _ : state) {
        setting.call(methodWriteFile,
                     {setting.host().makeString(target), setting.host().makeString(setting.content())});
    }
    countBytes(state);
}

void BM_WriteBinFile(benchmark::State& state) {
    Setting setting(state.range(0));
    const std::string target = setting.file() + ".out";
    const ScriptValue list = setting.contentList();
    for (auto _ : state)
        setting.call(methodWriteBinFile, {setting.host().makeString(target), setting.host().retain(list)});
    setting.host().release(list);
    countBytes(state);
}

}  // namespace

BENCHMARK(BM_RawRead)->Arg(textBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFile)->Arg(textBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileWithKey)->Arg(smallBytes);
BENCHMARK(BM_ReadBinFile)->Arg(binaryBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostAppendsIntegers)->Arg(binaryBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFile)->Arg(smallBytes);
BENCHMARK(BM_WriteBinFile)->Arg(smallBytes);

int main(int argc, char** argv) {
    return tarvex::bench::runWithRatios(
        argc, argv,
        {{"tvReadFile 64 MiB vs one read into a fresh host block", "BM_ReadFile/67108864", "BM_RawRead/67108864", 0.7},
         {"tvReadBinFile 8 MiB vs the host appending integers", "BM_ReadBinFile/8388608",
          "BM_HostAppendsIntegers/8388608", 0.5}});
}
