// Whole files through the dispatcher, side by side with their physical
// limit: the same bytes read or written with plain system calls in one go.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host_services.h"
#include "method_bench.h"
#include "methods/method_list.h"
#include "platform/platform.h"

namespace {

using tarvex::ScriptValue;
using tarvex::tvReadBinFile;
using tarvex::tvReadFile;
using tarvex::tvWriteBinFile;
using tarvex::tvWriteFile;

// Random bytes without a zero byte, so that the file reads back whole as a text.
class Setting : public tarvex::bench::MethodBench {
public:
    explicit Setting(uint32_t bytes) : MethodBench("tarvex-wholefile-bench", bytes, true) {}
};

// The limit: the file read whole with one open and one read.
void BM_RawRead(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    std::vector<char> buffer(setting.content().size());
    for (auto _ : state) {
        tarvex::platform::FileHandle file = tarvex::platform::noFile;
        tarvex::platform::openFile(setting.file().c_str(), tarvex::platform::Access::read,
                                   tarvex::platform::Disposition::openExisting, tarvex::platform::Sharing::shared,
                                   file);
        uint32_t got = 0;
        tarvex::platform::readFile(file, buffer.data(), static_cast<uint32_t>(buffer.size()), got);
        tarvex::platform::closeFile(file);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_ReadFile(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        setting.call(tvReadFile, {setting.host().makeString(setting.file())});
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_ReadFileWithKey(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        setting.call(tvReadFile, {setting.host().makeString(setting.file()), setting.host().makeString("bench key")});
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The reader appends one host value per byte; what it reads in blocks is the
// file, so its cost beyond the list is the raw read's.
void BM_ReadBinFile(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        setting.call(tvReadBinFile, {setting.host().makeString(setting.file())});
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The same list built without any file: the host's own share of the reader.
void BM_ListOfBytesAlone(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        const ScriptValue list = setting.host().makeList();
        for (const char c : setting.content()) {
            const ScriptValue v = setting.host().makeInteger(static_cast<uint8_t>(c));
            setting.host().append(list, v);
            setting.host().release(v);
        }
        setting.host().release(list);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_WriteFile(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    const std::string target = setting.file() + ".out";
    for (auto _ : state) {
        setting.call(tvWriteFile, {setting.host().makeString(target), setting.host().makeString(setting.content())});
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_WriteBinFile(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    const std::string target = setting.file() + ".out";
    const ScriptValue list = setting.contentList();
    for (auto _ : state) setting.call(tvWriteBinFile, {setting.host().makeString(target), setting.host().retain(list)});
    setting.host().release(list);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(BM_RawRead)->Arg(1 << 20);
BENCHMARK(BM_ReadFile)->Arg(1 << 20);
BENCHMARK(BM_ReadFileWithKey)->Arg(1 << 20);
BENCHMARK(BM_WriteFile)->Arg(1 << 20);
BENCHMARK(BM_ReadBinFile)->Arg(1 << 20);
BENCHMARK(BM_ListOfBytesAlone)->Arg(1 << 20);
BENCHMARK(BM_WriteBinFile)->Arg(1 << 20);
