// Reading whole files and standard input, and writing standard output.
#include "cli/streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

namespace tarvex::standalone {

namespace fs = std::filesystem;

// The test comes after the flush because a buffered stream can take bytes without trouble and meet
// a full disk or a closed pipe only when it passes them on.
bool writeOutput(std::ostream& out, std::string_view bytes, const char* command, std::ostream& errors) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (out) return true;
    errors << command << ": cannot write standard output\n";
    return false;
}

// A failed stream stays failed until it is cleared, so one test at the end also catches a print
// that failed earlier.
bool standardOutputWritten(const char* command) {
    std::cout.flush();
    if (std::cout) return true;
    std::cerr << command << ": cannot write standard output\n";
    return false;
}

namespace {

constexpr size_t blockBytes = 64 * 1024;

// All of `in`, a block at a time: standard input is read with one call of
// the system a block, not a character at a time.
bool readStream(std::istream& in, std::string& bytes) {
    char buffer[blockBytes];
    while (in.read(buffer, sizeof buffer), in.gcount() > 0) bytes.append(buffer, static_cast<size_t>(in.gcount()));
    // The last, shorter block sets eofbit and failbit as well, so only badbit tells a read error
    // from the plain end of input.
    return !in.bad();
}

}  // namespace

bool readWhole(const std::string& path, std::istream& in, std::string& bytes, std::string& reason) {
    // Emptied before anything can fail, so no old content survives; after a failed read it may
    // hold the bytes that came before the failure.
    bytes.clear();
    if (path == "-") {
        if (readStream(in, bytes)) return true;
        reason = "standard input cannot be read";
        return false;
    }
    // A folder opens as a stream on some systems; it holds no bytes to read.
    std::error_code error;
    // An error here is passed over: a missing path counts as no folder, and fopen below then gives
    // the reason.
    if (fs::is_directory(path, error)) {
        reason = "it is a folder";
        return false;
    }
    // Zeroed because the C standard does not make fopen set errno; a zero after a failure picks
    // the fixed text instead of a stale reason.
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        reason = errno != 0 ? std::strerror(errno) : "it cannot be opened";
        return false;
    }
    const uintmax_t size = fs::file_size(path, error);
    // The size only saves reallocations. The loop reads to the end whatever it was, so a file that
    // grows or has no known size is still read whole.
    if (!error && size < bytes.max_size()) bytes.reserve(static_cast<size_t>(size));
    char buffer[blockBytes];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    // Taken before fclose, which may change errno.
    if (failed) reason = errno != 0 ? std::strerror(errno) : "a read failed";
    std::fclose(file);
    return !failed;
}

bool readAll(const std::string& path, std::istream& in, std::string& bytes) {
    std::string reason;
    return readWhole(path, in, bytes, reason);
}

bool writeFile(const std::string& path, const std::string& bytes, std::string& reason) {
    errno = 0;
    // "wb" empties an existing file at once, so a write that fails later does not leave the old
    // content in place.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        reason = errno != 0 ? std::strerror(errno) : "it cannot be created";
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fwrite may leave bytes in the buffer, and fclose then writes them, so its result counts too.
    // It runs on its own line so that the file is closed even after a short write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) reason = errno != 0 ? std::strerror(errno) : "a write failed";
    return written && closed;
}

}  // namespace tarvex::standalone
