// Byte lists on an open file through the dispatcher, side by side with their
// limits in the same run: the host's own cost of building the list, and a
// reader that makes one system read per byte. The ratios printed at the end
// are the point: tvReadBin close to 1x the list alone, and many times the
// byte-per-read reader.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bytedata/byte_lists.h"
#include "fileaccess/file_pointer.h"
#include "fileaccess/open_file.h"
#include "method_bench.h"
#include "methods/method_list.h"
#include "ratio_report.h"

namespace {

using tarvex::ScriptValue;
using tarvex::tvReadBin;
using tarvex::tvReadLong;
using tarvex::tvWriteBin;

// The method setting with its file open under a script file number.
class Setting : public tarvex::bench::MethodBench {
public:
    explicit Setting(uint32_t bytes) : MethodBench("tarvex-bytedata-bench", bytes, false) {
        fileNum_ = tarvex::openScriptFile(file().c_str(), "w");
    }
    ~Setting() { tarvex::closeScriptFile(fileNum_); }
    int32_t fileNum() const { return fileNum_; }
    void rewind() { tarvex::seekFrom(tarvex::scriptFile(fileNum_), 0, "s"); }

private:
    int32_t fileNum_ = 0;
};

void BM_ReadBin(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        setting.rewind();
        setting.call(tvReadBin, {setting.host().makeInteger(setting.fileNum()), setting.host().makeInteger(-1)});
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The host's share: the same list built without any file.
void BM_ListOfBytesAlone(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        setting.host().release(setting.contentList());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// One system read per byte, as a reader without blocks would do it.
void BM_ReadBytePerRead(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    const tarvex::FileHandle file = tarvex::scriptFile(setting.fileNum());
    for (auto _ : state) {
        setting.rewind();
        ScriptValue list = setting.host().makeList();
        uint8_t byte = 0;
        uint32_t got = 0;
        while (tarvex::readBytes(file, &byte, 1, got) && got == 1) tarvex::appendByteToList(list, byte);
        setting.host().release(list);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_WriteBin(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    const ScriptValue list = setting.contentList();
    for (auto _ : state) {
        setting.rewind();
        setting.call(tvWriteBin, {setting.host().makeInteger(setting.fileNum()), setting.host().retain(list)});
    }
    setting.host().release(list);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Typed numbers cost one system read each: a script reading a file of longs.
void BM_ReadLong(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    const int64_t longs = state.range(0) / 4;
    for (auto _ : state) {
        setting.rewind();
        for (int64_t i = 0; i < longs; ++i) setting.call(tvReadLong, {setting.host().makeInteger(setting.fileNum())});
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * longs * 4);
}

}  // namespace

BENCHMARK(BM_ReadBin)->Arg(1 << 20);
BENCHMARK(BM_ListOfBytesAlone)->Arg(1 << 20);
BENCHMARK(BM_ReadBytePerRead)->Arg(1 << 20);
BENCHMARK(BM_WriteBin)->Arg(1 << 20);
BENCHMARK(BM_ReadLong)->Arg(1 << 16);

// The ratios of throughput from this run, after the report.
int main(int argc, char** argv) {
    return tarvex::bench::runWithRatios(
        argc, argv,
        {{"tvReadBin vs the host building the list alone", "BM_ReadBin/1048576", "BM_ListOfBytesAlone/1048576"},
         {"tvReadBin vs one system read a byte", "BM_ReadBin/1048576", "BM_ReadBytePerRead/1048576"}});
}
