// Whole files through the dispatcher, side by side in one run with their
// limits: the same bytes read with one open and one read into a fresh block
// of the file's size from the host's memory service (the memory the library's
// own reads go to), and, for the binary reader, the host building the same
// list with the calls the library makes for it (a value made once for each
// byte value, one append for each byte), without a file. The ratios printed
// at the end are the point: tvReadFile at least 0.7x the raw read,
// tvReadBinFile at least half the host's building of the list, in at most 16
// bytes of memory per byte of the file; and what the flushes cost a small
// tvWriteFile (no goal: they are the price of a write that survives a power
// loss). Then every workload's first call, each in a fresh process, and the
// same ratios between first calls.
//
// Built with Google Benchmark natively. Where that library is missing (the
// win32 build, run under wine by scripts/bench) the same workloads are timed
// by a small loop of its own and the same ratios are printed.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "first_call.h"
#include "host/xtra_state.h"
#include "method_bench.h"
#include "methods/method_list.h"
#include "platform/platform.h"
#include "ratio_report.h"
#include "services/host_services.h"

#if defined(__linux__)
#include <unistd.h>
#endif

namespace {

using tarvex::ScriptValue;
using tarvex::tvReadBinFile;
using tarvex::tvReadFile;
using tarvex::tvWriteBinFile;
using tarvex::tvWriteFile;

uint32_t sized(uint32_t full, uint32_t tiny) { return static_cast<uint32_t>(tarvex::bench::sized(full, tiny)); }
const uint32_t textBytes = sized(uint32_t{64} << 20, uint32_t{64} << 10);
const uint32_t binaryBytes = sized(uint32_t{8} << 20, uint32_t{8} << 10);
const uint32_t smallBytes = sized(uint32_t{1} << 20, uint32_t{4} << 10);
constexpr const char* benchKey = "bench key";

// The files, made once for the whole run (a first-call child finds them
// made): random bytes without a zero byte, so that each reads back whole as
// a text, and an enciphered copy of the small one. The small file's list is
// the one a script would hold before it writes it.
struct Setting {
    tarvex::bench::MethodBench text{"text.bin", textBytes, true};
    tarvex::bench::MethodBench binary{"binary.bin", binaryBytes, true};
    tarvex::bench::MethodBench small{"small.bin", smallBytes, true};
    std::string enciphered;
    ScriptValue smallList{};

    Setting() {
        // The three share the host services of the newest, `small`.
        auto& host = small.host();
        enciphered = small.file() + ".key";
        if (!tarvex::bench::firstCallChild())
            small.call(tvWriteFile,
                       {host.makeString(enciphered), host.makeString(small.content()), host.makeString(benchKey)});
        smallList = small.contentList();
    }
    ~Setting() { small.host().release(smallList); }
};

Setting& setting() {
    static Setting s;
    return s;
}

tarvex::standalone::StandaloneHost& host() { return setting().small.host(); }

// The limit: the file read whole with one open and one read into a block of
// its size, allocated afresh for each pass as the library's block is, and
// with a write into each of its pages first, as the library does (where the
// system reads a buffer before it writes it, a page never touched costs two
// faults).
bool rawRead() {
    const tarvex::bench::MethodBench& file = setting().text;
    tarvex::MemoryService* memory = host().memory();
    char* block = static_cast<char*>(memory->ops->allocateMemory(memory, textBytes));
    for (uint32_t at = 0; block && at < textBytes; at += 4096) block[at] = 0;
    tarvex::platform::FileHandle handle = tarvex::platform::noFile;
    tarvex::platform::openHandle(file.file().c_str(), tarvex::platform::Access::read,
                                 tarvex::platform::Disposition::openExisting, tarvex::platform::Sharing::shared,
                                 handle);
    uint32_t got = 0;
    tarvex::platform::readHandle(handle, block, textBytes, got);
    tarvex::platform::closeHandle(handle);
    memory->ops->freeMemory(memory, block);
    return block && got == textBytes;
}

// A method's result, released; true when it is of the kind given and the
// code stored is 0 (the texts' bytes are compared after the timing).
bool cameRight(ScriptValue result, int32_t type) {
    const bool right = host().typeOf(result) == type && tarvex::xtraState.lastResult == 0 &&
                       (type != tarvex::typeInteger || host().integerOf(result) == 0);
    host().release(result);
    return right;
}

bool readFile() {
    return cameRight(setting().small.callForResult(tvReadFile, {host().makeString(setting().text.file())}),
                     tarvex::typeString);
}

bool readFileWithKey() {
    return cameRight(setting().small.callForResult(
                         tvReadFile, {host().makeString(setting().enciphered), host().makeString(benchKey)}),
                     tarvex::typeString);
}

// One host value per byte of the file.
bool readBinFile() {
    const ScriptValue list = setting().small.callForResult(tvReadBinFile, {host().makeString(setting().binary.file())});
    const bool whole = host().countOf(list) == static_cast<int32_t>(binaryBytes);
    host().release(list);
    return whole;
}

// The host's share: the list of the binary file's bytes built with the
// calls the library makes for it, without a file.
bool hostBuildsList() {
    const ScriptValue list = setting().small.listWithLibraryCalls(setting().binary.content());
    const bool whole = host().countOf(list) == static_cast<int32_t>(binaryBytes);
    host().release(list);
    return whole;
}

// Both writes write the small file's bytes; the file written must hold them.
std::string written() { return setting().small.file() + ".out"; }
bool writtenWhole(uint64_t) {
    std::ifstream in(written(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes == setting().small.content();
}

bool writeFile() {
    return cameRight(setting().small.callForResult(
                         tvWriteFile, {host().makeString(written()), host().makeString(setting().small.content())}),
                     tarvex::typeInteger);
}

// A small whole-file write, as a save of settings is: with the flushes that
// make it survive a power loss (the new file's before it takes the old one's
// place, the folder's after), and the same call with the flushes answered at
// once by the OS layer's seam, the baseline that shows what they cost.
constexpr uint32_t savedBytes = 4096;
std::string saved() { return setting().small.file() + ".save"; }
std::string savedContent() { return setting().small.content().substr(0, savedBytes); }
bool savedWhole(uint64_t) {
    std::ifstream in(saved(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes == savedContent();
}

bool writeSmallFile() {
    return cameRight(
        setting().small.callForResult(tvWriteFile, {host().makeString(saved()), host().makeString(savedContent())}),
        tarvex::typeInteger);
}

bool writeSmallFileUnflushed() {
    tarvex::platform::FaultPlan plan;
    plan.flushesSkipped = true;
    tarvex::platform::setFaults(plan);
    const bool right = writeSmallFile();
    tarvex::platform::clearFaults();
    return right;
}

bool writeBinFile() {
    return cameRight(setting().small.callForResult(tvWriteBinFile,
                                                   {host().makeString(written()), host().retain(setting().smallList)}),
                     tarvex::typeInteger);
}

// Each limit next to what it limits.
const tarvex::bench::Workload workloads[] = {
    {"RawRead", rawRead, textBytes},
    {"ReadFile", readFile, textBytes},
    {"ReadFileWithKey", readFileWithKey, smallBytes},
    {"ReadBinFile", readBinFile, binaryBytes},
    {"HostBuildsList", hostBuildsList, binaryBytes},
    {"WriteFile", writeFile, smallBytes, writtenWhole},
    {"WriteBinFile", writeBinFile, smallBytes, writtenWhole},
    {"WriteSmallFile", writeSmallFile, savedBytes, savedWhole},
    {"WriteSmallFileUnflushed", writeSmallFileUnflushed, savedBytes, savedWhole},
};

const tarvex::bench::Ratio ratios[] = {
    {"tvReadFile 64 MiB vs one read into a fresh host block", "ReadFile", "RawRead", 0.7},
    {"tvReadBinFile 8 MiB vs the host building the list alone", "ReadBinFile", "HostBuildsList", 0.5},
    {"tvWriteFile 4 KiB with its flushes vs without them", "WriteSmallFile", "WriteSmallFileUnflushed"},
};

// Every workload's first call, and the same ratios between first calls.
const char* const firstCallNames[] = {"RawRead",      "ReadFile",       "ReadFileWithKey",
                                      "ReadBinFile",  "HostBuildsList", "WriteFile",
                                      "WriteBinFile", "WriteSmallFile", "WriteSmallFileUnflushed"};
const tarvex::bench::Ratio firstCallRatios[] = {
    {"first call: tvReadFile vs one read into a fresh host block", "ReadFile first call", "RawRead first call", 0.7},
    {"first call: tvReadBinFile vs the host building the list alone", "ReadBinFile first call",
     "HostBuildsList first call", 0.5},
};

void printFirstCalls() {
    tarvex::bench::printRatios(firstCallRatios,
                               tarvex::bench::timeFirstCalls(firstCallNames, tarvex::bench::firstCallPasses()));
}

// The checks that the texts read are the files' content, and the memory a
// binary file's list holds per byte, outside any timing.
bool checkResults() {
    auto& s = setting();
    bool ok = true;
    const ScriptValue text = s.small.callForResult(tvReadFile, {host().makeString(s.text.file())});
    ok = host().textOf(text) == s.text.content() && ok;
    host().release(text);
    const ScriptValue deciphered =
        s.small.callForResult(tvReadFile, {host().makeString(s.enciphered), host().makeString(benchKey)});
    ok = host().textOf(deciphered) == s.small.content() && ok;
    host().release(deciphered);
    if (!ok) tarvex::bench::noteWrong("the texts read back");
    const ScriptValue bytes = s.small.callForResult(tvReadBinFile, {host().makeString(s.binary.file())});
    if (!s.small.holds(bytes, s.binary.content())) {
        tarvex::bench::noteWrong("the binary file's list");
        ok = false;
    }
    host().release(bytes);
    if (tarvex::bench::runOnce()) return ok;
#if defined(__linux__)
    auto resident = [] {
        std::ifstream statm("/proc/self/statm");
        double pages = 0, pagesResident = 0;
        statm >> pages >> pagesResident;
        return pagesResident * static_cast<double>(sysconf(_SC_PAGESIZE));
    };
    const double before = resident();
    const ScriptValue list = s.small.callForResult(tvReadBinFile, {host().makeString(s.binary.file())});
    const double perByte = (resident() - before) / binaryBytes;
    host().release(list);
    std::printf("tvReadBinFile 8 MiB holds %.2f resident bytes per element (goal at most 16: %s)\n", perByte,
                perByte <= 16 ? "met" : "NOT MET");
    tarvex::bench::noteGoal(perByte <= 16);
#endif
    return ok;
}

}  // namespace

#if defined(TARVEX_GOOGLE_BENCHMARK)

int main(int argc, char** argv) {
    if (const char* name = tarvex::bench::firstCallOf(argc, argv))
        return tarvex::bench::runFirstCall(name, workloads, [] { setting(); });
    tarvex::bench::registerWorkloads(workloads, [] { setting(); });
    const int status = tarvex::bench::runWithRatios(argc, argv, ratios);
    checkResults();
    printFirstCalls();
    return tarvex::bench::finish() | status;
}

#else

// The small loop; a first argument times only the workloads whose names hold it.
int main(int argc, char** argv) {
    if (const char* name = tarvex::bench::firstCallOf(argc, argv))
        return tarvex::bench::runFirstCall(name, workloads, [] { setting(); });
    setting();
    tarvex::bench::printRatios(ratios, tarvex::bench::timeEachForASecond(workloads, argc > 1 ? argv[1] : nullptr));
    checkResults();
    printFirstCalls();
    return tarvex::bench::finish();
}

#endif
