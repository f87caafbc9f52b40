// The method table text a library registers, read as the host reads it: the
// methods by name and number, with their declared arguments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvex::standalone {

// One method of the registered method table.
struct MethodInfo {
    std::string name;
    int32_t number = 0;                      // 1 to 49
    std::vector<std::string> argumentTypes;  // "string", "integer", "float", "list"
    std::vector<std::string> argumentNames;
    bool moreOptional = false;  // a lone "*" closes the argument list
};

// The methods of a method table text, numbered from 1 in the order of its
// "* " lines.
std::vector<MethodInfo> parseMethodTable(const std::string& text);

}  // namespace tarvex::standalone
