// Fuzzes whole binary files and byte lists: arbitrary bytes read as a list and
// written back, lists of any kinds of values written as bytes, and the same
// bytes through an open file in reads of arbitrary sizes and an insert at an
// arbitrary place. Input: a header of list values and read sizes, then the
// file's bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "methods/method_list.h"

namespace {

using namespace tarvex;
using tarvex::fuzzing::check;
using tarvex::fuzzing::InputReader;
using tarvex::fuzzing::Session;

// A list of values of several kinds and the bytes it must write: an
// integer's low 8 bits, a whole float as that integer, 0 for anything else.
ScriptValue mixedList(Session& session, InputReader& in, std::string& bytes) {
    standalone::StandaloneHost& host = session.host();
    ScriptValue list = session.keep(host.makeList());
    const int items = in.byte() % 16;
    for (int i = 0; i < items; ++i) {
        const uint8_t kind = in.byte();
        const int32_t number = static_cast<int32_t>(in.word());
        ScriptValue item{};
        uint8_t written = 0;
        switch (kind % 5) {
            case 0:
                item = host.makeInteger(number);
                written = static_cast<uint8_t>(number & 0xFF);
                break;
            case 1:
                item = host.makeFloat(static_cast<double>(number % 100000));
                written = static_cast<uint8_t>((number % 100000) & 0xFF);
                break;
            case 2:
                item = host.makeString("12");
                break;
            case 3:
                item = host.makeList();
                break;
            default:
                item = host.makeVoid();
                break;
        }
        host.append(list, item);
        host.release(item);
        bytes.push_back(static_cast<char>(written));
    }
    return list;
}

std::string listBytes(Session& session, ScriptValue list) {
    std::string bytes;
    for (int32_t i = 1; i <= session.host().countOf(list); ++i) {
        const int32_t item = session.host().integerOf(session.host().itemAt(list, i));
        check(item >= 0 && item <= 255, "a byte list holds values from 0 to 255");
        bytes.push_back(static_cast<char>(item));
    }
    return bytes;
}

std::string fileBytes(const std::string& name) {
    std::string bytes;
    check(Session::readFile(name, bytes), "the file exists");
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    Session session;
    std::string mixedBytes;
    const ScriptValue mixed = mixedList(session, in, mixedBytes);
    std::vector<int32_t> readSizes;
    for (int i = in.byte() % 8; i > 0; --i) readSizes.push_back(static_cast<int32_t>(in.byte()) * 3 - 1);
    const uint32_t insertAt = in.word();
    const std::string bytes = in.rest();

    // The whole file as a list and back.
    Session::writeFile("in.bin", bytes);
    const ScriptValue list = session.call(tvReadBinFile, {session.text(fuzzing::scratchPath("in.bin"))}).value;
    check(session.lastResult() == 0, "an existing file reads with code 0");
    check(listBytes(session, list) == bytes, "the list holds the file's bytes in order");
    const ScriptValue copy = session.text(fuzzing::scratchPath("copy.bin"));
    check(session.integerOf(session.call(tvWriteBinFile, {copy, list}).value) == 0, "tvWriteBinFile gives 0");
    check(fileBytes("copy.bin") == bytes, "the list writes back the same bytes");
    session.call(tvInsertBinFile, {copy, mixed});
    session.call(tvAppendBinFile, {copy, list});
    check(fileBytes("copy.bin") == mixedBytes + bytes + bytes, "insert and append place the bytes of any list");

    // The same bytes through an open file.
    const ScriptValue file =
        session.call(tvGetFile, {session.text(fuzzing::scratchPath("open.bin")), session.text("w")}).value;
    check(session.integerOf(file) != 0, "a new file opens for writing");
    check(session.integerOf(session.call(tvWriteBin, {file, list}).value) == 1, "tvWriteBin gives 1");
    session.call(tvMovePointer, {file, session.integer(0), session.text("start")});
    std::string read;
    for (const int32_t count : readSizes) {
        const ScriptValue part = session.call(tvReadBin, {file, session.integer(count)}).value;
        read += listBytes(session, part);
    }
    check(bytes.compare(0, read.size(), read) == 0, "reads of any size give the file's bytes in order");
    const int32_t place = bytes.empty() ? 0 : static_cast<int32_t>(insertAt % (bytes.size() + 1));
    session.call(tvMovePointer, {file, session.integer(place), session.text("start")});
    session.call(tvInsertBin, {file, mixed});
    session.call(tvCloseFile, {file});
    const std::string expected =
        bytes.substr(0, static_cast<size_t>(place)) + mixedBytes + bytes.substr(static_cast<size_t>(place));
    check(fileBytes("open.bin") == expected, "an insert puts the bytes at the pointer and keeps the tail");
    return 0;
}
