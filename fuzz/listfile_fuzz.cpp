// Fuzzes the list file reader and the inspector on arbitrary bytes, with and
// without a key, and the stream the list tools read files from. The first
// byte picks the mode and the stream's window; the rest is the file. With a
// key the bytes are enciphered block by block first, so that what the reader
// deciphers is the fuzzer's own input. A file that reads back is written
// again, and writing what that gives must reproduce the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "cipher/blowfish.h"
#include "fuzz_support.h"
#include "host/xtra_state.h"
#include "listfile/list_reader.h"
#include "listfile/list_walk.h"
#include "listfile/list_writer.h"
#include "listtools/list_input.h"
#include "listtools/list_view.h"
#include "services/host_services.h"

namespace {

using namespace tarvex;
using tarvex::fuzzing::check;

constexpr char fuzzKey[] = "fuzz key";

// Reads a list file from `source`; the written form of what was read, or
// empty when it did not read. `code` is what the reader gave.
std::string readAndWrite(standalone::StandaloneHost& host, RecordSource& source, const BlowfishContext* cipher,
                         int32_t& code) {
    ScriptValue result{};
    code = readListFrom(source, result, cipher);
    check(code == 0 || code == 2 || code == 6 || code == 7, "the reader gives 0, 2, 6 or 7");
    check(host.typeOf(result) == typeList || host.typeOf(result) == typePropertyList,
          "the reader gives a list or a property list, also when it fails");
    std::string again;
    if (code == 0) {
        StringSink sink;
        check(writeContainer(sink, result, host.typeOf(result), nullptr, 0, cipher) == 0,
              "what reads back writes again");
        again = sink.text;
    }
    host.release(result);
    return again;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool keyed = (data[0] & 1) != 0;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    BlowfishContext context;
    const BlowfishContext* cipher = nullptr;
    if (keyed) {
        context.setTextKey(fuzzKey);
        cipher = &context;
        bytes.resize(roundUpToBlock(static_cast<uint32_t>(bytes.size())), '\0');
        if (!bytes.empty()) context.encryptBuffer(bytes.data(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    }

    int32_t code = 0;
    {
        standalone::StandaloneHost host;
        xtraState = XtraState{};
        xtraState.services = host.directServices();
        MemorySource memory(bytes);
        const std::string first = readAndWrite(host, memory, cipher, code);
        int32_t again = 0;
        if (!first.empty()) {
            MemorySource written(first);
            check(readAndWrite(host, written, cipher, again) == first,
                  "a file written from what was read reads back to the same bytes");
        }
        // Read from a stream through a window of 1 to 636 bytes, so that
        // records and texts cross its edge.
        std::istringstream in(bytes);
        standalone::StreamSource stream(in, 1u + 5u * (data[0] >> 1));
        int32_t streamed = 0;
        check(readAndWrite(host, stream, cipher, streamed) == first && streamed == code,
              "a file read from a stream a window at a time reads as it does from memory");
        check(host.liveValueCount() == 0, "no host value outlives the read");
        check(host.liveBlockCount() == 0, "no host memory block outlives the read");
        xtraState = XtraState{};
    }

    std::ostringstream out;
    const int viewed = standalone::inspectListBytes(bytes, keyed ? fuzzKey : "", out);
    check(code == 6 || viewed == (code == 0 ? 0 : 1), "the viewer calls a file good exactly when the reader reads it");
    return 0;
}
