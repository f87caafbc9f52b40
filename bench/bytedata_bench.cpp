// Byte lists on an open file through the dispatcher, side by side with their
// limits in the same run: the host's own cost of building the list, and a
// reader that makes one system read per byte. The ratios printed at the end
// are the point: tvReadBin close to 1x the list alone, and many times the
// byte-per-read reader.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bytedata/byte_lists.h"
#include "fileaccess/file_pointer.h"
#include "fileaccess/open_file.h"
#include "host/dispatch.h"
#include "host/xtra_state.h"
#include "host_services.h"
#include "ratio_report.h"

namespace {

namespace fs = std::filesystem;
using tarvex::ScriptValue;

constexpr int32_t methodReadBin = 28;
constexpr int32_t methodWriteBin = 29;
constexpr int32_t methodReadLong = 44;

// A stand-alone host in xtraState and an open file of random bytes.
class Setting {
public:
    explicit Setting(uint32_t bytes) : folder_(fs::temp_directory_path() / "tarvex-bytedata-bench") {
        tarvex::xtraState.services = host_.directServices();
        fs::create_directories(folder_);
        const std::string path = (folder_ / "data.bin").string();
        std::mt19937 random(28);
        content_.resize(bytes);
        for (char& c : content_) c = static_cast<char>(random() & 0xFF);
        std::ofstream(path, std::ios::binary).write(content_.data(), static_cast<std::streamsize>(content_.size()));
        fileNum_ = tarvex::openScriptFile(path.c_str(), "w");
    }
    ~Setting() {
        tarvex::closeScriptFile(fileNum_);
        tarvex::xtraState = tarvex::XtraState{};
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    tarvex::standalone::StandaloneHost& host() { return host_; }
    const std::string& content() const { return content_; }
    int32_t fileNum() const { return fileNum_; }
    void rewind() { tarvex::seekFrom(tarvex::scriptFile(fileNum_), 0, "s"); }

    // Runs a method and releases its arguments and result.
    void call(int32_t method, std::vector<ScriptValue> arguments) {
        tarvex::CallRecord record{};
        record.methodNumber = method;
        record.result = host_.makeVoid();
        record.argumentCount = static_cast<int32_t>(arguments.size());
        record.arguments = arguments.data();
        tarvex::dispatchCall(nullptr, &record);
        benchmark::DoNotOptimize(record.result);
        host_.release(record.result);
        for (ScriptValue& a : arguments) host_.release(a);
    }

private:
    tarvex::standalone::StandaloneHost host_;
    fs::path folder_;
    std::string content_;
    int32_t fileNum_ = 0;
};

void BM_ReadBin(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        setting.rewind();
        setting.call(methodReadBin, {setting.host().makeInteger(setting.fileNum()), setting.host().makeInteger(-1)});
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The host's share: the same list built without any file.
void BM_ListOfBytesAlone(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        ScriptValue list = setting.host().makeList();
        for (const char c : setting.content()) tarvex::appendByteToList(list, static_cast<uint8_t>(c));
        setting.host().release(list);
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
    ScriptValue list = setting.host().makeList();
    for (const char c : setting.content()) tarvex::appendByteToList(list, static_cast<uint8_t>(c));
    for (auto _ : state) {
        setting.rewind();
        setting.call(methodWriteBin, {setting.host().makeInteger(setting.fileNum()), setting.host().retain(list)});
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
        for (int64_t i = 0; i < longs; ++i)
            setting.call(methodReadLong, {setting.host().makeInteger(setting.fileNum())});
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
