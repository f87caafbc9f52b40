// Reading a method table text.
#include "loader/method_table.h"

namespace tarvex::standalone {

namespace {

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// One "* " line: name, then "type name" arguments separated by commas, a lone
// "*" for optional ones, then " -- " and a description.
MethodInfo parseMethodLine(const std::string& line, int32_t number) {
    MethodInfo method;
    method.number = number;
    std::string declaration = line.substr(2);
    const size_t description = declaration.find(" --");
    if (description != std::string::npos) declaration.resize(description);
    declaration = trim(declaration);
    const size_t nameEnd = declaration.find(' ');
    method.name = declaration.substr(0, nameEnd);
    if (nameEnd == std::string::npos) return method;
    const std::string arguments = declaration.substr(nameEnd + 1);
    size_t start = 0;
    while (start <= arguments.size()) {
        size_t end = arguments.find(',', start);
        if (end == std::string::npos) end = arguments.size();
        const std::string argument = trim(arguments.substr(start, end - start));
        if (argument == "*") {
            method.moreOptional = true;
        } else if (!argument.empty()) {
            const size_t space = argument.find(' ');
            method.argumentTypes.push_back(argument.substr(0, space));
            method.argumentNames.push_back(space == std::string::npos ? std::string() : trim(argument.substr(space)));
        }
        start = end + 1;
    }
    return method;
}

}  // namespace

std::vector<MethodInfo> parseMethodTable(const std::string& text) {
    std::vector<MethodInfo> methods;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.rfind("* ", 0) == 0)
            methods.push_back(parseMethodLine(line, static_cast<int32_t>(methods.size()) + 1));
        start = end + 1;
    }
    return methods;
}

}  // namespace tarvex::standalone
