// The built-in functions' table and the helpers their bodies share: the
// table's rows are spread over the files of their families.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "interpreter.h"
#include "values.h"

namespace tarvex::lingo {

struct Interpreter::Builtins {
    using Args = Arguments;
    using Entry = BuiltinRow;

    // Every built-in: those of texts, kinds and lists, then the math
    // functions, then the session's own (time, the running handler's
    // arguments, alert, halt).
    static const std::vector<Entry>& table();
    static std::vector<Entry> textAndListEntries();
    static std::vector<Entry> mathEntries();
    static std::vector<Entry> sessionEntries();

    static std::string nameOf(const Entry& entry) {
        const std::string usage = entry.usage;
        return usage.substr(0, usage.find('('));
    }
    [[noreturn]] static void wrong(Interpreter& in, const Entry& entry, size_t position, const char* expected,
                                   const Value& given) {
        throw ScriptError{nameOf(entry) + ": argument " + std::to_string(position + 1) + " must be " + expected +
                          ", got " + in.shortLiteral(given) + "; usage: " + entry.usage};
    }
    static Value integer(int32_t v) { return Value::integer(v); }
    static Value none() { return Value(); }
    static Value borrowed(Interpreter& in, ScriptValue v) { return Value::borrow(in.host_, v); }
    // The body of a type test: 1 when the argument is of the kind, else 0.
    template <int32_t kind>
    static Value isKind(Interpreter&, const Entry&, Args& a) {
        return integer(a[0].type() == kind);
    }

    // A function of one number that gives a float.
    template <double (*function)(double)>
    static Value floatFunction(Interpreter& in, const Entry& entry, Args& args) {
        bool isFloat = false;
        return Value::number(function(number(in, entry, args, 0, isFloat)));
    }
    // An operation on two 32-bit numbers.
    template <int32_t (*operation)(int32_t, int32_t)>
    static Value bitOperation(Interpreter& in, const Entry& entry, Args& args) {
        return integer(operation(static_cast<int32_t>(whole(in, entry, args, 0)),
                                 static_cast<int32_t>(whole(in, entry, args, 1))));
    }
    // The smallest (with `largest` the largest) of a list's values, or of the
    // arguments, by the order of <; void when there is none.
    static Value extreme(Interpreter& in, Args& args, bool largest) {
        Value best;
        bool found = false;
        auto consider = [&](const Value& v) {
            if (!found || (largest ? in.compare(best, v) < 0 : in.compare(v, best) < 0)) best = v;
            found = true;
        };
        if (args.size() == 1 && args[0].isList()) {
            const ScriptValue l = args[0].host();
            for (int32_t i = 1; i <= in.host_.countOf(l); ++i) consider(borrowed(in, in.host_.itemAt(l, i)));
        } else {
            for (size_t i = 0; i < args.size(); ++i) consider(args[i]);
        }
        return best;
    }

    // Argument checks: a number, a list (linear, property or either), a whole number.
    static double number(Interpreter& in, const Entry& entry, Args& args, size_t i, bool& isFloat) {
        try {
            return in.numberOf(args[i], isFloat);
        } catch (const ScriptError&) {
            wrong(in, entry, i, "a number", args[i]);
        }
    }
    static ScriptValue list(Interpreter& in, const Entry& entry, Args& args, size_t i, bool linear, bool property) {
        const int32_t type = args[i].type();
        if ((linear && type == typeList) || (property && type == typePropertyList)) return args[i].host();
        wrong(in, entry, i, linear && property ? "a list" : linear ? "a linear list" : "a property list", args[i]);
    }
    static int64_t whole(Interpreter& in, const Entry& entry, Args& args, size_t i) {
        const Value& v = args[i];
        if (v.kind() == Value::Kind::integer) return v.asInteger();
        bool isFloat = false;
        double n = 0.0;
        if (v.isNumber() || v.isText()) {
            try {
                n = in.numberOf(v, isFloat);
            } catch (const ScriptError&) {
                wrong(in, entry, i, "a number", v);
            }
            if (n >= -2147483648.0 && n <= 2147483647.0) return std::llround(n);
        }
        wrong(in, entry, i, "a 32-bit number", v);
    }
    static int32_t position(Interpreter& in, const Entry& entry, Args& args, size_t i, int32_t count) {
        const int64_t n = whole(in, entry, args, i);
        if (n < 1 || n > count)
            throw ScriptError{nameOf(entry) + ": position " + std::to_string(n) + " is out of range: the list has " +
                              std::to_string(count) + (count == 1 ? " item" : " items")};
        return static_cast<int32_t>(n);
    }
    // The position of the first element equal to `value` (for a property
    // list, the first value), 0 when there is none. Texts match with their
    // case, lists by their contents.
    static int32_t positionOf(Interpreter& in, ScriptValue container, const Value& value) {
        const int32_t count = in.host_.countOf(container);
        for (int32_t i = 1; i <= count; ++i)
            if (in.equal(borrowed(in, in.host_.itemAt(container, i)), value, true)) return i;
        return 0;
    }
    // The order sort puts values in: void, then numbers, then texts and
    // symbols in text order, then lists (which keep their order).
    static int sortOrder(Interpreter& in, const Value& a, const Value& b) {
        auto rank = [](const Value& v) {
            if (v.type() == typeVoid) return 0;
            if (v.isNumber()) return 1;
            if (v.isText() || v.type() == typeSymbol) return 2;
            return 3;
        };
        const int ra = rank(a), rb = rank(b);
        if (ra != rb) return ra < rb ? -1 : 1;
        if (ra == 1) return a.asNumber() < b.asNumber() ? -1 : (a.asNumber() > b.asNumber() ? 1 : 0);
        if (ra == 2) return compareTexts(in.charset_, in.textOf(a), in.textOf(b));
        return 0;
    }
    // Where `value` goes in a sorted list (by the names of a property list):
    // after every element that does not sort after it.
    static int32_t sortedPlace(Interpreter& in, ScriptValue list, const Value& value, bool byName) {
        const int32_t count = in.host_.countOf(list);
        int32_t at = 1;
        while (at <= count) {
            const Value there = borrowed(in, byName ? in.host_.nameAt(list, at) : in.host_.itemAt(list, at));
            if (sortOrder(in, value, there) < 0) break;
            ++at;
        }
        return at;
    }
    // A number a value reads as, for integer() and float(): false when none.
    static bool numeric(Interpreter& in, const Value& v, double& n) {
        if (v.isNumber()) {
            n = v.asNumber();
            return true;
        }
        bool isFloat = false;
        return v.isText() && parseNumber(in.host_.textView(v.host()), n, isFloat);
    }
    // Sets a position; a linear list past its end grows, padded with zeros.
    static void setAt(Interpreter& in, ScriptValue list, int32_t at, const Value& value) {
        if (in.host_.typeOf(list) == typeList)
            for (int32_t next = in.host_.countOf(list) + 1; next < at; ++next)
                in.host_.append(list, in.host_.makeInteger(0));
        const Lent lent(in.host_, value);
        in.host_.setAt(list, at, lent.get());
    }
};

}  // namespace tarvex::lingo
