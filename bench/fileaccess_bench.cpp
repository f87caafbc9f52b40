// Reading, searching and writing open files, side by side in one run with
// the baselines a program of its own would pick, over the same bytes: lines
// of a 16 MiB file against std::getline on a std::ifstream; a loop of
// one-byte number reads (tvReadByte) over 1 MiB against stdio's getc over the
// same file; a search to the end of 16 MiB against memmem over the same bytes
// in memory (std::string_view::find where the C library has no memmem), on
// ordinary text and on a run of one letter that a 256-byte text nearly
// matches everywhere; and appended tvWriteLine, tvWriteText and tvWriteLong
// calls against stdio's fwrite of the same bytes, call by call. The library
// writes through: each write reaches the system before its call answers,
// where stdio keeps the bytes in its buffer, so those ratios show what a
// system call a write costs; the lines are also written with one system write
// each and nothing else, the limit of writing through. The ratios printed at the end are the point:
// lines at least half as fast as std::getline, searches at least 0.5x
// (ordinary) and 0.3x (the run of one letter) memmem; and below 0.05 system
// calls a line. Then the writes' system calls: those of each appended
// tvWriteLine, tvWriteText, tvWriteByte, tvWriteShort and tvWriteLong on a
// file a script holds (at most 1.05 for tvWriteLine), and of a write over the
// middle and an insert.
//
// Built with Google Benchmark natively. Where that library is missing (the
// win32 build, run under wine by scripts/bench) the same workloads are timed
// by a small loop of its own and the same ratios are printed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "bytedata/typed_numbers.h"
#include "fileaccess/file_calls.h"
#include "fileaccess/file_pointer.h"
#include "fileaccess/open_file.h"
#include "fileaccess/read_ahead.h"
#include "fileaccess/text_lines.h"
#include "host/host_adapter.h"
#include "host/xtra_state.h"
#include "methods/dispatch.h"
#include "methods/method_list.h"
#include "platform/platform.h"
#include "ratio_report.h"
#include "services/host_services.h"
#include "test_files.h"

// The in-memory baseline of the searches: memmem where the C library has it
// (glibc), std::string_view::find elsewhere (the win32 build).
#if defined(__GLIBC__)
#define TARVEX_IN_MEMORY "memmem"
#else
#define TARVEX_IN_MEMORY "string_view::find"
#endif

namespace {

using namespace tarvex;

const size_t fileBytes = static_cast<size_t>(bench::sized(size_t{16} << 20, size_t{64} << 10));
const size_t byteLoopBytes = static_cast<size_t>(bench::sized(size_t{1} << 20, size_t{4} << 10));
// The calls of a pass of each appending writer.
const uint32_t writeCalls = static_cast<uint32_t>(bench::sized(20000, 100));
constexpr const char* marker = "<<End-Of-Data>>";

// The host and the files, made once for the whole run in a folder of their
// own.
struct Setting {
    standalone::StandaloneHost host;
    testing::ScratchFolder folder{"tarvex-fileaccess-bench-"};
    std::string linesPath, searchPath, runPath, bytesPath;
    std::string searchBytes, runBytes;  // the searched files' bytes, for memmem
    std::string runText;                // 128 a, one b, 127 a
    size_t lineCount = 0;
    size_t lfLineCount = 0;     // the lines std::getline sees: ended by LF, or by the end
    uint32_t byteSum = 0;       // the bytes file's bytes added up, unsigned
    int64_t signedByteSum = 0;  // and as tvReadByte gives them, signed

    Setting() {
        xtraState.services = host.directServices();
        // TARVEX_BENCH_READ_AHEAD: the buffer size to measure, in bytes.
        if (const char* capacity = std::getenv("TARVEX_BENCH_READ_AHEAD"))
            setReadAheadCapacity(static_cast<uint32_t>(std::strtoul(capacity, nullptr, 10)));
        linesPath = folder.file("lines.txt");
        searchPath = folder.file("search.txt");
        runPath = folder.file("run.txt");
        bytesPath = folder.file("bytes.bin");
        std::mt19937 random(16);
        // Lines of 1 to 120 letters and spaces, ended mostly by CR LF, now
        // and then by LF, CR or LF CR.
        static const char* const ends[] = {"\r\n", "\r\n", "\r\n", "\n", "\r", "\n\r"};
        std::string lines;
        lines.reserve(fileBytes + 200);
        while (lines.size() < fileBytes) {
            const uint32_t length = 1 + static_cast<uint32_t>(random() % 120);
            for (uint32_t i = 0; i < length; ++i) lines += "abcdefghij klmnopqrstuvwxyz"[random() % 27];
            lines += ends[random() % 6];
            ++lineCount;
        }
        write(linesPath, lines);
        searchBytes.reserve(fileBytes);
        while (searchBytes.size() < fileBytes - std::strlen(marker))
            searchBytes += "abcdefghijklmnopqrstuvwxyz ,.\n"[random() % 30];
        searchBytes += marker;
        write(searchPath, searchBytes);
        runText = std::string(128, 'a') + "b" + std::string(127, 'a');
        runBytes = std::string(fileBytes - runText.size(), 'a') + runText;
        write(runPath, runBytes);
        lfLineCount = static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n')) + (lines.back() != '\n');
        std::string bytes(byteLoopBytes, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
            byteSum += static_cast<uint8_t>(c);
            signedByteSum += static_cast<signed char>(c);
        }
        write(bytesPath, bytes);
    }
    static void write(const std::string& path, const std::string& bytes) {
        FileHandle file = noFile;
        openFile(path.c_str(), openWrite | openReplace, file);
        writeBlock(file, bytes.data(), static_cast<uint32_t>(bytes.size()), writePlain);
        closeFile(file);
    }
};

Setting& setting() {
    static Setting s;
    return s;
}

// A file as a script holds it (with a read-ahead buffer), or a bare handle
// that reads straight from the system, as every read did before.
enum class Held { byScript, bare };

FileHandle openForReading(const std::string& path, Held held) {
    if (held == Held::byScript) return openScriptFile(path.c_str(), "r");
    FileHandle file = noFile;
    openFile(path.c_str(), openRead, file);
    return file;
}

void closeAfterReading(FileHandle file, Held held) {
    if (held == Held::byScript)
        closeScriptFile(file);
    else
        closeFile(file);
}

// One pass over the lines file; false when the count of lines is wrong.
template <Held held>
bool readAllLines() {
    const FileHandle file = openForReading(setting().linesPath, held);
    size_t lines = 0;
    while (char* line = readLine(file)) {
        host::freeMemory(line);
        ++lines;
    }
    closeAfterReading(file, held);
    return lines == setting().lineCount;
}

// std::getline ends lines at LF only; it reads every byte all the same.
// With `hostBlocks` each line is also copied to a new block of host memory
// and freed, as every line that tvReadLine gives is: that shows what the
// host's memory service costs apart from the reading.
template <bool hostBlocks>
bool getlineAllLines() {
    std::ifstream in(setting().linesPath, std::ios::binary);
    std::string line;
    size_t bytes = 0;
    size_t lines = 0;
    while (std::getline(in, line)) {
        if (hostBlocks) {
            char* block = static_cast<char*>(host::allocateMemory(static_cast<uint32_t>(line.size()) + 1));
            if (!block) return false;
            std::memcpy(block, line.data(), line.size());
            host::freeMemory(block);
        }
        bytes += line.size() + 1;
        ++lines;
    }
    return lines == setting().lfLineCount && bytes >= fileBytes;
}

// tvReadByte's read over the whole 1 MiB file, called directly; false
// unless every call read a byte.
bool readAllBytes() {
    const FileHandle file = openForReading(setting().bytesPath, Held::byScript);
    uint32_t sum = 0;
    bool ok = true;
    for (size_t i = 0; i < byteLoopBytes; ++i) {
        sum += readNumber(file, 1);
        ok = ok && xtraState.lastResult == resultOk;
    }
    closeAfterReading(file, Held::byScript);
    return ok && sum == setting().byteSum;
}

// tvReadByte called through the dispatcher as the host calls it, over the
// whole 1 MiB file.
bool readAllBytesByMethod() {
    standalone::StandaloneHost& host = setting().host;
    const FileHandle file = openForReading(setting().bytesPath, Held::byScript);
    ScriptValue argument = host.makeInteger(file);
    bool ok = true;
    int64_t sum = 0;
    for (size_t i = 0; i < byteLoopBytes; ++i) {
        CallRecord record{};
        record.methodNumber = tvReadByte;
        record.result = host.makeVoid();
        record.argumentCount = 1;
        record.arguments = &argument;
        ok = dispatchCall(nullptr, &record) == statusOk && xtraState.lastResult == resultOk && ok;
        sum += host.integerOf(record.result);
        host.release(record.result);
    }
    host.release(argument);
    closeAfterReading(file, Held::byScript);
    return ok && sum == setting().signedByteSum;
}

// The same bytes by stdio's getc, one call a byte.
bool getcAllBytes() {
    std::FILE* file = std::fopen(setting().bytesPath.c_str(), "rb");
    if (!file) return false;
    uint32_t sum = 0;
    size_t count = 0;
    for (int c = 0; (c = std::getc(file)) != EOF; ++count) sum += static_cast<uint32_t>(c);
    std::fclose(file);
    return count == byteLoopBytes && sum == setting().byteSum;
}

// One search from the start; false unless the text was found at the end.
bool searchToTheEnd(const std::string& path, const std::string& text) {
    const FileHandle file = openForReading(path, Held::byScript);
    const bool found = seekText(file, text.c_str(), false);
    const uint32_t at = currentPosition(file);
    closeAfterReading(file, Held::byScript);
    return found && at == fileBytes - text.size();
}

bool searchOrdinary() { return searchToTheEnd(setting().searchPath, marker); }
bool searchRun() { return searchToTheEnd(setting().runPath, setting().runText); }

bool memmemToTheEnd(const std::string& bytes, const std::string& text) {
#if defined(__GLIBC__)
    const void* at = memmem(bytes.data(), bytes.size(), text.data(), text.size());
    const size_t offset = at ? static_cast<size_t>(static_cast<const char*>(at) - bytes.data()) : bytes.size();
#else
    const size_t offset = std::string_view(bytes).find(text);
#endif
    return offset == fileBytes - text.size();
}

bool memmemOrdinary() { return memmemToTheEnd(setting().searchBytes, marker); }
bool memmemRun() { return memmemToTheEnd(setting().runBytes, setting().runText); }

// --- Appending writers: each pass opens an empty file as a script holds it
// and calls the method `writeCalls` times through the dispatcher, as the
// host does; the baseline fwrites the same bytes, call by call, to a file
// opened by stdio. A check after the timing reads the last pass's file.
std::string writesPath() { return setting().folder.file("appended.bin"); }

std::string lineOf(uint32_t i) { return "line number " + std::to_string(i); }
const char* const textWritten = "some text";
// The bytes each writer leaves: lines with the Windows line end (tvWriteLine's
// first style), the texts, and the longs low byte first (the first byte order).
std::string appendedLines() {
    std::string bytes;
    for (uint32_t i = 0; i < writeCalls; ++i) bytes += lineOf(i) + "\r\n";
    return bytes;
}
std::string appendedTexts() {
    std::string bytes;
    for (uint32_t i = 0; i < writeCalls; ++i) bytes += textWritten;
    return bytes;
}
std::string appendedLongs() {
    std::string bytes;
    for (uint32_t i = 0; i < writeCalls; ++i)
        for (int b = 0; b < 4; ++b) bytes += static_cast<char>((i >> (8 * b)) & 0xFF);
    return bytes;
}

// The method called `writeCalls` times on a new file a script holds, with
// the file's number and the value `argument` makes for call i; true when
// every call gave `success` (1 for the text writers, the code 0 for the
// number writers).
template <typename Argument>
bool appendByMethod(int32_t method, int32_t success, Argument argument) {
    standalone::StandaloneHost& host = setting().host;
    std::filesystem::remove(writesPath());
    const FileHandle file = openScriptFile(writesPath().c_str(), "w");
    bool ok = file != noFile;
    for (uint32_t i = 0; i < writeCalls && ok; ++i) {
        ScriptValue arguments[2] = {host.makeInteger(file), argument(host, i)};
        CallRecord record{};
        record.methodNumber = method;
        record.result = host.makeVoid();
        record.argumentCount = 2;
        record.arguments = arguments;
        ok = dispatchCall(nullptr, &record) == statusOk && host.integerOf(record.result) == success;
        host.release(record.result);
        host.release(arguments[0]);
        host.release(arguments[1]);
    }
    closeScriptFile(file);
    return ok;
}

bool appendLines() {
    return appendByMethod(tvWriteLine, 1,
                          [](standalone::StandaloneHost& h, uint32_t i) { return h.makeString(lineOf(i)); });
}
bool appendTexts() {
    return appendByMethod(tvWriteText, 1,
                          [](standalone::StandaloneHost& h, uint32_t) { return h.makeString(textWritten); });
}
bool appendLongs() {
    return appendByMethod(tvWriteLong, 0, [](standalone::StandaloneHost& h, uint32_t i) {
        return h.makeInteger(static_cast<int32_t>(i));
    });
}

// The bytes of call i fwritten in turn to a new file stdio opened.
template <typename Piece>
bool fwriteEach(Piece piece) {
    std::FILE* file = std::fopen(writesPath().c_str(), "wb");
    if (!file) return false;
    bool ok = true;
    for (uint32_t i = 0; i < writeCalls && ok; ++i) {
        const std::string bytes = piece(i);
        ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    return std::fclose(file) == 0 && ok;
}

// The limit of a writer that writes through: the same lines, one system
// write each, to a file opened for writing alone.
bool writeEachLine() {
    platform::FileHandle file = platform::noFile;
    if (!platform::openHandle(writesPath().c_str(), platform::Access::write, platform::Disposition::createAlways,
                              platform::Sharing::exclusive, file)
             .ok)
        return false;
    bool ok = true;
    for (uint32_t i = 0; i < writeCalls && ok; ++i) {
        const std::string bytes = lineOf(i) + "\r\n";
        ok = platform::writeHandle(file, bytes.data(), static_cast<uint32_t>(bytes.size())).ok;
    }
    platform::closeHandle(file);
    return ok;
}

bool fwriteLines() {
    return fwriteEach([](uint32_t i) { return lineOf(i) + "\r\n"; });
}
bool fwriteTexts() {
    return fwriteEach([](uint32_t) { return std::string(textWritten); });
}
bool fwriteLongs() {
    return fwriteEach([](uint32_t i) {
        const char bytes[4] = {static_cast<char>(i & 0xFF), static_cast<char>((i >> 8) & 0xFF),
                               static_cast<char>((i >> 16) & 0xFF), static_cast<char>((i >> 24) & 0xFF)};
        return std::string(bytes, 4);
    });
}

bool leftLines(uint64_t) { return testing::readFileBytes(writesPath()) == appendedLines(); }
bool leftTexts(uint64_t) { return testing::readFileBytes(writesPath()) == appendedTexts(); }
bool leftLongs(uint64_t) { return testing::readFileBytes(writesPath()) == appendedLongs(); }

const bench::Workload workloads[] = {
    {"ReadLines", readAllLines<Held::byScript>, fileBytes},
    {"StdGetline", getlineAllLines<false>, fileBytes},
    {"StdGetlineHostBlocks", getlineAllLines<true>, fileBytes},
    {"ReadBytes", readAllBytes, byteLoopBytes},
    {"ReadBytesByMethod", readAllBytesByMethod, byteLoopBytes},
    {"StdioGetc", getcAllBytes, byteLoopBytes},
    {"SearchOrdinary", searchOrdinary, fileBytes},
    {"MemmemOrdinary", memmemOrdinary, fileBytes},
    {"SearchOneLetterRun", searchRun, fileBytes},
    {"MemmemOneLetterRun", memmemRun, fileBytes},
    {"AppendLines", appendLines, 0, leftLines},
    {"FwriteLines", fwriteLines, 0, leftLines},
    {"WriteEachLine", writeEachLine, 0, leftLines},
    {"AppendTexts", appendTexts, 0, leftTexts},
    {"FwriteTexts", fwriteTexts, 0, leftTexts},
    {"AppendLongs", appendLongs, 0, leftLongs},
    {"FwriteLongs", fwriteLongs, 0, leftLongs},
};

const bench::Ratio ratios[] = {
    {"lines: read ahead vs std::getline", "ReadLines", "StdGetline", 0.5},
    {"lines: read ahead vs std::getline + a host block each", "ReadLines", "StdGetlineHostBlocks", 0},
    {"tvReadByte loop vs stdio getc", "ReadBytes", "StdioGetc", 0},
    {"tvReadByte loop, by the dispatcher, vs stdio getc", "ReadBytesByMethod", "StdioGetc", 0},
    {"search, ordinary text: vs " TARVEX_IN_MEMORY, "SearchOrdinary", "MemmemOrdinary", 0.5},
    {"search, run of one letter: vs " TARVEX_IN_MEMORY, "SearchOneLetterRun", "MemmemOneLetterRun", 0.3},
    {"tvWriteLine appended vs stdio fwrite of the same lines", "AppendLines", "FwriteLines", 0},
    {"tvWriteLine appended vs one system write a line alone", "AppendLines", "WriteEachLine", 0},
    {"tvWriteText appended vs stdio fwrite of the same texts", "AppendTexts", "FwriteTexts", 0},
    {"tvWriteLong appended vs stdio fwrite of the same bytes", "AppendLongs", "FwriteLongs", 0},
};

// The read side's system calls per line over one pass of the lines file,
// with and without the buffer.
template <Held held>
double systemCallsPerLine() {
    const uint64_t before = readSideSystemCalls;
    readAllLines<held>();
    return static_cast<double>(readSideSystemCalls - before) / static_cast<double>(setting().lineCount);
}

void printSystemCallsPerLine() {
    if (bench::runOnce()) return;
    const double ahead = systemCallsPerLine<Held::byScript>();
    std::printf("%-64s %8.4f  (goal below 0.05: %s)\n", "system calls per line, read ahead", ahead,
                ahead < 0.05 ? "met" : "NOT MET");
    bench::noteGoal(ahead < 0.05);
    std::printf("%-64s %8.4f\n", "system calls per line, without the buffer", systemCallsPerLine<Held::bare>());
}

// The system calls, both sides, per call of `write` made `calls` times on a
// file a script holds, opened empty (or with `calls` lines, for the writes in
// the middle) at `from` ("s" or "e"). Opening and closing are not counted.
template <typename Write>
double systemCallsPerWrite(uint32_t calls, const char* from, Write write) {
    const std::string path = setting().folder.file("writes.txt");
    std::filesystem::remove(path);
    const FileHandle file = openScriptFile(path.c_str(), "w");
    if (from[0] == 's')
        for (uint32_t i = 0; i < calls; ++i) writeLine(file, "a line already there", writePlain);
    seekFrom(file, 0, from);
    const uint64_t before = readSideSystemCalls + writeSideSystemCalls;
    bool ok = file != noFile;
    for (uint32_t i = 0; i < calls && ok; ++i) ok = write(file, i);
    const uint64_t made = readSideSystemCalls + writeSideSystemCalls - before;
    closeScriptFile(file);
    std::filesystem::remove(path);
    return ok ? static_cast<double>(made) / calls : -1;
}

// One row of system calls per call: a negative count is a write that failed,
// a wrong result; a goal, where there is one, is judged except in a run once.
void printWriteRow(const char* what, double calls, double goal = 0) {
    if (calls < 0) {
        bench::noteWrong(what);
        return;
    }
    if (bench::runOnce()) return;
    std::printf("%-64s %8.4f", what, calls);
    if (goal > 0) {
        std::printf("  (goal at most %.2f: %s)", goal, calls <= goal ? "met" : "NOT MET");
        bench::noteGoal(calls <= goal);
    }
    std::printf("\n");
}

void printSystemCallsPerWrite() {
    const uint32_t calls = static_cast<uint32_t>(bench::sized(200000, 100));
    const auto line = [](FileHandle f, uint32_t i) {
        return writeLine(f, ("line number " + std::to_string(i)).c_str(), writePlain);
    };
    const auto text = [](FileHandle f, uint32_t) { return writeText(f, "some text", writePlain); };
    const auto number = [](uint32_t width) {
        return [width](FileHandle f, uint32_t i) {
            return writeNumber(f, static_cast<int32_t>(i), width, writePlain) == resultOk;
        };
    };
    printWriteRow("system calls per appended tvWriteLine", systemCallsPerWrite(calls, "e", line), 1.05);
    printWriteRow("system calls per appended tvWriteText", systemCallsPerWrite(calls, "e", text));
    printWriteRow("system calls per appended tvWriteByte", systemCallsPerWrite(calls, "e", number(1)));
    printWriteRow("system calls per appended tvWriteShort", systemCallsPerWrite(calls, "e", number(2)));
    printWriteRow("system calls per appended tvWriteLong", systemCallsPerWrite(calls, "e", number(4)));
    printWriteRow("system calls per tvWriteLine over the middle", systemCallsPerWrite(calls, "s", line));
    const auto insert = [](FileHandle f, uint32_t) {
        // Every insert goes in 64 bytes before the end; the move counts too.
        return seekFrom(f, -64, "e") && writeLine(f, "an inserted line", writeInsert);
    };
    printWriteRow("system calls per tvInsertLine 64 bytes from the end",
                  systemCallsPerWrite(static_cast<uint32_t>(bench::sized(2000, 100)), "s", insert));
}

}  // namespace

#if defined(TARVEX_GOOGLE_BENCHMARK)

int main(int argc, char** argv) {
    bench::registerWorkloads(workloads, [] { setting(); });
    const int status = bench::runWithRatios(argc, argv, ratios);
    printSystemCallsPerLine();
    printSystemCallsPerWrite();
    return bench::finish() | status;
}

#else

// The small loop; an argument runs only the workloads whose names hold it.
int main(int argc, char** argv) {
    setting();
    bench::printRatios(ratios, bench::timeEachForASecond(workloads, argc > 1 ? argv[1] : nullptr));
    printSystemCallsPerLine();
    printSystemCallsPerWrite();
    return bench::finish();
}

#endif
