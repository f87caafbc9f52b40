// List files as JSON: a visitor of the library's record walk that writes the
// JSON of each entry as the walk hands it on, keeping the kind of every
// property name, so that no more of the value is held than its largest text.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "listfile/list_record.h"
#include "listfile/list_walk.h"
#include "listtools/json_mapping.h"
#include "listtools/json_scalars.h"
#include "listtools/list_input.h"

namespace tarvex::standalone {
namespace {

// JSON goes on in pieces of about this size.
constexpr size_t pieceBytes = 64 * 1024;

// Where the JSON goes: held in memory, or up to a limit past which it is only
// checked; or written to a stream a piece at a time.
class JsonOutput {
public:
    explicit JsonOutput(size_t holdLimit) : limit_(holdLimit) {}
    explicit JsonOutput(std::ostream& out) : out_(&out) {}

    std::string& text() { return text_; }
    // True once the held JSON passed the limit: what is held is no longer all of it.
    bool overflowed() const { return overflowed_; }
    // True once the stream refused a piece.
    bool failed() const { return failed_; }

    void put(char c) { text_ += c; }
    void put(std::string_view text) { text_.append(text); }
    void put(size_t count, char c) { text_.append(count, c); }

    // Hands on what has gathered once it is a piece; false once the stream refused one.
    bool spill() { return text_.size() < pieceBytes ? !failed_ : flush(); }
    // Hands on all that has gathered.
    bool flush() {
        if (out_) {
            if (!failed_ && !text_.empty())
                failed_ = !out_->write(text_.data(), static_cast<std::streamsize>(text_.size()));
            text_.clear();
        } else if (overflowed_ || text_.size() > limit_) {
            overflowed_ = true;
            text_.clear();
        }
        return !failed_;
    }

private:
    std::ostream* out_ = nullptr;
    size_t limit_ = 0;
    bool overflowed_ = false;
    bool failed_ = false;
    std::string text_;
};

// What the writer stores for a property name that is neither a symbol nor a
// string: its type code and no text. The reader gives it the empty symbol.
const char* unnamedKind(int32_t nameType) {
    switch (nameType) {
        case typeVoid:
            return "void";
        case typeInteger:
            return "integer";
        case typeFloat:
            return "float";
        case typeList:
            return "list";
        case typePropertyList:
            return "propList";
        default:
            return nullptr;
    }
}

// Writes each entry as the walk hands it on: each entry of a list or property
// list on a line of its own, indented by two spaces a level, a pair [NAME,
// VALUE], a symbol and every other value on the line where it begins; or all
// on one line.
class JsonWriter final : public ListVisitor {
public:
    JsonWriter(JsonOutput& output, bool oneLine) : output_(&output), oneLine_(oneLine) {}

    ExportFailure& failure() { return failure_; }

    // Begins again on `output`, for another walk; the text buffer is kept.
    void restart(JsonOutput& output) {
        output_ = &output;
        open_.clear();
        failure_ = ExportFailure{};
    }

    bool container(const ListRecord& record, const EntryName* name, uint64_t, int32_t) override {
        begin(name);
        const bool properties = record.typeCode == typePropertyList;
        if (properties) member("propList");
        output_->put('[');
        open_.push_back(Level{properties, 0});
        return output_->spill();
    }

    void endContainer() override {
        const Level level = open_.back();
        open_.pop_back();
        if (level.entries > 0) newLine();
        output_->put(level.properties ? "]}" : "]");
        end();
    }

    bool element(const ListRecord& record, const EntryName* name, const char* text, uint64_t, int32_t) override {
        switch (record.typeCode) {
            case typeVoid:
                begin(name);
                output_->put("null");
                break;
            case typeInteger: {
                begin(name);
                char digits[16];
                const auto made = std::to_chars(digits, digits + sizeof digits, record.intValue);
                output_->put(std::string_view(digits, static_cast<size_t>(made.ptr - digits)));
                break;
            }
            case typeFloat:
                begin(name);
                if (std::isfinite(record.floatValue)) {
                    output_->put(nlohmann::json(record.floatValue).dump());
                } else {
                    member("float");
                    string(specialFloatName(record.floatValue));
                    output_->put('}');
                }
                break;
            case typeString:
                begin(name);
                string(text);
                break;
            case typeSymbol:
                begin(name);
                member("symbol");
                string(text);
                output_->put('}');
                break;
            default:
                // The reader adds nothing for a type it does not know.
                return true;
        }
        end();
        return output_->spill();
    }

    void bad(BadRecord why, const ListRecord*, uint64_t offset, int32_t) override {
        failure_.reason = badRecordText(why);
        failure_.offset = offset;
    }

    char* textBuffer(uint32_t size) override { return texts_.get(size); }

private:
    // An open list or property list, and how many entries it has shown.
    struct Level {
        bool properties;
        size_t entries;
    };

    void newLine() {
        if (oneLine_) return;
        output_->put('\n');
        output_->put(2 * open_.size(), ' ');
    }

    // The start of an object with one member, up to the member's value.
    void member(std::string_view name) {
        output_->put("{\"");
        output_->put(name);
        output_->put(oneLine_ ? "\":" : "\": ");
    }

    // A text as a JSON string; a long one goes on a piece at a time.
    void string(std::string_view bytes) {
        output_->put('"');
        for (size_t at = 0; at < bytes.size(); at += pieceBytes) {
            appendJsonText(bytes.substr(at, pieceBytes), output_->text());
            output_->spill();
        }
        output_->put('"');
    }

    void propertyName(const EntryName* name) {
        const std::string_view text = name ? std::string_view(name->text) : std::string_view();
        if (name && name->nameType == typeString) return string(text);
        const char* kind = name && text.empty() ? unnamedKind(name->nameType) : nullptr;
        member(kind ? "unnamed" : "symbol");
        string(kind ? std::string_view(kind) : text);
        output_->put('}');
    }

    // The place of the next entry: after the one before it, on a line of its
    // own, and in a property list behind its name. The outermost container
    // has no place.
    void begin(const EntryName* name) {
        if (open_.empty()) return;
        Level& parent = open_.back();
        if (parent.entries++ > 0) output_->put(',');
        newLine();
        if (!parent.properties) return;
        output_->put('[');
        propertyName(name);
        output_->put(oneLine_ ? "," : ", ");
    }

    void end() {
        if (!open_.empty() && open_.back().properties) output_->put(']');
    }

    JsonOutput* output_;
    const bool oneLine_;
    std::vector<Level> open_;
    TextRoom texts_;
    ExportFailure failure_;
};

// Walks the file with `writer` and ends the JSON with a line end; false with
// `failure` filled when the file does not read as a list.
bool writeJson(RecordSource& source, JsonWriter& writer, JsonOutput& output, const BlowfishContext* cipher,
               ExportFailure& failure) {
    const int32_t code = walkListFile(source, writer, cipher);
    if (code != 0) {
        failure = writer.failure();
        failure.code = code;
        if (failure.reason.empty()) {
            // No room for the text of the record the walk had just read.
            failure.reason = "out of memory";
            failure.offset = source.offset() > listRecordBytes ? source.offset() - listRecordBytes : 0;
        }
        return false;
    }
    output.put('\n');
    output.flush();
    return true;
}

// The JSON of the file in `source` written to `out` once the whole file has
// read well: held while it is shorter than `heldBytes`, else written by a
// second walk over the source `again` gives (null when there is none).
// `stream` is the source whose reads may fail, when there is one.
ExportOutcome checkedJson(RecordSource& source, const StreamSource* stream, const std::function<RecordSource*()>& again,
                          const std::string& key, std::ostream& out, ExportFailure& failure, size_t heldBytes) {
    const auto unread = [stream] { return stream && stream->failed(); };
    const auto cipher = listCipher(key);
    JsonOutput held(heldBytes);
    held.text().reserve(std::min(heldBytes, heldJsonBytes) + pieceBytes);
    JsonWriter writer(held, false);
    const bool good = writeJson(source, writer, held, cipher.get(), failure);
    if (unread()) return ExportOutcome::unreadable;
    if (!good) return ExportOutcome::notAList;
    if (!held.overflowed()) {
        JsonOutput whole(out);
        whole.text().swap(held.text());
        return whole.flush() && out.flush() ? ExportOutcome::written : ExportOutcome::unwritable;
    }
    RecordSource* second = again();
    if (!second) return ExportOutcome::unreadable;
    JsonOutput streamed(out);
    writer.restart(streamed);
    const bool printed = writeJson(*second, writer, streamed, cipher.get(), failure);
    if (streamed.failed() || !out.flush()) return ExportOutcome::unwritable;
    if (unread()) return ExportOutcome::unreadable;
    return printed ? ExportOutcome::written : ExportOutcome::notAList;
}

}  // namespace

bool listBytesToJson(std::string_view bytes, const std::string& key, std::string& json, ExportFailure& failure,
                     bool oneLine) {
    const auto cipher = listCipher(key);
    MemorySource source(bytes);
    JsonOutput output(SIZE_MAX);
    JsonWriter writer(output, oneLine);
    json.clear();
    if (!writeJson(source, writer, output, cipher.get(), failure)) return false;
    json = std::move(output.text());
    return true;
}

ExportOutcome writeListJson(std::istream& in, const std::string& key, std::ostream& out, ExportFailure& failure,
                            size_t heldBytes) {
    StreamSource source(in);
    return checkedJson(
        source, &source, [&source] { return source.rewind() ? &source : nullptr; }, key, out, failure, heldBytes);
}

ExportOutcome writeListBytesJson(std::string_view bytes, const std::string& key, std::ostream& out,
                                 ExportFailure& failure, size_t heldBytes) {
    MemorySource source(bytes);
    std::optional<MemorySource> again;
    return checkedJson(
        source, nullptr, [&] { return &again.emplace(bytes); }, key, out, failure, heldBytes);
}

ExportOutcome writeListFileJson(const std::string& path, const std::string& key, std::ostream& out,
                                ExportFailure& failure) {
    // Some systems open a folder as a stream that reads nothing.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return ExportOutcome::unreadable;
    std::ifstream in(path, std::ios::binary);
    if (!in) return ExportOutcome::unreadable;
    return writeListJson(in, key, out, failure);
}

}  // namespace tarvex::standalone
