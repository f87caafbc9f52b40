// `tarvex inspect`: prints a list file's records as an indented tree, one line
// each: the record's offset, then, indented by its depth, its property name,
// type, entry count or value. It reads the file itself with the list file's
// own walk, so it shows exactly where and why a file would not load.
#include "listtools/list_view.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "cipher/blowfish.h"
#include "listfile/list_record.h"
#include "listfile/list_walk.h"
#include "listtools/list_input.h"

namespace tarvex::standalone {
namespace {

// The longest piece of a text shown on its line.
constexpr size_t shownTextBytes = 64;

// A text on one line: control bytes and bytes outside ASCII as \xNN, a long
// text cut short.
std::string shown(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size() && i < shownTextBytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > shownTextBytes) out += "...";
    return out;
}

std::string quoted(std::string_view text) { return '"' + shown(text) + '"'; }

std::string number(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

const char* typeName(int32_t typeCode) {
    switch (typeCode) {
        case 0:
            return "void";
        case 1:
            return "integer";
        case 2:
            return "symbol";
        case 3:
            return "string";
        case 6:
            return "float";
        case 7:
            return "list";
        case 10:
            return "property list";
        default:
            return nullptr;
    }
}

std::string entries(int32_t count) { return std::to_string(count) + (count == 1 ? " entry" : " entries"); }

// Prints each record as the walk hands it on.
class Printer final : public ListVisitor {
public:
    // `stream`, when given, is the source whose failed reads are no bad record.
    Printer(std::ostream& out, const StreamSource* stream) : out_(out), stream_(stream) {}

    uint32_t records() const { return records_; }

    bool container(const ListRecord& record, const EntryName* name, uint64_t offset, int32_t depth) override {
        ++records_;
        line(offset, depth, name) << typeName(record.typeCode) << ", " << entries(record.count) << '\n';
        return true;
    }
    void endContainer() override {}

    bool element(const ListRecord& record, const EntryName* name, const char* text, uint64_t offset,
                 int32_t depth) override {
        ++records_;
        std::ostream& out = line(offset, depth, name);
        switch (record.typeCode) {
            case 0:
                out << "void";
                break;
            case 1:
                out << "integer " << record.intValue;
                break;
            case 6:
                out << "float " << number(record.floatValue);
                break;
            case 2:
            case 3: {
                const std::string_view value(text);
                out << (record.typeCode == 2 ? "symbol #" + shown(value) : "string " + quoted(value)) << " ("
                    << record.payloadLength << (record.payloadLength == 1 ? " byte" : " bytes") << ')';
                break;
            }
            default:
                out << "unknown type " << record.typeCode << ": read as an entry that adds nothing";
                break;
        }
        out << '\n';
        return true;
    }

    void bad(BadRecord why, const ListRecord* record, uint64_t offset, int32_t depth) override {
        if (stream_ && stream_->failed()) return;
        std::ostream& out = line(offset, depth, nullptr) << "BAD RECORD: " << badRecordText(why);
        if (record && why == BadRecord::wrongMagic) {
            char magic[16];
            std::snprintf(magic, sizeof magic, "0x%08X", static_cast<uint32_t>(record->magic));
            out << " (magic " << magic << ")";
        } else if (record && why == BadRecord::textTooLong) {
            out << " (" << static_cast<uint32_t>(record->payloadLength) << " bytes)";
        } else if (record && why == BadRecord::tooDeep) {
            out << " (more than " << maxListDepth << " levels)";
        } else if (record && why == BadRecord::notContainer) {
            out << " (type " << record->typeCode << ")";
        }
        out << '\n';
    }

    char* textBuffer(uint32_t size) override { return texts_.get(size); }

private:
    std::ostream& line(uint64_t offset, int32_t depth, const EntryName* name) {
        char at[24];
        std::snprintf(at, sizeof at, "%10llu  ", static_cast<unsigned long long>(offset));
        out_ << at << std::string(2 * static_cast<size_t>(depth > 0 ? depth - 1 : 0), ' ');
        if (name) {
            const std::string_view text(name->text);
            if (name->nameType == 3)
                out_ << quoted(text) << ": ";
            else if (name->nameType == 0 || name->nameType == 2)
                out_ << '#' << shown(text) << ": ";
            else
                out_ << "(name of type " << name->nameType << "): ";
        }
        return out_;
    }

    std::ostream& out_;
    const StreamSource* stream_;
    uint32_t records_ = 0;
    TextRoom texts_;
};

// Prints the records of `source`, then what became of them. -1, with nothing
// more printed, when `stream` failed a read.
int inspectSource(RecordSource& source, uint64_t size, const std::string& key, std::ostream& out,
                  const StreamSource* stream) {
    const auto cipher = listCipher(key);
    Printer printer(out, stream);
    const int32_t code = walkListFile(source, printer, cipher.get());
    if (stream && stream->failed()) return -1;
    if (code == 0 && source.remaining() > 0)
        out << source.remaining() << " bytes after the last entry, not part of the list\n";
    out << printer.records() << (printer.records() == 1 ? " record, " : " records, ") << size
        << " bytes: " << (code == 0 ? "a good list file" : "will not load") << " (tvReadList code " << code << ")\n";
    return code == 0 ? 0 : 1;
}

}  // namespace

int inspectListBytes(std::string_view bytes, const std::string& key, std::ostream& out) {
    MemorySource source(bytes);
    return inspectSource(source, bytes.size(), key, out, nullptr);
}

int inspectListStream(std::istream& in, const std::string& name, const std::string& key, std::ostream& out,
                      std::ostream& errors) {
    StreamSource source(in);
    const int status = source.failed() ? -1 : inspectSource(source, source.size(), key, out, &source);
    if (status >= 0) return status;
    errors << "tarvex inspect: cannot read " << name << '\n';
    return 1;
}

int inspectListFile(const std::string& path, const std::string& key, std::ostream& out, std::ostream& errors) {
    // Some systems open a folder as a stream that reads nothing; it is no
    // list file, not an empty one.
    std::error_code error;
    const bool folder = std::filesystem::is_directory(path, error);
    std::ifstream in(path, std::ios::binary);
    if (folder || !in) {
        errors << "tarvex inspect: cannot open " << path << '\n';
        return 1;
    }
    return inspectListStream(in, path, key, out, errors);
}

}  // namespace tarvex::standalone
