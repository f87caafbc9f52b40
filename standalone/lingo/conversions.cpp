// What values mean to the language: as texts, numbers and truth, equality
// and order, and the literal form `put` prints. Lists are compared and
// printed by the host's own walks, with the language's rules for the values
// in them and the run's limits.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "host/ascii_case.h"
#include "interpreter.h"
#include "values.h"

namespace tarvex::lingo {

namespace {

using standalone::ValueStore;

// How `=` compares texts: in the run's charset, ignoring case or not.
struct TextRule {
    Charset charset;
    bool exactCase;
};

// Texts compare ignoring letter case, character by character.
bool equalIgnoringCase(Charset charset, std::string_view a, std::string_view b) {
    // A letter folds to one as long, so texts of other lengths differ.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) == lowerAscii(b[i])) continue;
        if (static_cast<unsigned char>(a[i]) < 0x80 && static_cast<unsigned char>(b[i]) < 0x80) return false;
        return foldText(charset, a) == foldText(charset, b);
    }
    return true;
}

// `=` for two values that are not lists: numbers by value; texts ignoring
// case; a text that reads as a number equal to that number, and EMPTY to 0;
// symbols by name; void to void, and void on the left to the integer 0
// (0 = VOID is false, as in Director).
bool scalarsEqual(TextRule rule, int32_t ta, double na, std::string_view ta_text, Symbol sa, int32_t tb, double nb,
                  std::string_view tb_text, Symbol sb) {
    const bool numberA = ta == typeInteger || ta == typeFloat;
    const bool numberB = tb == typeInteger || tb == typeFloat;
    if (numberA && numberB) return na == nb;
    if (ta == typeString && tb == typeString)
        return rule.exactCase ? ta_text == tb_text : equalIgnoringCase(rule.charset, ta_text, tb_text);
    if ((ta == typeString && numberB) || (numberA && tb == typeString)) {
        const std::string_view text = ta == typeString ? ta_text : tb_text;
        const double number = ta == typeString ? nb : na;
        if (text.empty()) return number == 0.0;
        double n = 0.0;
        bool isFloat = false;
        return parseNumber(text, n, isFloat) && n == number;
    }
    if (ta == typeVoid && tb == typeInteger) return nb == 0.0;
    if (ta != tb) return false;
    if (ta == typeVoid) return true;
    if (ta == typeSymbol) return sa == sb;
    return false;
}

// `=` for a pair of values inside lists that are not two lists of one kind
// and count; the context is the TextRule. A number equals a list whose
// every element (not itself a list) equals it.
bool hostScalarsEqual(const void* context, const ValueStore& store, ScriptValue a, ScriptValue b) {
    const TextRule rule = *static_cast<const TextRule*>(context);
    auto scalars = [&](ScriptValue x, ScriptValue y) {
        return scalarsEqual(rule, store.typeOf(x), store.floatOf(x), store.textView(x), store.symbolOf(x),
                            store.typeOf(y), store.floatOf(y), store.textView(y), store.symbolOf(y));
    };
    const int32_t ta = store.typeOf(a);
    const int32_t tb = store.typeOf(b);
    const bool listA = ta == typeList || ta == typePropertyList;
    const bool listB = tb == typeList || tb == typePropertyList;
    const bool numberA = ta == typeInteger || ta == typeFloat;
    const bool numberB = tb == typeInteger || tb == typeFloat;
    if ((listA && numberB) || (numberA && listB)) {
        const ScriptValue list = listA ? a : b;
        for (int32_t i = 1; i <= store.countOf(list); ++i) {
            const ScriptValue item = store.itemAt(list, i);
            const int32_t t = store.typeOf(item);
            if (t == typeList || t == typePropertyList || !(listA ? scalars(item, b) : scalars(a, item))) return false;
        }
        return true;
    }
    if (listA || listB) return false;
    return scalars(a, b);
}

ValueStore::WalkLimits walkLimits(const RunLimits& limits, int floatPrecision) {
    ValueStore::WalkLimits walk;
    walk.floatDecimals = floatPrecision;
    walk.maxDepth = static_cast<size_t>(std::max(limits.maxNesting, 0));
    walk.maxItems = limits.maxCompareItems;
    walk.maxBytes = limits.maxTextBytes;
    return walk;
}

}  // namespace

Value Interpreter::makeText(std::string_view text) {
    if (text.size() > limits_.maxTextBytes)
        throw ScriptError{"the text would be longer than " + std::to_string(limits_.maxTextBytes) + " bytes"};
    return Value::adopt(host_, host_.makeString(std::string(text)));
}

std::string Interpreter::textOf(const Value& value) {
    switch (value.type()) {
        case typeString:
            return std::string(host_.textView(value.host()));
        case typeSymbol:
            return host_.symbolName(value.asSymbol());
        case typeVoid:
            return {};
        default:
            return literal(value);
    }
}

double Interpreter::numberOf(const Value& value, bool& isFloat) {
    isFloat = value.kind() == Value::Kind::number;
    if (value.isNumber()) return value.asNumber();
    // VOID and EMPTY count as 0.
    if (value.type() == typeVoid) return 0.0;
    double n = 0.0;
    if (value.isText()) {
        const std::string_view text = host_.textView(value.host());
        if (text.empty()) return 0.0;
        if (parseNumber(text, n, isFloat)) return n;
    }
    throw ScriptError{"expected a number, found " + shortLiteral(value)};
}

bool Interpreter::truthOf(const Value& value) {
    if (value.kind() == Value::Kind::integer) return value.asInteger() != 0;
    if (value.type() == typeVoid) return false;
    if (value.isNumber()) return value.asNumber() != 0.0;
    if (value.isText()) {
        double n = 0.0;
        bool isFloat = false;
        if (parseNumber(host_.textView(value.host()), n, isFloat)) return n != 0.0;
    }
    throw ScriptError{"expected TRUE or FALSE, found " + shortLiteral(value)};
}

bool Interpreter::equal(const Value& a, const Value& b, bool exactCase) {
    uint64_t items = limits_.maxCompareItems;
    return equal(a, b, exactCase, items);
}

bool Interpreter::equal(const Value& a, const Value& b, bool exactCase, uint64_t& items) {
    const TextRule rule{charset_, exactCase};
    if (a.isList() != b.isList()) {
        // A number equals a list when it equals every element. Shared
        // sublists are visited each time they are met, so the elements
        // visited are counted, as a comparison of two lists counts them.
        const Value& list = a.isList() ? a : b;
        const Value& other = a.isList() ? b : a;
        if (!other.isNumber()) return false;
        for (int32_t i = 1; i <= host_.countOf(list.host()); ++i) {
            if (items == 0) throw ScriptError{"lists too large to compare"};
            --items;
            const Value item = Value::borrow(host_, host_.itemAt(list.host(), i));
            const Deeper deeper(*this);
            if (!(a.isList() ? equal(item, other, exactCase, items) : equal(other, item, exactCase, items)))
                return false;
        }
        return true;
    }
    if (!a.isList()) {
        auto text = [&](const Value& v) { return v.isText() ? host_.textView(v.host()) : std::string_view(); };
        const Symbol none = -1;
        return scalarsEqual(rule, a.type(), a.isNumber() ? a.asNumber() : 0.0, text(a),
                            a.type() == typeSymbol ? a.asSymbol() : none, b.type(), b.isNumber() ? b.asNumber() : 0.0,
                            text(b), b.type() == typeSymbol ? b.asSymbol() : none);
    }
    ValueStore::WalkFault fault = ValueStore::WalkFault::none;
    const bool same =
        host_.equal(a.host(), b.host(), hostScalarsEqual, &rule, walkLimits(limits_, floatPrecision_), fault);
    if (fault == ValueStore::WalkFault::tooDeep) throw ScriptError{"lists nested too deeply to compare"};
    if (fault == ValueStore::WalkFault::tooLarge) throw ScriptError{"lists too large to compare"};
    return same;
}

// The order of < and >, as Director has it: numbers by value, and a text
// that reads as a number against a number by value too; two texts (never as
// numbers) in text order; any other text against a number with the number as
// text; VOID below every number and like EMPTY against a text; symbols by
// name, against texts too. A symbol and a number (or VOID) have no order:
// then `unordered`, and <, >, <= and >= are all false.
int Interpreter::compare(const Value& a, const Value& b) {
    const int32_t ta = a.type();
    const int32_t tb = b.type();
    auto order = [](double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); };
    if (a.isNumber() && b.isNumber()) return order(a.asNumber(), b.asNumber());
    const bool wordA = ta == typeString || ta == typeSymbol;
    const bool wordB = tb == typeString || tb == typeSymbol;
    if (wordA && wordB) {
        std::string left, right;
        return compareTexts(charset_, viewOf(a, left), viewOf(b, right));
    }
    if ((ta == typeString && b.isNumber()) || (a.isNumber() && tb == typeString)) {
        const std::string_view text = host_.textView((ta == typeString ? a : b).host());
        double n = 0.0;
        bool isFloat = false;
        if (parseNumber(text, n, isFloat)) return ta == typeString ? order(n, b.asNumber()) : order(a.asNumber(), n);
        return ta == typeString ? compareTexts(charset_, text, textOf(b)) : compareTexts(charset_, textOf(a), text);
    }
    if (ta == typeVoid || tb == typeVoid) {
        if (ta == tb) return 0;
        const Value& other = ta == typeVoid ? b : a;
        const int below = ta == typeVoid ? -1 : 1;
        if (other.isNumber()) return below;
        if (other.isText())
            return ta == typeVoid ? compareTexts(charset_, "", textOf(b)) : compareTexts(charset_, textOf(a), "");
        return unordered;
    }
    if ((ta == typeSymbol && b.isNumber()) || (a.isNumber() && tb == typeSymbol)) return unordered;
    throw ScriptError{"cannot compare " + shortLiteral(a) + " with " + shortLiteral(b)};
}

// --- Printing.

// A float as put shows it: the floatPrecision's number of decimals.
std::string Interpreter::floatText(double number) const {
    std::string out;
    standalone::appendFloat(out, number, floatPrecision_);
    return out;
}

std::string Interpreter::literal(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::integer:
            return std::to_string(value.asInteger());
        case Value::Kind::number:
            return floatText(value.asNumber());
        case Value::Kind::symbol:
            return "#" + host_.symbolName(value.asSymbol());
        case Value::Kind::host:
            break;
        default:
            return "<Void>";
    }
    std::string out;
    ValueStore::WalkFault fault = ValueStore::WalkFault::none;
    if (!host_.literal(value.host(), out, walkLimits(limits_, floatPrecision_), fault)) {
        if (fault == ValueStore::WalkFault::tooDeep) throw ScriptError{"lists nested too deeply to print"};
        throw ScriptError{"the value is too large to print"};
    }
    return out;
}

std::string Interpreter::shortLiteral(const Value& value) {
    std::string shown;
    try {
        shown = literal(value);
    } catch (const ScriptError&) {
        shown = "a list nested too deeply to show";
    }
    if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
    return shown;
}

}  // namespace tarvex::lingo
