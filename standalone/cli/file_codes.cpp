// The whole-file methods' result codes in words.
#include "cli/file_codes.h"

namespace tarvex::standalone {

// Turns a whole-file result code into a fixed phrase for messages; codes 1 to 6 have their own,
// and any other value, 0 and negatives included, gives "failed", so the result is never null.
const char* codeText(int32_t code) {
    switch (code) {
        case 1:
            return "no such file";
        case 2:
            return "the file could not be read";
        case 3:
            return "the file could not be opened or created";
        case 4:
            return "a write failed";
        case 5:
            return "a folder on its path could not be created";
        case 6:
            return "out of memory";
        default:
            return "failed";
    }
}

}  // namespace tarvex::standalone
