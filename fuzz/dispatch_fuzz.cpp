// Fuzzes the dispatcher the way a hostile script would call it: any method
// number, any argument count, arguments of every kind (nested lists, texts,
// symbols, floats, the results of earlier calls as file numbers). File names
// come from a small set that stays inside the scratch folder, and texts that
// could be names lose their separators, so no call reaches outside it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

using namespace tarvex;
using tarvex::fuzzing::check;
using tarvex::fuzzing::InputReader;
using tarvex::fuzzing::Session;

constexpr int maxCalls = 48;
constexpr int maxDepth = 4;
constexpr int maxItems = 12;

const char* const kNames[] = {"a.txt",    "b.bin",     "d/e.txt", "d\\f.txt", "@/g.txt", "@/h/i.lst",
                              "@\\j.txt", "d",         "",        "@",        "@/",      "x:y",
                              "./k.txt",  "d/e.txt/z", "m/n/o/p", "@/h/../q", "r.lst",   "./"};
const char* const kWords[] = {"r",    "w",   "W",       "rw",  "s",      "start",    "e",     "end",  "c",  "current",
                              "Unix", "Mac", "Windows", "big", "little", "Motorola", "Intel", "\r\n", "\n", "ab"};
const int32_t kIntegers[] = {
    0, 1, 2, 3, 4, 7, 8, 9, 255, 256, 1023, 1024, 65535, 65536, -1, -2, -256, 2147483647, -2147483647 - 1, 1 << 20};

// A text from the input that can stand as a bare name at worst: no folder
// separator and no drive colon.
std::string contentText(InputReader& in) {
    std::string text = in.bytes(in.byte() % 64);
    for (char& c : text) {
        if (c == '/' || c == '\\' || c == ':') c = '_';
    }
    return text;
}

ScriptValue makeValue(Session& session, InputReader& in, const std::vector<ScriptValue>& earlier, int depth) {
    standalone::StandaloneHost& host = session.host();
    const uint8_t kind = in.byte();
    switch (kind % 11) {
        case 0:
            return host.makeVoid();
        case 1:
            return host.makeInteger(kIntegers[in.byte() % std::size(kIntegers)]);
        case 2:
            return host.makeInteger(static_cast<int32_t>(in.byte()) - 64);
        case 3: {
            const double floats[] = {
                0.0,          0.5,          -0.5,   1.5,   255.5,
                4294967295.0, 4294967296.0, -1e300, 1e300, static_cast<double>(static_cast<int32_t>(in.word()))};
            return host.makeFloat(floats[in.byte() % std::size(floats)]);
        }
        case 4: {
            const std::string name = kNames[in.byte() % std::size(kNames)];
            // "@" names resolve in the movie folder; the others stand in the scratch folder.
            return host.makeString(name.empty() || name[0] == '@' ? name : fuzzing::scratchPath(name));
        }
        case 5:
            return host.makeString(kWords[in.byte() % std::size(kWords)]);
        case 6:
            return host.makeString(contentText(in));
        case 7:
            return host.makeSymbol(kWords[in.byte() % std::size(kWords)]);
        case 8:
        case 9: {
            const bool properties = kind % 11 == 9;
            ScriptValue container = properties ? host.makePropertyList() : host.makeList();
            const int items = depth < maxDepth ? in.byte() % maxItems : 0;
            for (int i = 0; i < items && !in.empty(); ++i) {
                ScriptValue item = makeValue(session, in, earlier, depth + 1);
                if (properties) {
                    ScriptValue name = host.makeSymbol(kWords[in.byte() % std::size(kWords)]);
                    host.addProp(container, name, item);
                    host.release(name);
                } else {
                    host.append(container, item);
                }
                host.release(item);
            }
            return container;
        }
        default:
            if (earlier.empty()) return host.makeVoid();
            return host.retain(earlier[in.byte() % earlier.size()]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    Session session;
    std::vector<ScriptValue> earlier;
    for (int calls = 0; calls < maxCalls && !in.empty(); ++calls) {
        const int32_t number = in.byte() % 52;
        const uint8_t shape = in.byte();
        std::vector<ScriptValue> arguments;
        for (int i = 0; i < shape % 5; ++i) arguments.push_back(makeValue(session, in, earlier, 0));
        // Now and then the host reports another count than it passes.
        const int32_t count = shape & 0x80 ? shape % 4 : static_cast<int32_t>(arguments.size());
        const Session::Result result = session.call(number, arguments, count);
        check(result.status == statusOk || result.status < 0, "a call answers success or a host failure status");
        earlier.push_back(result.value);
        for (const ScriptValue& argument : arguments) session.host().release(argument);
    }
    return 0;
}
