// A list of a million entries written and read as a list file, side by side
// in one run with a plain writer and reader that make one system call per
// record and per text, and with writing the same bytes in one call and
// reading them with 64 KiB reads. The ratios printed at the end are the
// point: the list file writer should be at least 4 times the plain writer,
// and reader and writer at least half the raw speed. Each write arm starts
// once the writes before it have reached the disk, so that none pays for
// another's writeback.
//
// Built with Google Benchmark natively. Where that library is missing (the
// win32 build, run under wine by scripts/bench) the same workloads are timed
// by a small loop of its own, in rotated order, and the same ratios are
// printed.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fileaccess/file_pointer.h"
#include "fileaccess/open_file.h"
#include "host/xtra_state.h"
#include "listfile/list_reader.h"
#include "listfile/list_writer.h"
#include "ratio_report.h"
#include "services/host_services.h"
#include "test_files.h"

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#elif defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using namespace tarvex;

const int32_t entryCount = static_cast<int32_t>(bench::sized(1000000, 1000));

// The host, the list and the file, made once for the whole run in a folder of
// their own.
struct Setting {
    standalone::StandaloneHost host;
    testing::ScratchFolder folder{"tarvex-listfile-bench-"};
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
        path = folder.file("list.lst");
        // Written to the file and read back in one block of its size: a
        // growing text would not fit the 32-bit build's address space.
        FileHandle file = noFile;
        openFile(path.c_str(), openWrite | openReplace, file);
        {
            FileSink sink(file);
            writeContainer(sink, list, typeList, nullptr, 0, nullptr);
        }
        closeFile(file);
        openFile(path.c_str(), openRead, file);
        bytes.resize(static_cast<size_t>(std::filesystem::file_size(path)));
        uint32_t got = 0;
        readBytes(file, bytes.data(), static_cast<uint32_t>(bytes.size()), got);
        closeFile(file);
    }
    ~Setting() { host.release(list); }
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

// The list file's bytes on disk, written raw and, where the system lets this
// program ask, flushed, so that no earlier write is still on its way.
void writeRawFile() {
    const FileHandle file = openForWriting();
    writeBlock(file, setting().bytes.data(), static_cast<uint32_t>(setting().bytes.size()), writePlain);
    closeFile(file);
#if defined(__linux__)
    const int descriptor = ::open(setting().path.c_str(), O_RDONLY);
    if (descriptor >= 0) {
        ::fdatasync(descriptor);
        ::close(descriptor);
    }
#elif defined(_WIN32)
    const int descriptor = ::_open(setting().path.c_str(), _O_WRONLY | _O_BINARY);
    if (descriptor >= 0) {
        ::_commit(descriptor);
        ::_close(descriptor);
    }
#endif
}

// Each pass gives true when it did its work; a read hands its list over, to
// be released outside the timing.
bool writeWith(uint32_t bufferBytes) {
    const FileHandle file = openForWriting();
    FileSink sink(file);
    const bool ok = writeContainer(sink, setting().list, typeList, nullptr, 0, nullptr, bufferBytes) == 0;
    closeFile(file);
    return ok;
}

bool writeList(ScriptValue&) { return writeWith(listWriteBufferFor(setting().list)); }
bool writeListPlain(ScriptValue&) { return writeWith(listRecordBytes); }

bool writeRaw(ScriptValue&) {
    const FileHandle file = openForWriting();
    const bool ok = writeBlock(file, setting().bytes.data(), static_cast<uint32_t>(setting().bytes.size()), writePlain);
    closeFile(file);
    return ok;
}

bool readWith(uint32_t readAheadBytes, ScriptValue& result) {
    const FileHandle file = openForReading();
    bool ok = false;
    {
        FileSource source(file, readAheadBytes);
        ok = readListFrom(source, result, nullptr) == 0 && setting().host.countOf(result) == entryCount;
    }
    closeFile(file);
    return ok;
}

bool readList(ScriptValue& result) { return readWith(listReadAheadBytes, result); }
bool readListPlain(ScriptValue& result) { return readWith(listRecordBytes, result); }

// The same bytes read with 64 KiB reads into one buffer.
bool readRaw(ScriptValue&) {
    constexpr uint32_t chunkBytes = 64 * 1024;
    static std::vector<char> into(chunkBytes);
    const FileHandle file = openForReading();
    uint64_t total = 0;
    uint32_t got = 0;
    while (readBytes(file, into.data(), chunkBytes, got) && got > 0) total += got;
    closeFile(file);
    return total == setting().bytes.size();
}

struct Workload {
    const char* name;
    bool (*run)(ScriptValue& result);
    bool writes;  // starts once the file is raw and flushed (reads need it too)
};

// A write leaves the list file's bytes, whichever buffer it went through.
bool leftTheListFile() {
    std::ifstream in(setting().path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes == setting().bytes;
}

const Workload workloads[] = {
    {"WriteList", writeList, true}, {"WriteListPlain", writeListPlain, true}, {"WriteRaw", writeRaw, true},
    {"ReadList", readList, false},  {"ReadListPlain", readListPlain, false},  {"ReadRaw", readRaw, false},
};

const bench::Ratio ratios[] = {
    {"write: list file writer vs plain writer", "WriteList", "WriteListPlain", 4.0},
    {"write: list file writer vs raw write", "WriteList", "WriteRaw", 0.5},
    {"read: list file reader vs plain reader", "ReadList", "ReadListPlain", 1.0},
    {"read: list file reader vs 64 KiB reads", "ReadList", "ReadRaw", 0.5},
};

}  // namespace

#if defined(TARVEX_GOOGLE_BENCHMARK)

namespace {

void runWorkload(benchmark::State& state, const Workload* w) {
    Setting& s = setting();
    writeRawFile();
    for (auto _ : state) {
        ScriptValue result{};
        if (!w->run(result)) state.SkipWithError("wrong result");
        state.PauseTiming();
        s.host.release(result);
        state.ResumeTiming();
    }
    if (w->writes && !leftTheListFile()) state.SkipWithError("not the list file's bytes");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    for (const Workload& w : workloads)
        benchmark::RegisterBenchmark(w.name, runWorkload, &w)->Unit(benchmark::kMillisecond)->UseRealTime();
    const int status = bench::runWithRatios(argc, argv, ratios);
    return bench::finish() | status;
}

#else

// The small loop: three rounds (one in a run once), each running every
// workload once, starting one further along each round, so that none always
// follows the same other; the file is raw and flushed before each pass. The
// mean time of a pass is printed in milliseconds. Arguments name the
// workloads to run (all when there are none): "ReadList ReadRaw" times the
// reader and its baseline.
int main(int argc, char** argv) {
    Setting& s = setting();
    constexpr size_t count = sizeof workloads / sizeof workloads[0];
    const int rounds = bench::runOnce() ? 1 : 3;
    std::map<std::string, double> seconds;
    bool ok[count] = {};
    bool chosen[count] = {};
    for (size_t at = 0; at < count; ++at) {
        ok[at] = true;
        chosen[at] = argc < 2;
        for (int a = 1; a < argc; ++a) chosen[at] = chosen[at] || std::strcmp(argv[a], workloads[at].name) == 0;
    }
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < count; ++k) {
            const size_t at = (k + static_cast<size_t>(round)) % count;
            if (!chosen[at]) continue;
            const Workload& w = workloads[at];
            writeRawFile();
            ScriptValue result{};
            using clock = std::chrono::steady_clock;
            const auto begin = clock::now();
            ok[at] = w.run(result) && ok[at];
            seconds[w.name] += std::chrono::duration<double>(clock::now() - begin).count() / rounds;
            s.host.release(result);
            if (w.writes) ok[at] = leftTheListFile() && ok[at];
        }
    }
    std::map<std::string, bench::Speed> speeds;
    for (size_t at = 0; at < count; ++at) {
        if (!chosen[at]) continue;
        const double mean = seconds[workloads[at].name];
        std::printf("%-24s %12.3f ms  %4d passes\n", workloads[at].name, mean * 1e3, rounds);
        if (!ok[at])
            bench::noteWrong(workloads[at].name);
        else if (mean > 0)
            speeds[workloads[at].name] = bench::Speed{0, 1 / mean};
    }
    bench::printRatios(ratios, speeds);
    return bench::finish();
}

#endif
