// Fuzzes the script parser and interpreter, with the real library's methods.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>

#include "script_fuzz_input.h"

// Each input loads and closes the library; a reference held here for the
// whole run keeps it mapped, since libFuzzer's coverage counters for its code
// must outlive every input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dlopen(TARVEX_XTRA_PATH, RTLD_NOW);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tarvex::lingo::fuzzing::runScriptFuzzInput(data, size);
    return 0;
}
