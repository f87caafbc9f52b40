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

// Texts compare ignoring letter case, byte by byte.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// `=` for two values that are not both lists of one kind and count: numbers
// by value, texts ignoring case, a text that reads as a number equal to that
// number, symbols by name, void to void.
bool scalarsEqual(int32_t ta, double na, std::string_view ta_text, Symbol sa, int32_t tb, double nb,
                  std::string_view tb_text, Symbol sb) {
    const bool numberA = ta == typeInteger || ta == typeFloat;
    const bool numberB = tb == typeInteger || tb == typeFloat;
    if (numberA && numberB) return na == nb;
    if (ta == typeString && tb == typeString) return equalIgnoringCase(ta_text, tb_text);
    if ((ta == typeString && numberB) || (numberA && tb == typeString)) {
        double n = 0.0;
        bool isFloat = false;
        if (!parseNumber(ta == typeString ? ta_text : tb_text, n, isFloat)) return false;
        return n == (ta == typeString ? nb : na);
    }
    if (ta != tb) return false;
    if (ta == typeVoid) return true;
    if (ta == typeSymbol) return sa == sb;
    return false;
}

bool hostScalarsEqual(const void*, const ValueStore& store, ScriptValue a, ScriptValue b) {
    const int32_t ta = store.typeOf(a);
    const int32_t tb = store.typeOf(b);
    return scalarsEqual(ta, store.floatOf(a), store.textView(a), store.symbolOf(a), tb, store.floatOf(b),
                        store.textView(b), store.symbolOf(b));
}

ValueStore::WalkLimits walkLimits(const RunLimits& limits) {
    ValueStore::WalkLimits walk;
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
    double n = 0.0;
    if (value.isText() && parseNumber(host_.textView(value.host()), n, isFloat)) return n;
    throw ScriptError{"expected a number, found " + shortLiteral(value)};
}

bool Interpreter::truth(const Value& value) {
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

bool Interpreter::equal(const Value& a, const Value& b) {
    if (!a.isList() || !b.isList()) {
        auto text = [&](const Value& v) { return v.isText() ? host_.textView(v.host()) : std::string_view(); };
        const Symbol none = -1;
        return scalarsEqual(a.type(), a.isNumber() ? a.asNumber() : 0.0, text(a),
                            a.type() == typeSymbol ? a.asSymbol() : none, b.type(), b.isNumber() ? b.asNumber() : 0.0,
                            text(b), b.type() == typeSymbol ? b.asSymbol() : none);
    }
    ValueStore::WalkFault fault = ValueStore::WalkFault::none;
    const bool same = host_.equal(a.host(), b.host(), hostScalarsEqual, nullptr, walkLimits(limits_), fault);
    if (fault == ValueStore::WalkFault::tooDeep) throw ScriptError{"lists nested too deeply to compare"};
    if (fault == ValueStore::WalkFault::tooLarge) throw ScriptError{"lists too large to compare"};
    return same;
}

int Interpreter::compare(const Value& a, const Value& b) {
    const int32_t ta = a.type();
    const int32_t tb = b.type();
    double x = 0.0, y = 0.0;
    bool isFloat = false;
    const bool numberA = a.isNumber() || (ta == typeString && parseNumber(host_.textView(a.host()), x, isFloat));
    const bool numberB = b.isNumber() || (tb == typeString && parseNumber(host_.textView(b.host()), y, isFloat));
    if (numberA && numberB && (ta != typeString || tb != typeString)) {
        if (ta != typeString) x = a.asNumber();
        if (tb != typeString) y = b.asNumber();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if ((ta == typeString || ta == typeSymbol) && (tb == typeString || tb == typeSymbol)) {
        std::string left, right;
        return compareIgnoringCase(viewOf(a, left), viewOf(b, right));
    }
    throw ScriptError{"cannot compare " + shortLiteral(a) + " with " + shortLiteral(b)};
}

// --- Printing.

std::string Interpreter::literal(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::integer:
            return std::to_string(value.asInteger());
        case Value::Kind::number: {
            char buffer[400];
            std::snprintf(buffer, sizeof buffer, "%.4f", value.asNumber());
            return buffer;
        }
        case Value::Kind::symbol:
            return "#" + host_.symbolName(value.asSymbol());
        case Value::Kind::host:
            break;
        default:
            return "<Void>";
    }
    std::string out;
    ValueStore::WalkFault fault = ValueStore::WalkFault::none;
    if (!host_.literal(value.host(), out, walkLimits(limits_), fault)) {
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
