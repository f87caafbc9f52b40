/*
 * Writes pseudo-random bytes to a file in a temporary folder and points the shared xtraState at
 * this object's host. Methods then run through call records filled in by hand for dispatchCall.
 * With several objects alive the newest one's services are in force, and the first one destroyed
 * resets xtraState for all.
 */
#include "method_bench.h"

#include <fstream>
#include <random>
#include <utility>

#include "bytedata/byte_lists.h"
#include "host/xtra_state.h"
#include "methods/dispatch.h"

namespace tarvex::bench {

MethodBench::MethodBench(const char* folderName, uint32_t bytes, bool noZeroBytes)
    : folder_(std::filesystem::temp_directory_path() / folderName) {
    xtraState.services = host_.directServices();
    std::filesystem::create_directories(folder_);
    file_ = (folder_ / "data.bin").string();
    // Seeded with the size, so equal sizes and flags give equal bytes in every run.
    std::mt19937 random(bytes);
    content_.resize(bytes);
    for (char& c : content_) c = static_cast<char>(noZeroBytes ? 1 + random() % 255 : random() & 0xFF);
    std::ofstream(file_, std::ios::binary).write(content_.data(), static_cast<std::streamsize>(content_.size()));
}

MethodBench::~MethodBench() {
    xtraState = XtraState{};
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

ScriptValue MethodBench::contentList() {
    ScriptValue list = host_.makeList();
    for (const char c : content_) appendByteToList(list, static_cast<uint8_t>(c));
    return list;
}

void MethodBench::call(int32_t method, std::vector<ScriptValue> arguments) {
    host_.release(callForResult(method, std::move(arguments)));
}

ScriptValue MethodBench::callForResult(int32_t method, std::vector<ScriptValue> arguments) {
    CallRecord record{};
    record.methodNumber = method;
    record.result = host_.makeVoid();
    record.argumentCount = static_cast<int32_t>(arguments.size());
    record.arguments = arguments.data();
    dispatchCall(nullptr, &record);
    // Released only after the dispatch, since the record points into this vector.
    for (ScriptValue& argument : arguments) host_.release(argument);
    return record.result;
}

}  // namespace tarvex::bench
