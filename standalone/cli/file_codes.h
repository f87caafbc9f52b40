// What the result codes of the whole-file methods say, for messages.
#pragma once

#include <cstdint>

namespace tarvex::standalone {

// What tvReadFile's and tvWriteFile's codes say: "no such file" for 1, ...
const char* codeText(int32_t code);

}  // namespace tarvex::standalone
