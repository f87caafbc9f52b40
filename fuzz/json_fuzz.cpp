// Fuzzes the JSON side of export and import. The first byte picks the way:
// even, the rest is JSON text for import; odd, the rest is a list file for
// export. Whatever gives a value is written as a list file with the library's
// own writer, exported and imported again, and must come back the same: the
// same file, and the same JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/xtra_state.h"
#include "listfile/list_writer.h"
#include "listtools/json_mapping.h"
#include "services/host_services.h"

namespace {

using namespace tarvex;

void check(bool condition) {
    if (!condition) std::abort();
}

std::string writtenFile(standalone::StandaloneHost& host, ScriptValue value) {
    StringSink sink;
    check(writeContainer(sink, value, host.typeOf(value), nullptr, 0, nullptr) == 0);
    host.release(value);
    return sink.text;
}

// Export, import and write again: the same file.
void checkRoundTrip(standalone::StandaloneHost& host, const std::string& file) {
    std::string json;
    standalone::ExportFailure failure;
    check(standalone::listBytesToJson(file, "", json, failure));
    ScriptValue again{};
    standalone::JsonError error;
    check(standalone::jsonToValue(host, json, again, error));
    check(writtenFile(host, again) == file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    standalone::StandaloneHost host;
    xtraState = XtraState{};
    xtraState.services = host.directServices();
    if ((data[0] & 1) == 0) {
        ScriptValue value{};
        standalone::JsonError error;
        if (standalone::jsonToValue(host, input, value, error)) {
            checkRoundTrip(host, writtenFile(host, value));
        } else {
            check(error.line >= 1 && error.column >= 1 && !error.reason.empty());
        }
    } else {
        std::string json;
        standalone::ExportFailure failure;
        if (standalone::listBytesToJson(input, "", json, failure)) {
            ScriptValue value{};
            standalone::JsonError error;
            // A crafted file may hold what no writer stores (a name too long);
            // what imports writes a file that comes back whole.
            if (standalone::jsonToValue(host, json, value, error)) checkRoundTrip(host, writtenFile(host, value));
        } else {
            check(failure.code == 2 || failure.code == 6 || failure.code == 7);
        }
    }
    check(host.liveValueCount() == 0);
    xtraState = XtraState{};
    return 0;
}
