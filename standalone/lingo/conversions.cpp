// What values mean to the language: as texts, numbers and truth, equality
// and order, and the literal form `put` prints.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "interpreter.h"
#include "values.h"

namespace tarvex::lingo {

using Value = Interpreter::Value;

Value Interpreter::makeText(std::string text) {
    if (text.size() > limits_.maxTextBytes)
        throw ScriptError{"the text would be longer than " + std::to_string(limits_.maxTextBytes) + " bytes"};
    return Value(host_, host_.makeString(text));
}

std::string Interpreter::textOf(ScriptValue value) {
    switch (host_.typeOf(value)) {
        case typeString:
        case typeSymbol:
            return host_.textOf(value);
        case typeVoid:
            return {};
        default:
            return literal(value);
    }
}

double Interpreter::numberOf(ScriptValue value, bool& isFloat) {
    const int32_t type = host_.typeOf(value);
    isFloat = type == typeFloat;
    if (type == typeInteger) return host_.integerOf(value);
    if (type == typeFloat) return host_.floatOf(value);
    double n = 0.0;
    if (type == typeString && parseNumber(host_.textOf(value), n, isFloat)) return n;
    throw ScriptError{"expected a number, found " + shortLiteral(value)};
}

bool Interpreter::truth(ScriptValue value) {
    const int32_t type = host_.typeOf(value);
    if (type == typeVoid) return false;
    if (type == typeInteger || type == typeFloat || type == typeString) {
        double n = 0.0;
        bool isFloat = false;
        if (type != typeString) return numberOf(value, isFloat) != 0.0;
        if (parseNumber(host_.textOf(value), n, isFloat)) return n != 0.0;
    }
    throw ScriptError{"expected TRUE or FALSE, found " + shortLiteral(value)};
}

bool Interpreter::equal(ScriptValue a, ScriptValue b) {
    uint64_t budget = limits_.maxCompareItems;
    return equalWithin(a, b, 0, budget);
}

bool Interpreter::equalWithin(ScriptValue a, ScriptValue b, int depth, uint64_t& budget) {
    // The same value, a list that holds itself included, equals itself.
    if (sameValue(a, b)) return true;
    if (depth > limits_.maxNesting) throw ScriptError{"lists nested too deeply to compare"};
    if (budget-- == 0) throw ScriptError{"lists too large to compare"};
    const int32_t ta = host_.typeOf(a);
    const int32_t tb = host_.typeOf(b);
    const bool numberA = ta == typeInteger || ta == typeFloat;
    const bool numberB = tb == typeInteger || tb == typeFloat;
    if (numberA && numberB) return host_.floatOf(a) == host_.floatOf(b);
    if (ta == typeString && tb == typeString) return foldCase(host_.textOf(a)) == foldCase(host_.textOf(b));
    if ((ta == typeString && numberB) || (numberA && tb == typeString)) {
        // A text that reads as a number equals that number.
        double n = 0.0;
        bool isFloat = false;
        if (!parseNumber(host_.textOf(ta == typeString ? a : b), n, isFloat)) return false;
        return n == host_.floatOf(ta == typeString ? b : a);
    }
    if (ta != tb) return false;
    if (ta == typeVoid) return true;
    if (ta == typeSymbol) return host_.symbolOf(a) == host_.symbolOf(b);
    if (ta != typeList && ta != typePropertyList) return false;
    const int32_t count = host_.countOf(a);
    if (count != host_.countOf(b)) return false;
    for (int32_t i = 1; i <= count; ++i) {
        if (ta == typePropertyList && !equalWithin(host_.nameAt(a, i), host_.nameAt(b, i), depth + 1, budget))
            return false;
        if (!equalWithin(host_.itemAt(a, i), host_.itemAt(b, i), depth + 1, budget)) return false;
    }
    return true;
}

int Interpreter::compare(ScriptValue a, ScriptValue b) {
    const int32_t ta = host_.typeOf(a);
    const int32_t tb = host_.typeOf(b);
    double x = 0.0, y = 0.0;
    bool isFloat = false;
    const bool numberA =
        ta == typeInteger || ta == typeFloat || (ta == typeString && parseNumber(host_.textOf(a), x, isFloat));
    const bool numberB =
        tb == typeInteger || tb == typeFloat || (tb == typeString && parseNumber(host_.textOf(b), y, isFloat));
    if (numberA && numberB && (ta != typeString || tb != typeString)) {
        if (ta != typeString) x = host_.floatOf(a);
        if (tb != typeString) y = host_.floatOf(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if ((ta == typeString || ta == typeSymbol) && (tb == typeString || tb == typeSymbol)) {
        const std::string l = foldCase(host_.textOf(a));
        const std::string r = foldCase(host_.textOf(b));
        return l < r ? -1 : (l > r ? 1 : 0);
    }
    throw ScriptError{"cannot compare " + shortLiteral(a) + " with " + shortLiteral(b)};
}

// --- Printing.

std::string Interpreter::literal(ScriptValue value) {
    std::string out;
    std::vector<ScriptValue> open;
    appendLiteral(value, out, open);
    return out;
}

std::string Interpreter::shortLiteral(ScriptValue value) {
    std::string shown;
    try {
        shown = literal(value);
    } catch (const ScriptError&) {
        shown = "a list nested too deeply to show";
    }
    if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
    return shown;
}

void Interpreter::appendLiteral(ScriptValue value, std::string& out, std::vector<ScriptValue>& open) {
    if (out.size() > limits_.maxTextBytes) throw ScriptError{"the value is too large to print"};
    const int32_t type = host_.typeOf(value);
    if (type != typeList && type != typePropertyList) {
        out += host_.literal(value);
        return;
    }
    const int32_t count = host_.countOf(value);
    if (type == typePropertyList && count == 0) {
        out += "[:]";
        return;
    }
    auto same = [&](ScriptValue v) { return sameValue(v, value); };
    if (std::any_of(open.begin(), open.end(), same)) {
        out += "[...]";
        return;
    }
    if (static_cast<int>(open.size()) >= limits_.maxNesting) throw ScriptError{"lists nested too deeply to print"};
    open.push_back(value);
    out += '[';
    for (int32_t i = 1; i <= count; ++i) {
        if (i > 1) out += ", ";
        if (type == typePropertyList) {
            appendLiteral(host_.nameAt(value, i), out, open);
            out += ": ";
        }
        appendLiteral(host_.itemAt(value, i), out, open);
    }
    out += ']';
    open.pop_back();
}

}  // namespace tarvex::lingo
