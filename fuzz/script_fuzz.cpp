// Fuzzes the script parser and interpreter.
#include <cstddef>
#include <cstdint>

#include "script_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tarvex::lingo::fuzzing::runScriptFuzzInput(data, size);
    return 0;
}
