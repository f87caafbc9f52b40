// `tarvex inspect`: prints a list file's records as an indented tree.
#include "inspect.h"

namespace tarvex::standalone {

int inspectListFile(const std::string& path, const std::string& key, std::ostream& out, std::ostream& errors) {
    (void)path;
    (void)key;
    (void)out;
    errors << "tarvex inspect: not available yet\n";
    return 1;
}

}  // namespace tarvex::standalone
