// A list of a million entries written and read as a list file, side by side
// in one run with the same bytes written and read through stdio a record's
// size (328 bytes) at a time, as a program of its own would write and read
// its records, with writing them in one call and with reading them with
// 64 KiB reads. The ratios printed at the end are the point: reader and
// writer at least half the raw speed. Each write arm starts once the writes
// before it have reached the disk, so that none pays for another's
// writeback. Then every workload's first call, each in a fresh process, and
// the same ratios between first calls.
//
// Built with Google Benchmark natively. Where that library is missing (the
// win32 build, run under wine by scripts/bench) the same workloads are timed
// by a small loop of its own, in rotated order, and the same ratios are
// printed.
#include <algorithm>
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
#include "first_call.h"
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

// The host, the list and the file, made once for the whole run in the run's
// folder (a first-call child finds the file made and reads its bytes).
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
        path = (std::filesystem::path(bench::runFolder()) / "list.lst").string();
        if (bench::firstCallChild()) {
            bytes = testing::readFileBytes(path);
            return;
        }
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

// The same bytes through stdio, fwrite a record's size at a time.
bool writeStdio(ScriptValue&) {
    std::FILE* file = std::fopen(setting().path.c_str(), "wb");
    if (!file) return false;
    const std::string& bytes = setting().bytes;
    bool ok = true;
    for (size_t at = 0; at < bytes.size() && ok; at += listRecordBytes)
        ok = std::fwrite(bytes.data() + at, 1, std::min<size_t>(listRecordBytes, bytes.size() - at), file) > 0;
    return std::fclose(file) == 0 && ok;
}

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

// The same bytes through stdio, fread a record's size at a time.
bool readStdio(ScriptValue&) {
    std::FILE* file = std::fopen(setting().path.c_str(), "rb");
    if (!file) return false;
    char record[listRecordBytes];
    uint64_t total = 0;
    size_t got = 0;
    while ((got = std::fread(record, 1, sizeof record, file)) > 0) total += got;
    std::fclose(file);
    return total == setting().bytes.size();
}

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
    {"WriteList", writeList, true}, {"WriteStdio", writeStdio, true}, {"WriteRaw", writeRaw, true},
    {"ReadList", readList, false},  {"ReadStdio", readStdio, false},  {"ReadRaw", readRaw, false},
};

const bench::Ratio ratios[] = {
    {"write: list file writer vs stdio fwrite of its records", "WriteList", "WriteStdio", 0},
    {"write: list file writer vs raw write", "WriteList", "WriteRaw", 0.5},
    {"read: list file reader vs stdio fread of its records", "ReadList", "ReadStdio", 0},
    {"read: list file reader vs 64 KiB reads", "ReadList", "ReadRaw", 0.5},
};

// One workload's first call in a fresh process: the file raw and flushed
// first, as before every pass, outside the timing.
int firstCall(const char* name) {
    Setting& s = setting();
    const Workload* w = nullptr;
    for (const Workload& each : workloads)
        if (std::strcmp(each.name, name) == 0) w = &each;
    if (!w) return bench::reportFirstCall(0, false);
    writeRawFile();
    ScriptValue result{};
    using clock = std::chrono::steady_clock;
    const auto begin = clock::now();
    bool right = w->run(result);
    const double seconds = std::chrono::duration<double>(clock::now() - begin).count();
    s.host.release(result);
    if (w->writes) right = leftTheListFile() && right;
    return bench::reportFirstCall(seconds, right);
}

const char* const firstCallNames[] = {"WriteList", "WriteStdio", "WriteRaw", "ReadList", "ReadStdio", "ReadRaw"};
const bench::Ratio firstCallRatios[] = {
    {"first call: list file writer vs raw write", "WriteList first call", "WriteRaw first call", 0.5},
    {"first call: list file reader vs 64 KiB reads", "ReadList first call", "ReadRaw first call", 0.5},
};

void printFirstCalls() {
    bench::printRatios(firstCallRatios, bench::timeFirstCalls(firstCallNames, bench::firstCallPasses()));
}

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
    if (const char* name = bench::firstCallOf(argc, argv)) return firstCall(name);
    for (const Workload& w : workloads)
        benchmark::RegisterBenchmark(w.name, runWorkload, &w)->Unit(benchmark::kMillisecond)->UseRealTime();
    const int status = bench::runWithRatios(argc, argv, ratios);
    printFirstCalls();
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
    if (const char* name = bench::firstCallOf(argc, argv)) return firstCall(name);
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
    printFirstCalls();
    return bench::finish();
}

#endif
