// The built-in functions, as one table of name, usage and body, and the
// messages for calls that go wrong.
#include <algorithm>
#include <cmath>

#include "interpreter.h"
#include "values.h"

namespace tarvex::lingo {

using Value = Interpreter::Value;

struct Interpreter::Builtins {
    using Args = std::vector<Value>;
    struct Entry;
    using Body = Value (*)(Interpreter&, const Entry&, Args&);
    struct Entry {
        const char* key;
        const char* usage;  // name(arguments), as a script writes it
        size_t least;
        size_t most;
        Body body;
    };

    static const std::vector<Entry>& table();

    static std::string nameOf(const Entry& entry) {
        const std::string usage = entry.usage;
        return usage.substr(0, usage.find('('));
    }
    [[noreturn]] static void wrong(Interpreter& in, const Entry& entry, size_t position, const char* expected,
                                   ScriptValue given) {
        throw ScriptError{nameOf(entry) + ": argument " + std::to_string(position + 1) + " must be " + expected +
                          ", got " + in.shortLiteral(given) + "; usage: " + entry.usage};
    }
    static Value integer(Interpreter& in, int32_t v) { return Value(in.host_, in.host_.makeInteger(v)); }
    static Value none(Interpreter& in) { return Value(in.host_, in.host_.makeVoid()); }
    static Value retained(Interpreter& in, ScriptValue v) { return Value(in.host_, in.host_.retain(v)); }
    // The body of a type test: 1 when the argument is of the kind, else 0.
    template <int32_t kind>
    static Value isKind(Interpreter& in, const Entry&, Args& a) {
        return integer(in, in.host_.typeOf(a[0].get()) == kind);
    }

    // Argument checks: a list (linear, property or either), a whole number.
    static ScriptValue list(Interpreter& in, const Entry& entry, Args& args, size_t i, bool linear, bool property) {
        const int32_t type = in.host_.typeOf(args[i].get());
        if ((linear && type == typeList) || (property && type == typePropertyList)) return args[i].get();
        wrong(in, entry, i,
              linear && property ? "a list"
              : linear           ? "a linear list"
                                 : "a property list",
              args[i].get());
    }
    static int64_t whole(Interpreter& in, const Entry& entry, Args& args, size_t i) {
        const int32_t type = in.host_.typeOf(args[i].get());
        bool isFloat = false;
        double n = 0.0;
        if (type == typeInteger || type == typeFloat || type == typeString) {
            try {
                n = in.numberOf(args[i].get(), isFloat);
            } catch (const ScriptError&) {
                wrong(in, entry, i, "a number", args[i].get());
            }
            if (n >= -2147483648.0 && n <= 2147483647.0) return std::llround(n);
        }
        wrong(in, entry, i, "a 32-bit number", args[i].get());
    }
    static int32_t position(Interpreter& in, const Entry& entry, Args& args, size_t i, int32_t count) {
        const int64_t n = whole(in, entry, args, i);
        if (n < 1 || n > count)
            throw ScriptError{nameOf(entry) + ": position " + std::to_string(n) + " is out of range: the list has " +
                              std::to_string(count) + (count == 1 ? " item" : " items")};
        return static_cast<int32_t>(n);
    }
    // The position of the first element equal to `value` (for a property
    // list, the first value), 0 when there is none.
    static int32_t positionOf(Interpreter& in, ScriptValue container, ScriptValue value) {
        const int32_t count = in.host_.countOf(container);
        for (int32_t i = 1; i <= count; ++i)
            if (in.equal(in.host_.itemAt(container, i), value)) return i;
        return 0;
    }
    // A literal-only expression, for value(): no names, calls or properties.
    static bool literalOnly(const Expr& root) {
        std::vector<const Expr*> pending{&root};
        while (!pending.empty()) {
            const Expr* e = pending.back();
            pending.pop_back();
            switch (e->kind) {
                case ExprKind::name:
                case ExprKind::call:
                case ExprKind::dotCall:
                case ExprKind::dotName:
                case ExprKind::theProperty:
                    return false;
                default:
                    break;
            }
            for (const auto& operand : e->operands)
                if (operand) pending.push_back(operand.get());
        }
        return true;
    }
};

const std::vector<Interpreter::Builtins::Entry>& Interpreter::Builtins::table() {
    using B = Builtins;
    static const std::vector<Entry> entries = {
        // --- Texts.
        {"numtochar", "numToChar(number)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             // The low 8 bits name the byte; byte 0 ends a text, so it gives EMPTY.
             const int64_t code = B::whole(in, e, a, 0);
             return in.makeText(std::string(1, static_cast<char>(code & 0xFF)));
         }},
        {"chartonum", "charToNum(text)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             if (in.host_.typeOf(a[0].get()) != typeString) B::wrong(in, e, 0, "a string", a[0].get());
             const std::string text = in.host_.textOf(a[0].get());
             return B::integer(in, text.empty() ? 0 : static_cast<unsigned char>(text[0]));
         }},
        {"length", "length(text)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             const int32_t type = in.host_.typeOf(a[0].get());
             if (type == typeList || type == typePropertyList)
                 throw ScriptError{B::nameOf(e) + " needs a text; count counts a list"};
             return B::integer(in, static_cast<int32_t>(std::min<size_t>(in.textOf(a[0].get()).size(), INT32_MAX)));
         }},
        {"chars", "chars(text, first, last)", 3, 3,
         [](Interpreter& in, const Entry& e, Args& a) {
             const std::string text = in.textOf(a[0].get());
             const int64_t first = std::max<int64_t>(B::whole(in, e, a, 1), 1);
             const int64_t last = std::min<int64_t>(B::whole(in, e, a, 2), static_cast<int64_t>(text.size()));
             if (first > last) return in.makeText("");
             return in.makeText(text.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)));
         }},
        {"offset", "offset(part, text)", 2, 2,
         [](Interpreter& in, const Entry&, Args& a) {
             const std::string part = foldCase(in.textOf(a[0].get()));
             const size_t at = foldCase(in.textOf(a[1].get())).find(part);
             return B::integer(in, part.empty() || at == std::string::npos ? 0 : static_cast<int32_t>(at + 1));
         }},
        {"string", "string(value)", 1, 1,
         [](Interpreter& in, const Entry&, Args& a) { return in.makeText(in.textOf(a[0].get())); }},
        {"symbol", "symbol(text)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             const int32_t type = in.host_.typeOf(a[0].get());
             if (type == typeSymbol) return B::retained(in, a[0].get());
             if (type != typeString) B::wrong(in, e, 0, "a string", a[0].get());
             std::string text = in.host_.textOf(a[0].get());
             if (!text.empty() && text[0] == '#') text.erase(0, 1);
             if (text.empty()) return B::none(in);
             return Value(in.host_, in.host_.makeSymbol(text));
         }},
        {"value", "value(text)", 1, 1,
         [](Interpreter& in, const Entry&, Args& a) {
             const int32_t type = in.host_.typeOf(a[0].get());
             if (type != typeString) return B::retained(in, a[0].get());
             // A number, a string, a symbol or a list written as text; anything
             // else is void.
             const ExprPtr parsed = parseExpression(in.host_.textOf(a[0].get()));
             if (!parsed || !B::literalOnly(*parsed)) return B::none(in);
             return in.evaluate(*parsed);
         }},
        {"integer", "integer(value)", 1, 1,
         [](Interpreter& in, const Entry&, Args& a) {
             const ScriptValue v = a[0].get();
             const int32_t type = in.host_.typeOf(v);
             double n = 0.0;
             bool isFloat = false;
             bool numeric = type == typeInteger || type == typeFloat;
             if (numeric)
                 n = type == typeInteger ? in.host_.integerOf(v) : in.host_.floatOf(v);
             else if (type == typeString)
                 numeric = parseNumber(in.host_.textOf(v), n, isFloat);
             const double r = std::round(n);
             if (!numeric || !(r >= -2147483648.0 && r <= 2147483647.0)) return B::none(in);
             return B::integer(in, static_cast<int32_t>(r));
         }},
        {"float", "float(value)", 1, 1,
         [](Interpreter& in, const Entry&, Args& a) {
             const ScriptValue v = a[0].get();
             const int32_t type = in.host_.typeOf(v);
             double n = 0.0;
             bool isFloat = false;
             bool numeric = type == typeInteger || type == typeFloat;
             if (numeric)
                 n = type == typeInteger ? in.host_.integerOf(v) : in.host_.floatOf(v);
             else if (type == typeString)
                 numeric = parseNumber(in.host_.textOf(v), n, isFloat);
             if (!numeric) return B::none(in);
             return Value(in.host_, in.host_.makeFloat(n));
         }},
        // --- Kinds.
        {"ilk", "ilk(value)", 1, 1,
         [](Interpreter& in, const Entry&, Args& a) {
             return Value(in.host_, in.host_.makeSymbol(ilkName(in.host_.typeOf(a[0].get()))));
         }},
        {"voidp", "voidP(value)", 1, 1, B::isKind<typeVoid>},
        {"stringp", "stringP(value)", 1, 1, B::isKind<typeString>},
        {"integerp", "integerP(value)", 1, 1, B::isKind<typeInteger>},
        {"floatp", "floatP(value)", 1, 1, B::isKind<typeFloat>},
        {"symbolp", "symbolP(value)", 1, 1, B::isKind<typeSymbol>},
        {"listp", "listP(value)", 1, 1,
         [](Interpreter& in, const Entry&, Args& a) {
             const int32_t type = in.host_.typeOf(a[0].get());
             return B::integer(in, type == typeList || type == typePropertyList);
         }},
        // --- Lists and property lists.
        {"count", "count(list)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             return B::integer(in, in.host_.countOf(B::list(in, e, a, 0, true, true)));
         }},
        {"getat", "getAt(list, position)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             return B::retained(in, in.host_.itemAt(l, B::position(in, e, a, 1, in.host_.countOf(l))));
         }},
        {"getlast", "getLast(list)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             const int32_t count = in.host_.countOf(l);
             return count == 0 ? B::none(in) : B::retained(in, in.host_.itemAt(l, count));
         }},
        {"setat", "setAt(list, position, value)", 3, 3,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             const bool linear = in.host_.typeOf(l) == typeList;
             // A linear list grows to the position, padded with void.
             const int32_t at = B::position(in, e, a, 1, linear ? INT32_MAX : in.host_.countOf(l));
             if (linear && at - in.host_.countOf(l) > in.limits_.maxListGrowth)
                 throw ScriptError{B::nameOf(e) + ": position " + std::to_string(at) + " is too far past the end"};
             in.host_.setAt(l, at, a[2].get());
             return B::none(in);
         }},
        {"append", "append(list, value)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             in.host_.append(B::list(in, e, a, 0, true, false), a[1].get());
             return B::none(in);
         }},
        {"add", "add(list, value)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             in.host_.append(B::list(in, e, a, 0, true, false), a[1].get());
             return B::none(in);
         }},
        {"addat", "addAt(list, position, value)", 3, 3,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, false);
             in.host_.insertAt(l, B::position(in, e, a, 1, INT32_MAX), a[2].get());
             return B::none(in);
         }},
        {"deleteat", "deleteAt(list, position)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             in.host_.deleteAt(l, B::position(in, e, a, 1, in.host_.countOf(l)));
             return B::none(in);
         }},
        {"deleteone", "deleteOne(list, value)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             if (const int32_t at = B::positionOf(in, l, a[1].get())) in.host_.deleteAt(l, at);
             return B::none(in);
         }},
        {"getpos", "getPos(list, value)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             return B::integer(in, B::positionOf(in, B::list(in, e, a, 0, true, true), a[1].get()));
         }},
        {"getone", "getOne(list, value)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             // A linear list gives the position; a property list the property.
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             const int32_t at = B::positionOf(in, l, a[1].get());
             if (in.host_.typeOf(l) == typeList || at == 0) return B::integer(in, at);
             return B::retained(in, in.host_.nameAt(l, at));
         }},
        {"getprop", "getProp(propList, property)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             if (in.host_.typeOf(l) == typeList)
                 return B::retained(in, in.host_.itemAt(l, B::position(in, e, a, 1, in.host_.countOf(l))));
             const int32_t at = in.findProperty(l, a[1].get());
             if (at == 0)
                 throw ScriptError{"getProp: property " + in.shortLiteral(a[1].get()) +
                                   " not found (getaProp gives VOID instead)"};
             return B::retained(in, in.host_.itemAt(l, at));
         }},
        {"getaprop", "getaProp(propList, property)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             if (in.host_.typeOf(l) == typeList) {
                 const int64_t at = B::whole(in, e, a, 1);
                 if (at < 1 || at > in.host_.countOf(l)) return B::none(in);
                 return B::retained(in, in.host_.itemAt(l, static_cast<int32_t>(at)));
             }
             const int32_t at = in.findProperty(l, a[1].get());
             return at == 0 ? B::none(in) : B::retained(in, in.host_.itemAt(l, at));
         }},
        {"setaprop", "setaProp(propList, property, value)", 3, 3,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             if (in.host_.typeOf(l) == typeList) {
                 in.host_.setAt(l, B::position(in, e, a, 1, in.host_.countOf(l)), a[2].get());
                 return B::none(in);
             }
             in.setProperty(l, a[1].get(), a[2].get());
             return B::none(in);
         }},
        {"setprop", "setProp(propList, property, value)", 3, 3,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, false, true);
             const int32_t at = in.findProperty(l, a[1].get());
             if (at == 0)
                 throw ScriptError{"setProp: property " + in.shortLiteral(a[1].get()) +
                                   " not found (setaProp adds it instead)"};
             in.host_.setAt(l, at, a[2].get());
             return B::none(in);
         }},
        {"addprop", "addProp(propList, property, value)", 3, 3,
         [](Interpreter& in, const Entry& e, Args& a) {
             in.host_.addProp(B::list(in, e, a, 0, false, true), a[1].get(), a[2].get());
             return B::none(in);
         }},
        {"deleteprop", "deleteProp(propList, property)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             const int32_t at = in.host_.typeOf(l) == typeList
                                    ? static_cast<int32_t>(std::clamp<int64_t>(B::whole(in, e, a, 1), 0, INT32_MAX))
                                    : in.findProperty(l, a[1].get());
             if (at > 0) in.host_.deleteAt(l, at);
             return B::none(in);
         }},
        {"getpropat", "getPropAt(propList, position)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, false, true);
             return B::retained(in, in.host_.nameAt(l, B::position(in, e, a, 1, in.host_.countOf(l))));
         }},
        {"sort", "sort(list)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             // In place: a linear list by its values, a property list by its names.
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             const bool linear = in.host_.typeOf(l) == typeList;
             std::vector<std::pair<Value, Value>> entries;
             for (int32_t i = 1; i <= in.host_.countOf(l); ++i)
                 entries.emplace_back(B::retained(in, linear ? in.host_.itemAt(l, i) : in.host_.nameAt(l, i)),
                                      B::retained(in, in.host_.itemAt(l, i)));
             std::stable_sort(entries.begin(), entries.end(), [&](const auto& x, const auto& y) {
                 return in.compare(x.first.get(), y.first.get()) < 0;
             });
             for (size_t i = 0; i < entries.size(); ++i) {
                 const auto at = static_cast<int32_t>(i + 1);
                 if (!linear) in.host_.setNameAt(l, at, entries[i].first.get());
                 in.host_.setAt(l, at, entries[i].second.get());
             }
             return B::none(in);
         }},
        // --- The running handler's arguments.
        {"paramcount", "paramCount()", 0, 0,
         [](Interpreter& in, const Entry&, Args&) {
             if (in.frames_.empty()) return B::integer(in, 0);
             return B::integer(in, static_cast<int32_t>(in.frames_.back()->arguments.size()));
         }},
        {"param", "param(position)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             const int64_t at = B::whole(in, e, a, 0);
             if (in.frames_.empty() || at < 1 || at > static_cast<int64_t>(in.frames_.back()->arguments.size()))
                 return B::none(in);
             return B::retained(in, in.frames_.back()->arguments[static_cast<size_t>(at - 1)]);
         }},
        {"duplicate", "duplicate(value)", 1, 1,
         [](Interpreter& in, const Entry&, Args& a) { return Value(in.host_, in.host_.duplicate(a[0].get())); }},
    };
    return entries;
}

Value Interpreter::callBuiltin(const std::string& name, const std::string& key, std::vector<Value>& arguments,
                               bool& found) {
    const auto& table = Builtins::table();
    const auto match = std::find_if(table.begin(), table.end(), [&](const Builtins::Entry& b) { return key == b.key; });
    found = match != table.end();
    if (!found) return Value();
    if (arguments.size() < match->least || arguments.size() > match->most) {
        const size_t n = match->least;
        throw ScriptError{name + " takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments") + ", not " +
                          std::to_string(arguments.size()) + "; usage: " + match->usage};
    }
    return match->body(*this, *match, arguments);
}

bool Interpreter::builtinTakesNothing(const std::string& key) const {
    const auto& table = Builtins::table();
    return std::any_of(table.begin(), table.end(),
                       [&](const Builtins::Entry& b) { return key == b.key && b.least == 0; });
}

// --- Messages for calls that go wrong.

std::string Interpreter::methodError(const standalone::MethodInfo& method, const std::vector<ScriptValue>& values,
                                     size_t given, HostStatus status) {
    std::string usage = method.name + "(";
    for (size_t i = 0; i < method.argumentTypes.size(); ++i) {
        if (i > 0) usage += ", ";
        const bool named = i < method.argumentNames.size() && !method.argumentNames[i].empty();
        usage += named ? method.argumentNames[i] : method.argumentTypes[i];
    }
    if (method.moreOptional) usage += method.argumentTypes.empty() ? "{...}" : " {, ...}";
    usage += ")";
    for (size_t i = 0; i < method.argumentTypes.size(); ++i) {
        const std::string& expected = method.argumentTypes[i];
        const bool named = i < method.argumentNames.size() && !method.argumentNames[i].empty();
        const std::string which =
            "argument " + std::to_string(i + 1) + (named ? " (" + method.argumentNames[i] + ")" : std::string());
        if (i >= given) return method.name + ": " + which + " is missing; usage: " + usage;
        if (status != standalone::statusWrongType) continue;
        const int32_t type = host_.typeOf(values[i]);
        const bool fits = expected == "string"    ? type == typeString
                          : expected == "integer" ? type == typeInteger
                          : expected == "float"   ? (type == typeFloat || type == typeInteger)
                          : expected == "list"    ? (type == typeList || type == typePropertyList)
                                                  : true;
        if (!fits) {
            const char* kind = expected == "integer" ? "an integer"
                               : expected == "float" ? "a float"
                               : expected == "list"  ? "a list"
                                                     : "a string";
            return method.name + ": " + which + " must be " + kind + ", got " + shortLiteral(values[i]) +
                   "; usage: " + usage;
        }
    }
    return method.name + ": the library answered " + describeStatus(status) + "; usage: " + usage;
}

std::string Interpreter::suggestion(const std::string& key, bool withVariables) {
    std::vector<std::string> names;
    for (const auto& entry : Builtins::table()) names.push_back(Builtins::nameOf(entry));
    for (const auto& entry : handlers_) names.push_back(entry.second->name);
    if (methods_) {
        const std::vector<std::string> more = methods_->names();
        names.insert(names.end(), more.begin(), more.end());
    }
    if (withVariables) {
        for (const auto& entry : globals_) names.push_back(entry.first);
        if (!frames_.empty())
            for (const auto& entry : frames_.back()->locals) names.push_back(entry.first);
    }
    const std::string best = closestName(key, names);
    return best.empty() ? std::string() : " (did you mean '" + best + "'?)";
}

}  // namespace tarvex::lingo
