// Reading whole files and standard input, and writing standard output.
#include "cli/streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace tarvex::standalone {

namespace fs = std::filesystem;

bool writeOutput(std::ostream& out, const std::string& bytes, const char* command, std::ostream& errors) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (out) return true;
    errors << command << ": cannot write standard output\n";
    return false;
}

bool readAll(const std::string& path, std::istream& in, std::string& bytes) try {
    if (path == "-") {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !in.bad();
    }
    // A folder opens as a stream on some systems; it holds no bytes to read.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) return false;
    bytes = content.str();
    return true;
} catch (const std::ios_base::failure&) {
    return false;
}

bool readScript(const std::string& name, std::string& text, std::string& reason) {
    if (name == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        reason = "standard input cannot be read";
        return !std::cin.bad();
    }
    std::error_code error;
    if (fs::is_directory(name, error)) {
        reason = "it is a folder";
        return false;
    }
    errno = 0;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) {
        reason = errno != 0 ? std::strerror(errno) : "it cannot be opened";
        return false;
    }
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    if (failed) reason = errno != 0 ? std::strerror(errno) : "a read failed";
    std::fclose(file);
    return !failed;
}

}  // namespace tarvex::standalone
