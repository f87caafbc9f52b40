// Whole files through the dispatcher, side by side with their physical
// limit: the same bytes read or written with plain system calls in one go.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/dispatch.h"
#include "host/xtra_state.h"
#include "host_services.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;
using tarvex::ScriptValue;

constexpr int32_t methodReadFile = 2;
constexpr int32_t methodWriteFile = 3;
constexpr int32_t methodReadBinFile = 6;
constexpr int32_t methodWriteBinFile = 7;

// A stand-alone host in xtraState and a file of `bytes` random bytes (no zero
// byte, so that it reads back whole as a text) in a folder of its own.
class Setting {
public:
    explicit Setting(uint32_t bytes) : folder_(fs::temp_directory_path() / "tarvex-wholefile-bench") {
        tarvex::xtraState.services = host_.directServices();
        fs::create_directories(folder_);
        file_ = (folder_ / "data.bin").string();
        std::mt19937 random(1);
        content_.resize(bytes);
        for (char& c : content_) c = static_cast<char>(1 + random() % 255);
        std::ofstream(file_, std::ios::binary).write(content_.data(), static_cast<std::streamsize>(content_.size()));
    }
    ~Setting() {
        tarvex::xtraState = tarvex::XtraState{};
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    tarvex::standalone::StandaloneHost& host() { return host_; }
    const std::string& file() const { return file_; }
    const std::string& content() const { return content_; }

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
    }

private:
    tarvex::standalone::StandaloneHost host_;
    fs::path folder_;
    std::string file_;
    std::string content_;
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
        const ScriptValue name = setting.host().makeString(setting.file());
        setting.call(methodReadFile, {name});
        setting.host().release(name);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_ReadFileWithKey(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        const ScriptValue name = setting.host().makeString(setting.file());
        const ScriptValue key = setting.host().makeString("bench key");
        setting.call(methodReadFile, {name, key});
        setting.host().release(name);
        setting.host().release(key);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The reader appends one host value per byte; what it reads in blocks is the
// file, so its cost beyond the list is the raw read's.
void BM_ReadBinFile(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        const ScriptValue name = setting.host().makeString(setting.file());
        setting.call(methodReadBinFile, {name});
        setting.host().release(name);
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
        const ScriptValue name = setting.host().makeString(target);
        const ScriptValue text = setting.host().makeString(setting.content());
        setting.call(methodWriteFile, {name, text});
        setting.host().release(name);
        setting.host().release(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_WriteBinFile(benchmark::State& state) {
    Setting setting(static_cast<uint32_t>(state.range(0)));
    const std::string target = setting.file() + ".out";
    const ScriptValue list = setting.host().makeList();
    for (const char c : setting.content()) {
        const ScriptValue v = setting.host().makeInteger(static_cast<uint8_t>(c));
        setting.host().append(list, v);
        setting.host().release(v);
    }
    for (auto _ : state) {
        const ScriptValue name = setting.host().makeString(target);
        setting.call(methodWriteBinFile, {name, list});
        setting.host().release(name);
    }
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
