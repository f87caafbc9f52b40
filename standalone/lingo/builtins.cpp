// The built-in functions, as one table of name, usage and body (a new
// built-in is one more row), found by name once when a script is bound, and
// the messages for calls that go wrong.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "interpreter.h"
#include "values.h"

namespace tarvex::lingo {

struct Interpreter::Builtins {
    using Args = Arguments;
    using Entry = BuiltinRow;

    static const std::vector<Entry>& table();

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

    // Argument checks: a list (linear, property or either), a whole number.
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
    // list, the first value), 0 when there is none.
    static int32_t positionOf(Interpreter& in, ScriptValue container, const Value& value) {
        const int32_t count = in.host_.countOf(container);
        for (int32_t i = 1; i <= count; ++i)
            if (in.equal(borrowed(in, in.host_.itemAt(container, i)), value)) return i;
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
    // A number a value reads as, for integer() and float(): false when none.
    static bool numeric(Interpreter& in, const Value& v, double& n) {
        if (v.isNumber()) {
            n = v.asNumber();
            return true;
        }
        bool isFloat = false;
        return v.isText() && parseNumber(in.host_.textView(v.host()), n, isFloat);
    }
    static void setAt(Interpreter& in, ScriptValue list, int32_t at, const Value& value) {
        const Lent lent(in.host_, value);
        in.host_.setAt(list, at, lent.get());
    }
};

const std::vector<BuiltinRow>& Interpreter::Builtins::table() {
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
             if (!a[0].isText()) B::wrong(in, e, 0, "a string", a[0]);
             const std::string_view text = in.host_.textView(a[0].host());
             return B::integer(text.empty() ? 0 : static_cast<unsigned char>(text[0]));
         }},
        {"length", "length(text)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             if (a[0].isList()) throw ScriptError{B::nameOf(e) + " needs a text; count counts a list"};
             // A text is measured where it lies.
             std::string copied;
             const size_t length = in.viewOf(a[0], copied).size();
             return B::integer(static_cast<int32_t>(std::min<size_t>(length, INT32_MAX)));
         }},
        {"chars", "chars(text, first, last)", 3, 3,
         [](Interpreter& in, const Entry& e, Args& a) {
             std::string copied;
             const std::string_view text = in.viewOf(a[0], copied);
             const int64_t first = std::max<int64_t>(B::whole(in, e, a, 1), 1);
             const int64_t last = std::min<int64_t>(B::whole(in, e, a, 2), static_cast<int64_t>(text.size()));
             if (first > last) return in.makeText("");
             return in.makeText(text.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)));
         }},
        {"offset", "offset(part, text)", 2, 2,
         [](Interpreter& in, const Entry&, Args& a) {
             std::string partCopy, textCopy;
             const std::string_view part = in.viewOf(a[0], partCopy);
             const size_t at = findIgnoringCase(in.viewOf(a[1], textCopy), part);
             return B::integer(part.empty() || at == std::string_view::npos
                                   ? 0
                                   : static_cast<int32_t>(std::min<size_t>(at + 1, INT32_MAX)));
         }},
        {"string", "string(value)", 1, 1,
         [](Interpreter& in, const Entry&, Args& a) { return a[0].isText() ? a[0] : in.makeText(in.textOf(a[0])); }},
        {"symbol", "symbol(text)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             if (a[0].type() == typeSymbol) return a[0];
             if (!a[0].isText()) B::wrong(in, e, 0, "a string", a[0]);
             std::string text(in.host_.textView(a[0].host()));
             if (!text.empty() && text[0] == '#') text.erase(0, 1);
             if (text.empty()) return B::none();
             return Value::symbol(in.host_.intern(text));
         }},
        {"value", "value(text)", 1, 1,
         [](Interpreter& in, const Entry&, Args& a) {
             if (!a[0].isText()) return a[0];
             // A number, a string, a symbol or a list written as text; anything
             // else is void.
             const ExprPtr parsed = parseExpression(in.host_.textView(a[0].host()));
             if (!parsed || !B::literalOnly(*parsed)) return B::none();
             return in.evaluate(*parsed);
         }},
        {"integer", "integer(value)", 1, 1,
         [](Interpreter& in, const Entry&, Args& a) {
             double n = 0.0;
             const bool numeric = B::numeric(in, a[0], n);
             const double r = std::round(n);
             if (!numeric || !(r >= -2147483648.0 && r <= 2147483647.0)) return B::none();
             return B::integer(static_cast<int32_t>(r));
         }},
        {"float", "float(value)", 1, 1,
         [](Interpreter& in, const Entry&, Args& a) {
             double n = 0.0;
             if (!B::numeric(in, a[0], n)) return B::none();
             return Value::number(n);
         }},
        // --- Kinds.
        {"ilk", "ilk(value)", 1, 1,
         [](Interpreter& in, const Entry&, Args& a) { return Value::symbol(in.host_.intern(ilkName(a[0].type()))); }},
        {"voidp", "voidP(value)", 1, 1, B::isKind<typeVoid>},
        {"stringp", "stringP(value)", 1, 1, B::isKind<typeString>},
        {"integerp", "integerP(value)", 1, 1, B::isKind<typeInteger>},
        {"floatp", "floatP(value)", 1, 1, B::isKind<typeFloat>},
        {"symbolp", "symbolP(value)", 1, 1, B::isKind<typeSymbol>},
        {"listp", "listP(value)", 1, 1, [](Interpreter&, const Entry&, Args& a) { return B::integer(a[0].isList()); }},
        // --- Lists and property lists.
        {"count", "count(list)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             return B::integer(in.host_.countOf(B::list(in, e, a, 0, true, true)));
         }},
        {"getat", "getAt(list, position)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             return B::borrowed(in, in.host_.itemAt(l, B::position(in, e, a, 1, in.host_.countOf(l))));
         }},
        {"getlast", "getLast(list)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             const int32_t count = in.host_.countOf(l);
             return count == 0 ? B::none() : B::borrowed(in, in.host_.itemAt(l, count));
         }},
        {"setat", "setAt(list, position, value)", 3, 3,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             const bool linear = in.host_.typeOf(l) == typeList;
             // A linear list grows to the position, padded with void.
             const int32_t at = B::position(in, e, a, 1, linear ? INT32_MAX : in.host_.countOf(l));
             if (linear && at - in.host_.countOf(l) > in.limits_.maxListGrowth)
                 throw ScriptError{B::nameOf(e) + ": position " + std::to_string(at) + " is too far past the end"};
             B::setAt(in, l, at, a[2]);
             return B::none();
         }},
        {"append", "append(list, value)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, false);
             const Lent lent(in.host_, a[1]);
             in.host_.append(l, lent.get());
             return B::none();
         }},
        {"add", "add(list, value)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, false);
             const Lent lent(in.host_, a[1]);
             in.host_.append(l, lent.get());
             return B::none();
         }},
        {"addat", "addAt(list, position, value)", 3, 3,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, false);
             const int32_t at = B::position(in, e, a, 1, INT32_MAX);
             const Lent lent(in.host_, a[2]);
             in.host_.insertAt(l, at, lent.get());
             return B::none();
         }},
        {"deleteat", "deleteAt(list, position)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             in.host_.deleteAt(l, B::position(in, e, a, 1, in.host_.countOf(l)));
             return B::none();
         }},
        {"deleteone", "deleteOne(list, value)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             if (const int32_t at = B::positionOf(in, l, a[1])) in.host_.deleteAt(l, at);
             return B::none();
         }},
        {"getpos", "getPos(list, value)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             return B::integer(B::positionOf(in, B::list(in, e, a, 0, true, true), a[1]));
         }},
        {"getone", "getOne(list, value)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             // A linear list gives the position; a property list the property.
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             const int32_t at = B::positionOf(in, l, a[1]);
             if (in.host_.typeOf(l) == typeList || at == 0) return B::integer(at);
             return B::borrowed(in, in.host_.nameAt(l, at));
         }},
        {"getprop", "getProp(propList, property)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             if (in.host_.typeOf(l) == typeList)
                 return B::borrowed(in, in.host_.itemAt(l, B::position(in, e, a, 1, in.host_.countOf(l))));
             const int32_t at = in.findProperty(l, a[1]);
             if (at == 0)
                 throw ScriptError{"getProp: property " + in.shortLiteral(a[1]) +
                                   " not found (getaProp gives VOID instead)"};
             return B::borrowed(in, in.host_.itemAt(l, at));
         }},
        {"getaprop", "getaProp(propList, property)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             if (in.host_.typeOf(l) == typeList) {
                 const int64_t at = B::whole(in, e, a, 1);
                 if (at < 1 || at > in.host_.countOf(l)) return B::none();
                 return B::borrowed(in, in.host_.itemAt(l, static_cast<int32_t>(at)));
             }
             const int32_t at = in.findProperty(l, a[1]);
             return at == 0 ? B::none() : B::borrowed(in, in.host_.itemAt(l, at));
         }},
        {"setaprop", "setaProp(propList, property, value)", 3, 3,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             if (in.host_.typeOf(l) == typeList) {
                 B::setAt(in, l, B::position(in, e, a, 1, in.host_.countOf(l)), a[2]);
                 return B::none();
             }
             in.setProperty(l, a[1], a[2]);
             return B::none();
         }},
        {"setprop", "setProp(propList, property, value)", 3, 3,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, false, true);
             const int32_t at = in.findProperty(l, a[1]);
             if (at == 0)
                 throw ScriptError{"setProp: property " + in.shortLiteral(a[1]) +
                                   " not found (setaProp adds it instead)"};
             B::setAt(in, l, at, a[2]);
             return B::none();
         }},
        {"addprop", "addProp(propList, property, value)", 3, 3,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, false, true);
             const Lent name(in.host_, a[1]);
             const Lent value(in.host_, a[2]);
             in.host_.addProp(l, name.get(), value.get());
             return B::none();
         }},
        {"deleteprop", "deleteProp(propList, property)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             const int32_t at = in.host_.typeOf(l) == typeList
                                    ? static_cast<int32_t>(std::clamp<int64_t>(B::whole(in, e, a, 1), 0, INT32_MAX))
                                    : in.findProperty(l, a[1]);
             if (at > 0) in.host_.deleteAt(l, at);
             return B::none();
         }},
        {"getpropat", "getPropAt(propList, position)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, false, true);
             return B::borrowed(in, in.host_.nameAt(l, B::position(in, e, a, 1, in.host_.countOf(l))));
         }},
        {"sort", "sort(list)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             // In place: a linear list by its values, a property list by its names.
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             const bool linear = in.host_.typeOf(l) == typeList;
             std::vector<std::pair<Value, Value>> entries;
             for (int32_t i = 1; i <= in.host_.countOf(l); ++i)
                 entries.emplace_back(B::borrowed(in, linear ? in.host_.itemAt(l, i) : in.host_.nameAt(l, i)),
                                      B::borrowed(in, in.host_.itemAt(l, i)));
             std::stable_sort(entries.begin(), entries.end(),
                              [&](const auto& x, const auto& y) { return in.compare(x.first, y.first) < 0; });
             for (size_t i = 0; i < entries.size(); ++i) {
                 const auto at = static_cast<int32_t>(i + 1);
                 if (!linear) {
                     const Lent name(in.host_, entries[i].first);
                     in.host_.setNameAt(l, at, name.get());
                 }
                 B::setAt(in, l, at, entries[i].second);
             }
             return B::none();
         }},
        // --- The running handler's arguments.
        {"paramcount", "paramCount()", 0, 0,
         [](Interpreter& in, const Entry&, Args&) {
             if (in.frames_.empty()) return B::integer(0);
             return B::integer(static_cast<int32_t>(in.frames_.back().argumentCount));
         }},
        {"param", "param(position)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             const int64_t at = B::whole(in, e, a, 0);
             if (in.frames_.empty() || at < 1 || at > static_cast<int64_t>(in.frames_.back().argumentCount))
                 return B::none();
             return in.stack_[in.frames_.back().arguments + static_cast<size_t>(at - 1)];
         }},
        {"duplicate", "duplicate(value)", 1, 1,
         [](Interpreter& in, const Entry&, Args& a) {
             return a[0].isList() ? Value::adopt(in.host_, in.host_.duplicate(a[0].host())) : a[0];
         }},
    };
    return entries;
}

const BuiltinRow* findBuiltin(const std::string& key) {
    static const std::unordered_map<std::string, const BuiltinRow*> index = [] {
        std::unordered_map<std::string, const BuiltinRow*> byKey;
        for (const BuiltinRow& row : Interpreter::builtinTable()) byKey.emplace(row.key, &row);
        return byKey;
    }();
    const auto found = index.find(key);
    return found == index.end() ? nullptr : found->second;
}

const std::vector<BuiltinRow>& Interpreter::builtinTable() { return Builtins::table(); }

Value Interpreter::callBuiltin(const std::string& name, const BuiltinRow& row, size_t base, size_t count) {
    struct Drop {
        std::vector<Value>& stack;
        size_t base;
        ~Drop() { stack.resize(base); }
    } drop{stack_, base};
    if (count < row.least || count > row.most) {
        const size_t n = row.least;
        throw ScriptError{name + " takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments") + ", not " +
                          std::to_string(count) + "; usage: " + row.usage};
    }
    Arguments arguments(stack_, base, count);
    return row.body(*this, row, arguments);
}

// --- Messages for calls that go wrong.

std::string Interpreter::methodError(const standalone::MethodInfo& method, const ScriptValue* values, size_t given,
                                     HostStatus status) {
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
            return method.name + ": " + which + " must be " + kind + ", got " +
                   shortLiteral(Value::borrow(host_, values[i])) + "; usage: " + usage;
        }
    }
    return method.name + ": the library answered " + describeStatus(status) + "; usage: " + usage;
}

// Computed only for a message that shows it. Names of one kind are offered
// in the order of their keys, so that of two as close the first one wins.
std::string Interpreter::suggestion(const std::string& key, bool withVariables) {
    std::vector<std::string> names;
    for (const auto& entry : Builtins::table()) names.push_back(Builtins::nameOf(entry));
    auto sorted = [&](std::vector<std::pair<std::string, std::string>> keyed) {
        std::sort(keyed.begin(), keyed.end());
        for (auto& k : keyed) names.push_back(std::move(k.second));
    };
    std::vector<std::pair<std::string, std::string>> keyed;
    for (const auto& entry : handlers_)
        if (entry.second->handler) keyed.emplace_back(entry.first, entry.second->handler->name);
    sorted(std::move(keyed));
    if (methods_) {
        const std::vector<std::string> more = methods_->names();
        names.insert(names.end(), more.begin(), more.end());
    }
    if (withVariables) {
        keyed.clear();
        for (size_t i = 0; i < globals_.size(); ++i)
            if (!globals_[i].isAbsent()) keyed.emplace_back(globalNames_[i], globalNames_[i]);
        sorted(std::move(keyed));
        if (!frames_.empty()) {
            keyed.clear();
            const Frame& frame = frames_.back();
            for (size_t i = 0; i < frame.handler->slotNames.size(); ++i)
                if (!stack_[frame.base + i].isAbsent())
                    keyed.emplace_back(frame.handler->slotNames[i], frame.handler->slotNames[i]);
            sorted(std::move(keyed));
        }
    }
    const std::string best = closestName(key, names);
    return best.empty() ? std::string() : " (did you mean '" + best + "'?)";
}

}  // namespace tarvex::lingo
