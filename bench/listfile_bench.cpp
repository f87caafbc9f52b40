// A list of a million entries written and read as a list file, side by side
// in one run with a plain writer and reader that make one system call per
// record and per text, and with writing the same bytes in one call and
// reading them with 64 KiB reads. The ratios printed at the end are the
// point: the list file writer should be at least 4 times the plain writer,
// and reader and writer at least half the raw speed. Each write arm starts
// once the writes before it have reached the disk, so that none pays for
// another's writeback.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstdint>

#include <filesystem>
#include <string>
#include <vector>

#include "fileaccess/file_pointer.h"
#include "fileaccess/open_file.h"
#include "host/xtra_state.h"
#include "host_services.h"
#include "listfile/list_reader.h"
#include "listfile/list_writer.h"
#include "ratio_report.h"

namespace {

using namespace tarvex;

constexpr int32_t entryCount = 1000000;

// The host, the list and the file, made once for the whole run.
struct Setting {
    standalone::StandaloneHost host;
    ScriptValue list{};
    std::string path;
    std::string bytes;  // the list file's bytes, for the raw runs

    Setting() {
        xtraState.services = host.directServices();
        list = host.makeList();
        for (int32_t i = 0; i < entryCount; ++i) {
            // Integers, short strings and floats, in turn.
            const ScriptValue v = i % 3 == 0   ? host.makeInteger(i)
                                  : i % 3 == 1 ? host.makeString("entry " + std::to_string(i))
                                               : host.makeFloat(i * 0.5);
            host.append(list, v);
            host.release(v);
        }
        path = (std::filesystem::temp_directory_path() / "tarvex-listfile-bench.lst").string();
        StringSink sink;
        writeContainer(sink, list, typeList, nullptr, 0, nullptr);
        bytes = std::move(sink.text);
    }
    ~Setting() {
        host.release(list);
        std::filesystem::remove(path);
    }
};

Setting& setting() {
    static Setting s;
    return s;
}

FileHandle openForWriting() {
    FileHandle file = noFile;
    openFile(setting().path.c_str(), openWrite | openReplace, file);
    return file;
}

FileHandle openForReading() {
    FileHandle file = noFile;
    openFile(setting().path.c_str(), openRead, file);
    return file;
}

// The list file's bytes on disk, written raw, and flushed.
void writeRawFile() {
    const FileHandle file = openForWriting();
    writeBlock(file, setting().bytes.data(), static_cast<uint32_t>(setting().bytes.size()), writePlain);
    closeFile(file);
    const int descriptor = ::open(setting().path.c_str(), O_RDONLY);
    if (descriptor >= 0) {
        ::fdatasync(descriptor);
        ::close(descriptor);
    }
}

void countBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(setting().bytes.size()));
}

void writeWith(benchmark::State& state, uint32_t bufferBytes) {
    Setting& s = setting();
    writeRawFile();
    for (auto _ : state) {
        const FileHandle file = openForWriting();
        FileSink sink(file);
        if (writeContainer(sink, s.list, typeList, nullptr, 0, nullptr, bufferBytes) != 0)
            state.SkipWithError("write failed");
        closeFile(file);
    }
    countBytes(state);
}

void BM_WriteList(benchmark::State& state) { writeWith(state, listWriteBufferBytes); }
void BM_WriteListPlain(benchmark::State& state) { writeWith(state, listRecordBytes); }

void BM_WriteRaw(benchmark::State& state) {
    Setting& s = setting();
    writeRawFile();
    for (auto _ : state) {
        const FileHandle file = openForWriting();
        writeBlock(file, s.bytes.data(), static_cast<uint32_t>(s.bytes.size()), writePlain);
        closeFile(file);
    }
    countBytes(state);
}

void readWith(benchmark::State& state, uint32_t readAheadBytes) {
    Setting& s = setting();
    writeRawFile();
    for (auto _ : state) {
        const FileHandle file = openForReading();
        ScriptValue result{};
        {
            FileSource source(file, readAheadBytes);
            if (readListFrom(source, result, nullptr) != 0) state.SkipWithError("read failed");
        }
        closeFile(file);
        state.PauseTiming();
        s.host.release(result);
        state.ResumeTiming();
    }
    countBytes(state);
}

void BM_ReadList(benchmark::State& state) { readWith(state, listReadAheadBytes); }
void BM_ReadListPlain(benchmark::State& state) { readWith(state, listRecordBytes); }

// The same bytes read with 64 KiB reads into one buffer.
void BM_ReadRaw(benchmark::State& state) {
    writeRawFile();
    constexpr uint32_t chunkBytes = 64 * 1024;
    std::vector<char> into(chunkBytes);
    for (auto _ : state) {
        const FileHandle file = openForReading();
        uint64_t total = 0;
        uint32_t got = 0;
        while (readBytes(file, into.data(), chunkBytes, got) && got > 0) total += got;
        closeFile(file);
        if (total != setting().bytes.size()) state.SkipWithError("short read");
        benchmark::DoNotOptimize(into.data());
    }
    countBytes(state);
}

BENCHMARK(BM_WriteList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteListPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteRaw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadListPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadRaw)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return tarvex::bench::runWithRatios(
        argc, argv,
        {{"write: list file writer vs plain writer", "BM_WriteList/real_time", "BM_WriteListPlain/real_time", 4.0},
         {"write: list file writer vs raw write", "BM_WriteList/real_time", "BM_WriteRaw/real_time", 0.5},
         {"read: list file reader vs plain reader", "BM_ReadList/real_time", "BM_ReadListPlain/real_time", 1.0},
         {"read: list file reader vs raw read", "BM_ReadList/real_time", "BM_ReadRaw/real_time", 0.5}});
}
