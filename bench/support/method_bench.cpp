#include "method_bench.h"

#include <fstream>
#include <random>
#include <utility>

#include "bytedata/byte_lists.h"
#include "host/xtra_state.h"
#include "methods/dispatch.h"

namespace tarvex::bench {

MethodBench::MethodBench(const char* folderName, uint32_t bytes, bool noZeroBytes)
    : folder_(std::string(folderName) + "-") {
    xtraState.services = host_.directServices();
    file_ = folder_.file("data.bin");
    std::mt19937 random(bytes);
    content_.resize(bytes);
    for (char& c : content_) c = static_cast<char>(noZeroBytes ? 1 + random() % 255 : random() & 0xFF);
    std::ofstream(file_, std::ios::binary).write(content_.data(), static_cast<std::streamsize>(content_.size()));
}

MethodBench::~MethodBench() { xtraState = XtraState{}; }

ScriptValue MethodBench::contentList() {
    ScriptValue list = host_.makeList();
    for (const char c : content_) appendByteToList(list, static_cast<uint8_t>(c));
    return list;
}

bool MethodBench::holds(ScriptValue list, const std::string& bytes) {
    if (host_.typeOf(list) != typeList || host_.countOf(list) != static_cast<int32_t>(bytes.size())) return false;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (host_.integerOf(host_.itemAt(list, static_cast<int32_t>(i + 1))) != static_cast<uint8_t>(bytes[i]))
            return false;
    return true;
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
    for (ScriptValue& argument : arguments) host_.release(argument);
    return record.result;
}

}  // namespace tarvex::bench
