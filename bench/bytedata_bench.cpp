// Byte lists on an open file through the dispatcher, side by side with their
// limits in the same run: the host building the same list with the calls the
// library makes for it (a value made once for each byte value, one append
// for each byte) without a file, and the same after stdio's fread of the
// file, as a program of the host's own would read it. The ratios printed at
// the end are the point: tvReadBin close to 1x both. Every arm checks what
// it made: the list of the file's bytes, the file's bytes after a write, the
// sum of the numbers read.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fileaccess/file_pointer.h"
#include "fileaccess/open_file.h"
#include "host/xtra_state.h"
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
    explicit Setting(uint32_t bytes) : MethodBench("bytedata.bin", bytes, false) {
        fileNum_ = tarvex::openScriptFile(file().c_str(), "w");
    }
    ~Setting() { tarvex::closeScriptFile(fileNum_); }
    int32_t fileNum() const { return fileNum_; }
    void rewind() { tarvex::seekFrom(tarvex::scriptFile(fileNum_), 0, "s"); }

private:
    int32_t fileNum_ = 0;
};

// Each pass makes a list; the last one, kept past the loop, must hold the
// file's bytes.
template <typename MakeList>
void listEachPass(benchmark::State& state, Setting& setting, MakeList makeList) {
    ScriptValue last = setting.host().makeVoid();
    for (auto _ : state) {
        setting.host().release(last);
        last = makeList();
    }
    if (!setting.holds(last, setting.content())) state.SkipWithError("not the file's bytes");
    setting.host().release(last);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_ReadBin(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    listEachPass(state, setting, [&] {
        setting.rewind();
        return setting.callForResult(tvReadBin,
                                     {setting.host().makeInteger(setting.fileNum()), setting.host().makeInteger(-1)});
    });
}

// The host's share: the same list built with the library's calls, without
// any file.
void BM_ListOfBytesAlone(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    listEachPass(state, setting, [&] { return setting.contentList(); });
}

// The file read by stdio's fread, 64 KiB at a time, into one buffer, and
// the list built from it with the same calls.
void BM_FreadThenList(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    std::string bytes;
    listEachPass(state, setting, [&] {
        bytes.clear();
        std::FILE* file = std::fopen(setting.file().c_str(), "rb");
        char chunk[64 * 1024];
        size_t got = 0;
        while (file && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
        if (file) std::fclose(file);
        return setting.listWithLibraryCalls(bytes);
    });
}

// Writes the file's own bytes over it: each write must give 1 and leave
// them in the file.
void BM_WriteBin(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    const ScriptValue list = setting.contentList();
    bool written = true;
    for (auto _ : state) {
        setting.rewind();
        const ScriptValue result = setting.callForResult(
            tvWriteBin, {setting.host().makeInteger(setting.fileNum()), setting.host().retain(list)});
        written = setting.host().integerOf(result) == 1 && written;
        setting.host().release(result);
    }
    setting.host().release(list);
    setting.rewind();
    std::string bytes(setting.content().size() + 1, '\0');
    uint32_t got = 0;
    tarvex::readBytes(tarvex::scriptFile(setting.fileNum()), bytes.data(), static_cast<uint32_t>(bytes.size()), got);
    bytes.resize(got);
    if (!written || bytes != setting.content()) state.SkipWithError("the file does not hold the bytes written");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Typed numbers cost one system read each: a script reading a file of longs.
// Each pass must read every long, low byte first, with code 0.
void BM_ReadLong(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    const int64_t longs = state.range(0) / 4;
    uint32_t expected = 0;
    for (int64_t i = 0; i < longs; ++i)
        for (int b = 0; b < 4; ++b)
            expected += static_cast<uint32_t>(static_cast<uint8_t>(setting.content()[static_cast<size_t>(4 * i + b)]))
                        << (8 * b);
    bool right = true;
    for (auto _ : state) {
        setting.rewind();
        uint32_t sum = 0;
        for (int64_t i = 0; i < longs; ++i) {
            const ScriptValue value =
                setting.callForResult(tvReadLong, {setting.host().makeInteger(setting.fileNum())});
            sum += static_cast<uint32_t>(setting.host().integerOf(value));
            setting.host().release(value);
        }
        right = right && sum == expected && tarvex::xtraState.lastResult == 0;
    }
    if (!right) state.SkipWithError("not the file's numbers");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * longs * 4);
}

// The file's size: a tiny one in a run once.
int64_t bytes(int64_t full) { return static_cast<int64_t>(tarvex::bench::sized(static_cast<uint64_t>(full), 4096)); }

}  // namespace

BENCHMARK(BM_ReadBin)->Arg(bytes(1 << 20));
BENCHMARK(BM_ListOfBytesAlone)->Arg(bytes(1 << 20));
BENCHMARK(BM_FreadThenList)->Arg(bytes(1 << 20));
BENCHMARK(BM_WriteBin)->Arg(bytes(1 << 20));
BENCHMARK(BM_ReadLong)->Arg(bytes(1 << 16));

// The ratios of throughput from this run, after the report.
int main(int argc, char** argv) {
    const int status = tarvex::bench::runWithRatios(
        argc, argv,
        {{"tvReadBin vs the host building the list alone", "BM_ReadBin/1048576", "BM_ListOfBytesAlone/1048576"},
         {"tvReadBin vs stdio fread, then the host's list", "BM_ReadBin/1048576", "BM_FreadThenList/1048576"}});
    return tarvex::bench::finish() | status;
}
