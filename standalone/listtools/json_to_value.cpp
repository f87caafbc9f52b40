// JSON as list-file values: a JSON reader that records where each value
// starts, so that every complaint about the text can name its line and
// column, and the host values made from what it read.
#include "listtools/json_mapping.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "listfile/list_record.h"
#include "listfile/list_walk.h"
#include "listtools/json_scalars.h"

namespace tarvex::standalone {
namespace {

using Json = nlohmann::json;

// The longest symbol name and property name the writer stores whole.
constexpr size_t symbolNameLimit = listSymbolCapacity - 1;
constexpr size_t propertyNameLimit = listNameCapacity - 1;
// The longest text the writer stores.
constexpr size_t textLimit = 0x7FFFFFF0u;

// --- JSON text read into a tree that knows where each value starts.

struct JsonNode {
    enum class Kind { null, boolean, integer, real, text, array, object };
    Kind kind = Kind::null;
    bool fitsInteger = false;  // integers: within 32 bits
    bool underflows = false;   // numbers: not zero, yet read as zero
    int32_t integer = 0;
    double real = 0;
    std::string text;
    std::vector<JsonNode> items;     // array elements, object member values
    std::vector<std::string> keys;   // object member names
    std::vector<size_t> keyOffsets;  // where each member name starts
    size_t offset = 0;               // where the value starts
};

// The input as nlohmann's reader takes it, one byte at a time, telling how
// far it has read.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}
    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        *furthest_ = ++at_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
    bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

private:
    const char* at_;
    const char** furthest_;
};

// JSON nests at most this deep: a property list costs three levels (the
// object, its array of pairs, the pair), a list one.
constexpr size_t maxJsonDepth = 3 * static_cast<size_t>(maxListDepth) + 3;

class TreeReader final : public nlohmann::json_sax<Json> {
public:
    explicit TreeReader(std::string_view text) : text_(text) {
        // The reader skips a byte order mark.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") mark_ = 3;
    }

    // Reads the whole text; false with `failOffset` and `failReason` set.
    bool read() {
        furthest_ = text_.data();
        const CountingIterator first(text_.data(), &furthest_);
        const CountingIterator last(text_.data() + text_.size(), &furthest_);
        return Json::sax_parse(first, last, this) && haveRoot_;
    }

    JsonNode& root() { return root_; }
    size_t failOffset = 0;
    std::string failReason;

    bool null() override { return scalar(JsonNode::Kind::null); }
    bool boolean(bool) override { return scalar(JsonNode::Kind::boolean); }
    bool number_integer(number_integer_t value) override {
        JsonNode* node = begin(JsonNode::Kind::integer);
        node->fitsInteger = value >= INT32_MIN && value <= INT32_MAX;
        if (node->fitsInteger) node->integer = static_cast<int32_t>(value);
        return done();
    }
    bool number_unsigned(number_unsigned_t value) override {
        JsonNode* node = begin(JsonNode::Kind::integer);
        node->fitsInteger = value <= INT32_MAX;
        if (node->fitsInteger) node->integer = static_cast<int32_t>(value);
        return done();
    }
    bool number_float(number_float_t parsedByReader, const string_t& raw) override {
        // Digits alone are an integer too long for 64 bits.
        if (raw.find_first_of(".eE") == std::string::npos) {
            begin(JsonNode::Kind::integer);
            return done();
        }
        JsonNode* node = begin(JsonNode::Kind::real);
        // Parsed again here, exactly, whatever the C library's strtod does.
        double value = 0;
        const auto parsed = std::from_chars(raw.data(), raw.data() + raw.size(), value);
        node->real = parsed.ec == std::errc() ? value : parsedByReader;
        // Digits that are not all zero, before the exponent, for a number read as zero.
        const std::string_view digits = std::string_view(raw).substr(0, raw.find_first_of("eE"));
        node->underflows = node->real == 0 && digits.find_first_of("123456789") != std::string_view::npos;
        return done();
    }
    bool string(string_t& value) override {
        begin(JsonNode::Kind::text)->text = std::move(value);
        return done();
    }
    bool binary(binary_t&) override { return scalar(JsonNode::Kind::null); }
    bool start_object(std::size_t) override { return open(JsonNode::Kind::object); }
    bool key(string_t& name) override {
        JsonNode& object = *stack_.back();
        object.keyOffsets.push_back(start());
        object.keys.push_back(std::move(name));
        return done();
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonNode::Kind::array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) override {
        // The position counts the bytes read, the offending one last.
        failOffset = position > 0 ? position - 1 : 0;
        failReason = error.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
        const size_t column = failReason.find("column ");
        const size_t colon = column == std::string::npos ? column : failReason.find(": ", column);
        if (colon != std::string::npos) failReason.erase(0, colon + 2);
        // "[json.exception.out_of_range.406] number overflow parsing '1e999'"
        if (failReason.rfind("[json.exception.", 0) == 0 && failReason.find("] ") != std::string::npos)
            failReason.erase(0, failReason.find("] ") + 2);
        return false;
    }

private:
    size_t consumed() const { return static_cast<size_t>(furthest_ - text_.data()); }

    // Where the value now handed on starts: after what was read before it,
    // the spaces and the separators between values.
    size_t start() const {
        size_t at = mark_;
        while (at < text_.size() && text_[at] != '\0' && std::strchr(" \t\r\n,:", text_[at])) ++at;
        return at;
    }

    JsonNode* begin(JsonNode::Kind kind) {
        JsonNode node;
        node.kind = kind;
        node.offset = start();
        if (stack_.empty()) {
            root_ = std::move(node);
            haveRoot_ = true;
            return &root_;
        }
        JsonNode& parent = *stack_.back();
        parent.items.push_back(std::move(node));
        return &parent.items.back();
    }
    bool done() {
        mark_ = consumed();
        return true;
    }
    bool scalar(JsonNode::Kind kind) {
        begin(kind);
        return done();
    }
    bool open(JsonNode::Kind kind) {
        if (stack_.size() >= maxJsonDepth) {
            failOffset = consumed() - 1;
            failReason = "arrays and objects nest too deep for a list file";
            return false;
        }
        JsonNode* node = begin(kind);
        node->offset = consumed() - 1;
        stack_.push_back(node);
        return done();
    }
    bool close() {
        stack_.pop_back();
        return done();
    }

    std::string_view text_;
    const char* furthest_ = nullptr;
    size_t mark_ = 0;
    std::vector<JsonNode*> stack_;
    JsonNode root_;
    bool haveRoot_ = false;
};

// --- The tree as host values.

// What an object may be, where it stands.
constexpr const char* topLevelForms =
    "the top level is neither a list (a JSON array) nor a property list ({\"propList\": [[NAME, VALUE], ...]})";
constexpr const char* valueForms =
    "an object stands for a symbol {\"symbol\": NAME}, a property list {\"propList\": [...]} or a float "
    "{\"float\": \"inf\"}, with that one member";
constexpr const char* nameForms = "a property name is a JSON string, {\"symbol\": NAME} or {\"unnamed\": KIND}";

// The longest piece of a key a message shows.
constexpr size_t shownKeyBytes = 40;

// A key as JSON writes it, cut short when it is long.
std::string shownKey(const std::string& key) {
    if (key.size() <= shownKeyBytes) return Json(key).dump();
    // Cut where a character begins: the reader has checked the key as UTF-8.
    size_t cut = shownKeyBytes;
    while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;
    std::string shown = Json(key.substr(0, cut)).dump();
    shown.insert(shown.size() - 1, "...");
    return shown;
}

class ValueMaker {
public:
    ValueMaker(StandaloneHost& host) : host_(host) {}

    size_t failOffset = 0;
    std::string failReason;

    bool topLevel(const JsonNode& node, ScriptValue& out) {
        // A symbol or a float is a value, only not one for the top level.
        const bool object = node.kind == JsonNode::Kind::object && !node.keys.empty() && node.keys[0] != "symbol" &&
                            node.keys[0] != "float";
        if (node.kind != JsonNode::Kind::array && !object) return fail(node.offset, topLevelForms);
        std::string_view key;
        if (object && !oneMember(node, {"propList"}, topLevelForms, key)) return false;
        return value(node, 0, out);
    }

private:
    bool fail(size_t offset, std::string reason) {
        failOffset = offset;
        failReason = std::move(reason);
        return false;
    }

    // The bytes of a JSON string that stands for a text of at most `limit` bytes.
    bool bytes(const JsonNode& node, size_t limit, const char* what, std::string& out) {
        uint32_t refused = 0;
        if (!utf8ToLatin1(node.text, out, refused)) {
            if (refused == 0)
                return fail(node.offset, std::string(what) + " holds U+0000: a text ends at its first zero byte");
            char point[16];
            std::snprintf(point, sizeof point, "U+%04X", refused);
            return fail(node.offset,
                        std::string(what) + " holds " + point + ": only U+0001 to U+00FF stand for a byte of a text");
        }
        if (out.size() > limit)
            return fail(node.offset, std::string(what) + " is " + std::to_string(out.size()) +
                                         " bytes long; a list file keeps at most " + std::to_string(limit));
        return true;
    }

    // The key of an object's one member, which is one of `known`. False with
    // the failure set at the first key that is unknown, given twice or given
    // beside another; `forms` says what the object may be.
    bool oneMember(const JsonNode& node, std::initializer_list<std::string_view> known, const char* forms,
                   std::string_view& key) {
        if (node.keys.empty()) return fail(node.offset, forms);
        const auto isKnown = [&known](const std::string& name) {
            return std::find(known.begin(), known.end(), name) != known.end();
        };
        const std::string& first = node.keys[0];
        if (!isKnown(first)) return fail(node.keyOffsets[0], "unknown key " + shownKey(first) + ": " + forms);
        if (node.keys.size() > 1) {
            const std::string& second = node.keys[1];
            if (second == first) return fail(node.keyOffsets[1], "the key " + shownKey(second) + " is given twice");
            if (!isKnown(second)) return fail(node.keyOffsets[1], "unknown key " + shownKey(second) + ": " + forms);
            return fail(node.keyOffsets[1],
                        "the key " + shownKey(second) + " beside " + shownKey(first) + ": " + forms);
        }
        key = first;
        return true;
    }

    bool value(const JsonNode& node, int32_t level, ScriptValue& out) {
        switch (node.kind) {
            case JsonNode::Kind::null:
                out = host_.makeVoid();
                return true;
            case JsonNode::Kind::boolean:
                return fail(node.offset, "true and false have no form in a list file; write 1 or 0");
            case JsonNode::Kind::integer:
                if (!node.fitsInteger)
                    return fail(node.offset, "the integer is outside the 32-bit range -2147483648 to 2147483647");
                out = host_.makeInteger(node.integer);
                return true;
            case JsonNode::Kind::real:
                if (!std::isfinite(node.real)) return fail(node.offset, "the number is too large for a float");
                if (node.underflows)
                    return fail(node.offset, "the number is too close to zero for a float: it would be stored as 0");
                out = host_.makeFloat(node.real);
                return true;
            case JsonNode::Kind::text: {
                std::string text;
                if (!bytes(node, textLimit, "the text", text)) return false;
                out = host_.makeString(text);
                return true;
            }
            case JsonNode::Kind::array:
                return list(node, level, out);
            case JsonNode::Kind::object:
                break;
        }
        std::string_view key;
        if (!oneMember(node, {"symbol", "propList", "float"}, valueForms, key)) return false;
        const JsonNode& member = node.items[0];
        if (key == "symbol") {
            std::string text;
            if (member.kind != JsonNode::Kind::text) return fail(member.offset, "a symbol's name is a JSON string");
            if (!bytes(member, symbolNameLimit, "the symbol name", text)) return false;
            out = host_.makeSymbol(text);
            return true;
        }
        if (key == "propList") return propertyList(node, member, level, out);
        double number = 0;
        if (member.kind != JsonNode::Kind::text || !specialFloat(member.text, number))
            return fail(member.offset, "a float is written \"inf\", \"-inf\", \"nan\" or \"0x\" and 16 hex digits");
        out = host_.makeFloat(number);
        return true;
    }

    bool deeper(const JsonNode& node, int32_t level) {
        if (level + 1 <= maxListDepth) return true;
        return fail(node.offset,
                    "lists nest deeper than the " + std::to_string(maxListDepth) + " levels a list file holds");
    }

    bool list(const JsonNode& node, int32_t level, ScriptValue& out) {
        if (!deeper(node, level)) return false;
        out = host_.makeList();
        for (const JsonNode& item : node.items) {
            ScriptValue element{};
            if (!value(item, level + 1, element)) {
                host_.release(out);
                return false;
            }
            host_.append(out, element);
            host_.release(element);
        }
        return true;
    }

    bool propertyList(const JsonNode& node, const JsonNode& pairs, int32_t level, ScriptValue& out) {
        if (!deeper(node, level)) return false;
        if (pairs.kind != JsonNode::Kind::array)
            return fail(pairs.offset, "a property list's entries are a JSON array of [NAME, VALUE] pairs");
        out = host_.makePropertyList();
        for (const JsonNode& pair : pairs.items) {
            ScriptValue key{};
            ScriptValue element{};
            bool ok = pair.kind == JsonNode::Kind::array && pair.items.size() == 2;
            if (!ok) fail(pair.offset, "a property list entry is a pair [NAME, VALUE]");
            ok = ok && name(pair.items[0], key);
            if (ok && !value(pair.items[1], level + 1, element)) {
                host_.release(key);
                ok = false;
            }
            if (!ok) {
                host_.release(out);
                return false;
            }
            host_.addProp(out, key, element);
            host_.release(key);
            host_.release(element);
        }
        return true;
    }

    bool name(const JsonNode& node, ScriptValue& out) {
        std::string text;
        if (node.kind == JsonNode::Kind::text) {
            if (!bytes(node, propertyNameLimit, "the property name", text)) return false;
            out = host_.makeString(text);
            return true;
        }
        std::string_view key;
        if (node.kind != JsonNode::Kind::object) return fail(node.offset, nameForms);
        if (!oneMember(node, {"symbol", "unnamed"}, nameForms, key)) return false;
        const JsonNode& member = node.items[0];
        if (key == "symbol") {
            if (member.kind != JsonNode::Kind::text) return fail(member.offset, "a symbol's name is a JSON string");
            if (!bytes(member, propertyNameLimit, "the property name", text)) return false;
            out = host_.makeSymbol(text);
            return true;
        }
        // Any value of the kind: the file keeps only the kind.
        const std::string& k = member.text;
        if (member.kind == JsonNode::Kind::text) {
            if (k == "void") out = host_.makeVoid();
            if (k == "integer") out = host_.makeInteger(0);
            if (k == "float") out = host_.makeFloat(0);
            if (k == "list") out = host_.makeList();
            if (k == "propList") out = host_.makePropertyList();
            if (k == "void" || k == "integer" || k == "float" || k == "list" || k == "propList") return true;
        }
        return fail(member.offset,
                    "an unnamed property's kind is \"void\", \"integer\", \"float\", \"list\" or \"propList\"");
    }

    StandaloneHost& host_;
};

JsonError errorAt(std::string_view text, size_t offset, std::string reason) {
    JsonError error;
    if (offset > text.size()) offset = text.size();
    error.line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++error.line;
            lineStart = i + 1;
        }
    }
    error.column = offset - lineStart + 1;
    error.reason = std::move(reason);
    return error;
}

}  // namespace

bool jsonToValue(StandaloneHost& host, std::string_view json, ScriptValue& value, JsonError& error) {
    size_t offset = 0;
    std::string reason;
    {
        TreeReader reader(json);
        if (reader.read()) {
            ValueMaker maker(host);
            if (maker.topLevel(reader.root(), value)) return true;
            offset = maker.failOffset;
            reason = std::move(maker.failReason);
        } else {
            offset = reader.failOffset;
            reason = reader.failReason.empty() ? "no JSON value" : std::move(reader.failReason);
        }
    }
    error = errorAt(json, offset, std::move(reason));
    return false;
}

}  // namespace tarvex::standalone
