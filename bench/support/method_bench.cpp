/*
 * Gives method benchmarks a host, a file of known bytes and a way to call methods by number
 * through dispatchCall(). The constructor puts the host's services into the global xtraState and
 * the destructor resets it, so calls belong within the object's lifetime and two objects must not
 * overlap.
 */
#include "method_bench.h"

#include <filesystem>
#include <random>
#include <utility>

#include "first_call.h"
#include "host/xtra_state.h"
#include "methods/dispatch.h"
#include "test_files.h"

namespace tarvex::bench {

MethodBench::MethodBench(const char* fileName, uint32_t bytes, bool noZeroBytes)
    : file_((std::filesystem::path(runFolder()) / fileName).string()) {
    xtraState.services = host_.directServices();
    if (firstCallChild()) {
        content_ = testing::readFileBytes(file_);
        return;
    }
    // Seeded with the size, so the same size gives the same bytes in every run.
    std::mt19937 random(bytes);
    content_.resize(bytes);
    // Without zeros the range is 1 to 255: a remainder of 0 gives 1, and 254 gives 255.
    for (char& c : content_) c = static_cast<char>(noZeroBytes ? 1 + random() % 255 : random() & 0xFF);
    testing::writeFileBytes(file_, content_);
}

MethodBench::~MethodBench() { xtraState = XtraState{}; }

ScriptValue MethodBench::contentList() { return listWithLibraryCalls(content_); }

ScriptValue MethodBench::listWithLibraryCalls(const std::string& bytes) {
    ValueService* values = host_.secondValue();
    ListService* lists = host_.lists();
    ScriptValue made[256];
    bool have[256] = {};
    ScriptValue list{};
    lists->ops->newList(lists, &list);
    for (const char c : bytes) {
        // Unsigned first, since a negative char would index before the arrays.
        const uint8_t byte = static_cast<uint8_t>(c);
        if (!have[byte]) {
            values->ops->integerToValue(values, byte, &made[byte]);
            have[byte] = true;
        }
        lists->ops->listAppend(lists, &list, &made[byte]);
    }
    // Each distinct byte's value was made once and appended as often as needed, so it is released
    // once, after the last append.
    for (int b = 0; b < 256; ++b)
        if (have[b]) values->ops->releaseValue(values, &made[b]);
    return list;
}

bool MethodBench::holds(ScriptValue list, const std::string& bytes) {
    if (host_.typeOf(list) != typeList || host_.countOf(list) != static_cast<int32_t>(bytes.size())) return false;
    // List positions start at 1, so byte 0 is compared with item 1.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (host_.integerOf(host_.itemAt(list, static_cast<int32_t>(i + 1))) != static_cast<uint8_t>(bytes[i]))
            return false;
    return true;
}

void MethodBench::call(int32_t method, std::vector<ScriptValue> arguments) {
    host_.release(callForResult(method, std::move(arguments)));
}

// Takes over the arguments and releases them after the call, while the result is the caller's to
// release. It starts as void, which is what a method that sets no result returns.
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
