// Fuzzes the script parser and interpreter, with the real library's methods.
#include <cstddef>
#include <cstdint>

#include "script_fuzz_input.h"

#if !defined(_WIN32)
#include <dlfcn.h>

#include <vector>

// Each input loads and closes the library; a reference held here for the
// whole run keeps it mapped, since libFuzzer's coverage counters for its code
// must outlive every input. (The replay of the seeds, on both builds, needs
// no such hold.)
//
// The fuzzer's own defaults come first, so that flags given on the command
// line still decide. Its input scheduler counts as rare every feature seen in
// fewer than 255 inputs and looks each feature of every run up in that list
// one by one: with this target's tens of thousands of features that search
// took 25 % of a run's time, and 43 % of a pass over a found corpus. Features
// seen in fewer than 16 inputs, at least the 20 rarest, keep the search short;
// in runs of 90 s side by side the target reached as much coverage this way
// as with the defaults.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    dlopen(TARVEX_XTRA_PATH, RTLD_NOW);
    static char threshold[] = "-entropic_feature_frequency_threshold=16";
    static char rarest[] = "-entropic_number_of_rarest_features=20";
    static std::vector<char*> arguments;
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + (*argc > 0 ? 1 : 0), {threshold, rarest});
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size() - 1);
    *argv = arguments.data();
    return 0;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tarvex::lingo::fuzzing::runScriptFuzzInput(data, size);
    return 0;
}
