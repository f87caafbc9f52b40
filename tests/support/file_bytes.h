// Whole files as byte strings, for tests that set up or check files directly.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace tarvex::testing {

// The file's bytes; empty when it cannot be read.
inline std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Replaces the file's content with `bytes`, creating it when it is missing.
inline void writeFileBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tarvex::testing
