// Fuzzes the script parser and interpreter, with the real library's methods.
#include <cstddef>
#include <cstdint>

#include "script_fuzz_input.h"

#if !defined(_WIN32)
#include <dlfcn.h>

// Each input loads and closes the library; a reference held here for the
// whole run keeps it mapped, since libFuzzer's coverage counters for its code
// must outlive every input. (The replay of the seeds, on both builds, needs
// no such hold.)
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dlopen(TARVEX_XTRA_PATH, RTLD_NOW);
    return 0;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tarvex::lingo::fuzzing::runScriptFuzzInput(data, size);
    return 0;
}
