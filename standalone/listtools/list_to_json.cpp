// List files as JSON: a visitor of the library's record walk that builds the
// JSON of the value, which keeps the kind of every property name.
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "cipher/blowfish.h"
#include "listfile/list_record.h"
#include "listfile/list_walk.h"
#include "listtools/json_mapping.h"
#include "listtools/json_scalars.h"

namespace tarvex::standalone {
namespace {

using Json = nlohmann::json;

Json nameJson(const EntryName& name) {
    const std::string_view text(name.text);
    if (name.nameType == typeString) return latin1ToUtf8(text);
    // What the writer stores for a name of another kind: its type code and
    // no text. The reader gives it the empty symbol.
    if (text.empty()) {
        switch (name.nameType) {
            case typeVoid:
                return Json{{"unnamed", "void"}};
            case typeInteger:
                return Json{{"unnamed", "integer"}};
            case typeFloat:
                return Json{{"unnamed", "float"}};
            case typeList:
                return Json{{"unnamed", "list"}};
            case typePropertyList:
                return Json{{"unnamed", "propList"}};
            default:
                break;
        }
    }
    return Json{{"symbol", latin1ToUtf8(text)}};
}

class JsonBuilder final : public ListVisitor {
public:
    Json& root() { return root_; }
    ExportFailure& failure() { return failure_; }

    bool container(const ListRecord& record, const EntryName* name, uint64_t, int32_t) override {
        Json value = record.typeCode == typePropertyList ? Json{{"propList", Json::array()}} : Json::array();
        Json* added = add(std::move(value), name);
        open_.push_back(added->is_object() ? &(*added)["propList"] : added);
        openIsProperties_.push_back(record.typeCode == typePropertyList);
        return true;
    }

    void endContainer() override {
        open_.pop_back();
        openIsProperties_.pop_back();
    }

    bool element(const ListRecord& record, const EntryName* name, const char* text, uint64_t, int32_t) override {
        switch (record.typeCode) {
            case typeVoid:
                add(Json(nullptr), name);
                break;
            case typeInteger:
                add(Json(record.intValue), name);
                break;
            case typeFloat:
                if (std::isfinite(record.floatValue))
                    add(Json(record.floatValue), name);
                else
                    add(Json{{"float", specialFloatName(record.floatValue)}}, name);
                break;
            case typeString:
                add(Json(latin1ToUtf8(text)), name);
                break;
            case typeSymbol:
                add(Json{{"symbol", latin1ToUtf8(text)}}, name);
                break;
            default:
                // The reader adds nothing for a type it does not know.
                break;
        }
        return true;
    }

    void bad(BadRecord why, const ListRecord*, uint64_t offset, int32_t) override {
        failure_.reason = badRecordText(why);
        failure_.offset = offset;
    }

    char* textBuffer(uint32_t size) override {
        if (text_.size() < size) text_.resize(size);
        return text_.data();
    }

private:
    // Adds to the innermost open container (the outermost becomes the root);
    // the place of the value added.
    Json* add(Json&& value, const EntryName* name) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *open_.back();
        if (openIsProperties_.back()) {
            parent.push_back(Json::array({name ? nameJson(*name) : Json{{"symbol", ""}}, std::move(value)}));
            return &parent.back()[1];
        }
        parent.push_back(std::move(value));
        return &parent.back();
    }

    Json root_;
    std::vector<Json*> open_;
    std::vector<bool> openIsProperties_;
    std::vector<char> text_;
    ExportFailure failure_;
};

// Lists and property lists with an entry a line; a pair [NAME, VALUE], a
// symbol and every other value on the line where it begins.
void printIndented(const Json& value, size_t depth, std::string& out) {
    const auto newLine = [&out](size_t level) {
        out += '\n';
        out.append(2 * level, ' ');
    };
    const Json* pairs = value.is_object() && value.contains("propList") ? &value["propList"] : nullptr;
    if ((value.is_array() || pairs) && !(pairs ? pairs->empty() : value.empty())) {
        const Json& entries = pairs ? *pairs : value;
        out += pairs ? "{\"propList\": [" : "[";
        for (size_t i = 0; i < entries.size(); ++i) {
            newLine(depth + 1);
            if (pairs) {
                out += '[';
                printIndented(entries[i][0], depth + 1, out);
                out += ", ";
                printIndented(entries[i][1], depth + 1, out);
                out += ']';
            } else {
                printIndented(entries[i], depth + 1, out);
            }
            if (i + 1 < entries.size()) out += ',';
        }
        newLine(depth);
        out += pairs ? "]}" : "]";
    } else if (value.is_object() && !value.empty()) {
        // The one member of a symbol, a float that is no number, an unnamed kind.
        out += '{' + Json(value.begin().key()).dump() + ": " + value.begin().value().dump() + '}';
    } else {
        out += value.dump();
    }
}

}  // namespace

bool listBytesToJson(std::string_view bytes, const std::string& key, std::string& json, ExportFailure& failure,
                     bool oneLine) {
    std::unique_ptr<BlowfishContext> cipher;
    if (!key.empty()) {
        cipher = std::make_unique<BlowfishContext>();
        cipher->setTextKey(key);
    }
    MemorySource source(bytes);
    JsonBuilder builder;
    const int32_t code = walkListFile(source, builder, cipher.get());
    if (code != 0) {
        failure = builder.failure();
        failure.code = code;
        if (failure.reason.empty()) failure.reason = "out of memory";
        return false;
    }
    json.clear();
    if (oneLine)
        json = builder.root().dump();
    else
        printIndented(builder.root(), 0, json);
    json += '\n';
    return true;
}

}  // namespace tarvex::standalone
