// A model of a file a script holds, on plain bytes: its content, its
// pointer, the code the last call stored and the two settings, with every
// open-file operation written out from what the methods are documented to do.
// No file, no host and no code of the library: the differential test holds
// the library's operations against it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvex::model {

// Codes as scripts see them.
constexpr int32_t ok = 0, readFailed = 2, heldOpen = 3, noMemory = 6, nothingRead = 8;

// The two process-wide settings the operations read, for every file at once.
struct Settings {
    bool highByteFirst = false;
    std::string lineEnd = "\r\n";

    // By the word's first letter: M or m Mac (CR), U or u Unix (LF), anything
    // else Windows (CR LF).
    void setReturnStyle(const std::string& word) {
        const char first = word.empty() ? '\0' : word[0];
        lineEnd = first == 'M' || first == 'm' ? "\r" : first == 'U' || first == 'u' ? "\n" : "\r\n";
    }
};

class HeldBytes {
public:
    HeldBytes(std::string bytes, const Settings& settings) : bytes_(std::move(bytes)), settings_(&settings) {}

    const std::string& bytes() const { return bytes_; }
    uint32_t pointer() const { return pointer_; }
    int32_t code() const { return code_; }
    void setCode(int32_t code) { code_ = code; }

    // --- Reading. A text comes back as the script gets it: up to its first
    // zero byte. nullopt stands for no text at all.

    // The line at the pointer, without its line end (CR, LF, CR LF or LF
    // CR); the pointer goes behind the line end. 8 at the end of the file
    // (the pointer then at the end), 6 without memory for the line (the
    // pointer stays).
    std::optional<std::string> readLine(bool memory) {
        const uint32_t start = pointer_;
        const uint32_t size = this->size();
        if (start >= size) {
            pointer_ = size;
            return fail(nothingRead);
        }
        uint32_t end = start;
        while (end < size && !isLineEnd(at(end))) ++end;
        if (!memory) return fail(noMemory);
        const std::string line = bytes_.substr(start, end - start);
        if (end == size) {
            pointer_ = size;
        } else {
            pointer_ = end + 1;
            if (end + 1 < size && isLineEnd(at(end + 1)) && at(end + 1) != at(end)) ++pointer_;
        }
        return give(line);
    }

    // The text up to the next occurrence of `chunk` (ASCII letters in either
    // case, at most 256 bytes long); the pointer goes behind it. 8 when not
    // found, 6 without memory for the text; the pointer then stays.
    std::optional<std::string> readChunk(const std::string& chunk, bool memory) {
        const std::optional<uint32_t> found = find(chunk);
        if (!found) return fail(nothingRead);
        if (!memory) return fail(noMemory);
        const std::string before = bytes_.substr(std::min(pointer_, size()), *found - pointer_);
        pointer_ = *found + static_cast<uint32_t>(chunk.size());
        return give(before);
    }

    // Puts the pointer on the occurrence, or behind it; stores nothing.
    bool seekText(const std::string& text, bool after) {
        const std::optional<uint32_t> found = find(text);
        if (!found) return false;
        pointer_ = *found + (after ? static_cast<uint32_t>(text.size()) : 0);
        return true;
    }

    // Up to `count` bytes (negative: the rest); nothing, and nothing
    // stored, when none were asked for or, for the rest, none are left, or
    // without memory.
    std::optional<std::string> readText(int32_t count, bool memory) {
        const uint32_t left = remaining();
        if (count == 0 || (count < 0 && left == 0) || !memory) return std::nullopt;
        const uint32_t taken = count < 0 ? left : std::min(left, static_cast<uint32_t>(count));
        const std::string text = bytes_.substr(std::min(pointer_, size()), taken);
        pointer_ += taken;
        return give(text);
    }

    // The bytes as the list literal the host prints, after the code stored
    // (0; 2 for a count of 0, which reads nothing).
    std::string readBin(int32_t count) {
        if (count == 0) {
            code_ = readFailed;
            return std::to_string(code_) + "[]";
        }
        const uint32_t left = remaining();
        const uint32_t taken = count < 0 ? left : std::min(left, static_cast<uint32_t>(count));
        std::string shown = "[";
        for (uint32_t i = 0; i < taken; ++i)
            shown += (i ? ", " : "") + std::to_string(static_cast<uint8_t>(at(pointer_ + i)));
        pointer_ += taken;
        code_ = ok;
        return std::to_string(code_) + shown + "]";
    }

    // A number of `width` bytes in the byte order; 0 and code 2 when fewer
    // remain (those are consumed all the same).
    uint32_t readNumber(uint32_t width) {
        const uint32_t left = remaining();
        if (left < width) {
            pointer_ += left;
            code_ = readFailed;
            return 0;
        }
        uint32_t value = 0;
        for (uint32_t i = 0; i < width; ++i) {
            const uint32_t byte = static_cast<uint8_t>(at(pointer_ + i));
            value |= byte << (8 * (settings_->highByteFirst ? width - 1 - i : i));
        }
        pointer_ += width;
        code_ = ok;
        return value;
    }

    // --- Writing. Over what stands at the pointer, the file growing (with
    // zero bytes up to the pointer where it stood past the end), the pointer
    // behind them; or inserted at the pointer, which then stands at the end
    // of the file, storing 0 when bytes stood behind it (at or past the end
    // an insert is a plain write and stores nothing).

    void write(const std::string& data, bool insert) {
        const uint32_t size = this->size();
        if (insert && pointer_ < size) {
            bytes_.insert(pointer_, data);
            pointer_ = this->size();
            code_ = ok;
            return;
        }
        if (data.empty()) return;
        if (pointer_ > size) bytes_.resize(pointer_, '\0');
        bytes_.replace(pointer_, std::min<size_t>(data.size(), this->size() - pointer_), data);
        pointer_ += static_cast<uint32_t>(data.size());
    }

    // The text and the line end of the return style, when there is memory
    // for them: true; else false and nothing written.
    bool writeLine(const std::string& text, bool insert, bool memory) {
        if (!memory) return false;
        write(text + settings_->lineEnd, insert);
        return true;
    }

    // A list's bytes, the low 8 bits of each element. Without memory for
    // them nothing is written: 0 for a write, 6 for an insert.
    int32_t writeBin(const std::vector<int32_t>& elements, bool insert, bool memory) {
        if (!memory) return insert ? noMemory : 0;
        std::string data;
        for (const int32_t e : elements) data += static_cast<char>(e & 0xFF);
        write(data, insert);
        return 1;
    }

    // The low 8 x `width` bits of `value` in the byte order; stores and gives
    // 0.
    int32_t writeNumber(int32_t value, uint32_t width, bool insert) {
        std::string data(width, '\0');
        for (uint32_t i = 0; i < width; ++i) {
            const uint32_t shift = 8 * (settings_->highByteFirst ? width - 1 - i : i);
            data[i] = static_cast<char>((static_cast<uint32_t>(value) >> shift) & 0xFF);
        }
        write(data, insert);
        code_ = ok;
        return code_;
    }

    // --- The pointer and the length.

    // From the start (a word starting with B, b, S or s), the end (E, e) or
    // the pointer; a place before the start is refused.
    bool move(int32_t distance, const std::string& word) {
        const char first = word.empty() ? '\0' : word[0];
        const int64_t origin = std::string("BbSs").find(first) != std::string::npos ? 0
                               : (first == 'E' || first == 'e')                     ? size()
                                                                                    : pointer_;
        const int64_t target = origin + distance;
        if (target < 0) return false;
        pointer_ = static_cast<uint32_t>(target);
        return true;
    }
    void clear() {
        bytes_.clear();
        pointer_ = 0;
    }
    // Cuts the file at the pointer, or makes it grow to the pointer.
    void end() { bytes_.resize(pointer_, '\0'); }
    // Closed and opened again: the pointer at 0, the open's code stored.
    void reopen() {
        pointer_ = 0;
        code_ = ok;
    }
    // A whole-file method on the held file is refused: 3 for a text, written
    // or read, 2 and no bytes for a binary read.
    void wholeFileRefused(bool binaryRead) { code_ = binaryRead ? readFailed : heldOpen; }

private:
    uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
    uint32_t remaining() const { return pointer_ < size() ? size() - pointer_ : 0; }
    char at(uint32_t position) const { return bytes_[position]; }
    static bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
    static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

    std::optional<std::string> give(const std::string& text) {
        code_ = ok;
        return text.substr(0, text.find('\0'));
    }
    std::optional<std::string> fail(int32_t code) {
        code_ = code;
        return std::nullopt;
    }

    // Where the text first occurs from the pointer on: letters in either
    // case, every other byte the same. The empty text occurs at the pointer;
    // a text longer than 256 bytes nowhere, nor one with a zero byte in it.
    std::optional<uint32_t> find(const std::string& text) const {
        if (text.size() > 256) return std::nullopt;
        if (text.empty()) return pointer_;
        for (uint64_t from = pointer_; from + text.size() <= size(); ++from) {
            bool same = true;
            for (size_t i = 0; same && i < text.size(); ++i) {
                const char c = at(static_cast<uint32_t>(from + i));
                same = c != '\0' && lower(c) == lower(text[i]);
            }
            if (same) return static_cast<uint32_t>(from);
        }
        return std::nullopt;
    }

    std::string bytes_;
    uint32_t pointer_ = 0;
    int32_t code_ = 0;
    const Settings* settings_;
};

}  // namespace tarvex::model
