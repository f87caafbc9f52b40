// One fuzz input run as a script: any bytes, on the stand-alone host's values
// with three stub methods in place of the library. Steps, text sizes and
// nesting are bounded, so every input ends quickly. Shared by the fuzz target
// and the test that replays its seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "host/ascii_case.h"
#include "host_services.h"
#include "script_interpreter.h"
#include "script_syntax.h"

namespace tarvex::script::fuzzing {

using tarvex::HostStatus;
using tarvex::ScriptValue;
using tarvex::standalone::MethodInfo;
using tarvex::standalone::StandaloneHost;

// tvFileResult answers 0, tvEcho gives back its first argument, tvFail fails
// with a host status.
class StubMethods : public tarvex::script::ScriptMethods {
public:
    explicit StubMethods(StandaloneHost& host) : host_(host) {
        methods_[0] = {"tvFileResult", 1, {}, {}, false};
        methods_[1] = {"tvEcho", 2, {"list"}, {"Data"}, true};
        methods_[2] = {"tvFail", 3, {"integer"}, {"fileNum"}, false};
    }
    const MethodInfo* find(const std::string& name) const override {
        for (const MethodInfo& m : methods_) {
            if (tarvex::equalIgnoringAsciiCase(m.name, name)) return &m;
        }
        return nullptr;
    }
    HostStatus call(int32_t number, std::vector<ScriptValue>& arguments, ScriptValue& result) override {
        if (number == 1) result = host_.makeInteger(0);
        if (number == 2) result = host_.retain(arguments[0]);
        return number == 3 ? tarvex::standalone::statusWrongType : tarvex::statusOk;
    }

private:
    StandaloneHost& host_;
    MethodInfo methods_[3];
};

// Runs one input as a script with every limit tight.
inline void runScriptFuzzInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return;
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    StandaloneHost host;
    StubMethods methods(host);
    std::ostringstream out, errors;
    tarvex::script::RunLimits limits;
    limits.maxSteps = 2000;
    limits.maxTextBytes = size_t{1} << 12;
    limits.maxNesting = 100;
    limits.maxCompareItems = uint64_t{1} << 14;
    // The first byte also decides whether errors stop the run.
    tarvex::script::Interpreter interpreter(host, &methods, out, errors, "fuzz.ls", size > 0 && (data[0] & 1), limits);
    interpreter.run(tarvex::script::parseScript(source));
}

}  // namespace tarvex::script::fuzzing
