// Evaluating expressions: operator chains walked in a loop, indexing, names
// after a dot, and calls of handlers, built-ins and the library's methods.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "interpreter.h"
#include "values.h"

namespace tarvex::lingo {

using Value = Interpreter::Value;

Value Interpreter::evaluate(const Expr& e) {
    const Deeper deeper(*this);
    switch (e.kind) {
        case ExprKind::integer:
            return Value(host_, host_.makeInteger(e.integer));
        case ExprKind::number:
            return Value(host_, host_.makeFloat(e.number));
        case ExprKind::text:
            return makeText(e.text);
        case ExprKind::symbol:
            return Value(host_, host_.makeSymbol(e.text));
        case ExprKind::constant: {
            const std::string& k = e.key;
            if (k == "true" || k == "false") return Value(host_, host_.makeInteger(k == "true" ? 1 : 0));
            if (k == "empty") return makeText("");
            if (k == "return") return makeText("\r");
            if (k == "quote") return makeText("\"");
            if (k == "tab") return makeText("\t");
            if (k == "space") return makeText(" ");
            return Value(host_, host_.makeVoid());
        }
        case ExprKind::name: {
            if (const ScriptValue* found = variable(e.key)) return Value(host_, host_.retain(*found));
            // A handler, a built-in or a method may be called without parentheses when it takes nothing.
            const auto handler = handlers_.find(e.key);
            if (handler != handlers_.end()) {
                std::vector<Value> none;
                return callHandler(*handler->second, none);
            }
            if (builtinTakesNothing(e.key)) {
                std::vector<Value> none;
                bool found = false;
                return callBuiltin(e.text, e.key, none, found);
            }
            if (methods_) {
                if (const standalone::MethodInfo* method = methods_->find(e.key)) return callMethod(*method, {});
            }
            if (!frames_.empty() && globals_.count(e.key))
                throw ScriptError{"unknown name '" + e.text + "' in handler " + frames_.back()->handler->name +
                                  ": it is a global there only after 'global " + e.text + "'"};
            throw ScriptError{"unknown name '" + e.text + "'" + suggestion(e.key, true)};
        }
        case ExprKind::list:
        case ExprKind::propertyList: {
            const bool plain = e.kind == ExprKind::list;
            Value list(host_, plain ? host_.makeList() : host_.makePropertyList());
            for (size_t i = 0; i < e.operands.size(); i += plain ? 1 : 2) {
                const Value item = evaluate(*e.operands[i]);
                if (plain) {
                    host_.append(list.get(), item.get());
                } else {
                    const Value v = evaluate(*e.operands[i + 1]);
                    host_.addProp(list.get(), item.get(), v.get());
                }
            }
            return list;
        }
        case ExprKind::unary:
            return unary(e);
        case ExprKind::chain:
            return chain(e);
        case ExprKind::index:
            return index(e);
        case ExprKind::call: {
            std::vector<Value> arguments;
            for (const auto& operand : e.operands) arguments.push_back(evaluate(*operand));
            return callByName(e.text, e.key, arguments);
        }
        case ExprKind::dotCall: {
            std::vector<Value> arguments;
            for (const auto& operand : e.operands) arguments.push_back(evaluate(*operand));
            return callByName(e.text, e.key, arguments);
        }
        case ExprKind::dotName:
            return dotName(e);
        case ExprKind::chunk:
        case ExprKind::chunkCount:
        case ExprKind::lastChunk:
            return chunk(e);
        case ExprKind::theProperty:
            return makeText(itemDelimiter_);
    }
    return Value(host_, host_.makeVoid());
}

Value Interpreter::unary(const Expr& e) {
    const Value operand = evaluate(*e.operands[0]);
    if (e.op == "not") return Value(host_, host_.makeInteger(truth(operand.get()) ? 0 : 1));
    bool isFloat = false;
    const double n = numberOf(operand.get(), isFloat);
    if (isFloat) return Value(host_, host_.makeFloat(-n));
    return Value(host_, host_.makeInteger(static_cast<int32_t>(-static_cast<int64_t>(n))));
}

// A run of operators of one precedence, left to right, in a loop.
Value Interpreter::chain(const Expr& e) {
    Value left = evaluate(*e.operands[0]);
    for (size_t i = 0; i < e.ops.size(); ++i) {
        const std::string& op = e.ops[i];
        const Expr& next = *e.operands[i + 1];
        if (op == "and" || op == "or") {
            // Short-circuit: the right side runs only when it decides.
            const bool l = truth(left.get());
            if (op == "and" ? !l : l) {
                left = Value(host_, host_.makeInteger(l ? 1 : 0));
                continue;
            }
            left = Value(host_, host_.makeInteger(truth(evaluate(next).get()) ? 1 : 0));
            continue;
        }
        const Value right = evaluate(next);
        left = apply(op, left.get(), right.get());
    }
    return left;
}

Value Interpreter::apply(const std::string& op, ScriptValue a, ScriptValue b) {
    auto boolean = [&](bool v) { return Value(host_, host_.makeInteger(v ? 1 : 0)); };
    if (op == "&" || op == "&&") {
        std::string left = textOf(a);
        const std::string right = textOf(b);
        if (left.size() + right.size() + 1 > limits_.maxTextBytes)
            throw ScriptError{"the text would be longer than " + std::to_string(limits_.maxTextBytes) + " bytes"};
        if (op == "&&") left += ' ';
        return makeText(left + right);
    }
    if (op == "contains" || op == "starts") {
        const std::string text = foldCase(textOf(a));
        const std::string part = foldCase(textOf(b));
        return boolean(op == "contains" ? text.find(part) != std::string::npos : text.rfind(part, 0) == 0);
    }
    if (op == "=" || op == "<>") return boolean(equal(a, b) == (op == "="));
    if (op == "<" || op == ">" || op == "<=" || op == ">=") {
        const int c = compare(a, b);
        return boolean(op == "<" ? c < 0 : op == ">" ? c > 0 : op == "<=" ? c <= 0 : c >= 0);
    }
    bool leftFloat = false, rightFloat = false;
    const double x = numberOf(a, leftFloat);
    const double y = numberOf(b, rightFloat);
    if ((op == "/" || op == "mod") && y == 0.0) throw ScriptError{"division by zero"};
    if (leftFloat || rightFloat) {
        double r = 0.0;
        if (op == "+")
            r = x + y;
        else if (op == "-")
            r = x - y;
        else if (op == "*")
            r = x * y;
        else if (op == "/")
            r = x / y;
        else
            r = std::fmod(x, y);
        return Value(host_, host_.makeFloat(r));
    }
    // 32-bit integers wrap around, as in the host.
    const int64_t i = static_cast<int64_t>(x);
    const int64_t j = static_cast<int64_t>(y);
    int64_t r = 0;
    if (op == "+")
        r = i + j;
    else if (op == "-")
        r = i - j;
    else if (op == "*")
        r = static_cast<int64_t>(static_cast<uint64_t>(i) * static_cast<uint64_t>(j));
    else if (op == "/")
        r = i / j;
    else
        r = i % j;
    return Value(host_, host_.makeInteger(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(r)))));
}

Value Interpreter::index(const Expr& e) {
    const Value container = evaluate(*e.operands[0]);
    const Value position = evaluate(*e.operands[1]);
    const int32_t type = host_.typeOf(container.get());
    if (type != typeList && type != typePropertyList)
        throw ScriptError{"only a list can be indexed, not " + shortLiteral(container.get())};
    const int32_t positionType = host_.typeOf(position.get());
    if (type == typePropertyList && positionType != typeInteger && positionType != typeFloat) {
        // p[#name]: the value of that property, void when there is none.
        const int32_t at = findProperty(container.get(), position.get());
        return Value(host_, at > 0 ? host_.retain(host_.itemAt(container.get(), at)) : host_.makeVoid());
    }
    return element(container.get(), position.get());
}

// x.count, x.length, x.ilk, and on a property list x.name.
Value Interpreter::dotName(const Expr& e) {
    Value target = evaluate(*e.operands[0]);
    const int32_t type = host_.typeOf(target.get());
    if (e.key == "count" || e.key == "length" || e.key == "ilk") {
        std::vector<Value> arguments;
        arguments.push_back(std::move(target));
        return callByName(e.text, e.key, arguments);
    }
    if (type == typePropertyList) {
        const Value name(host_, host_.makeSymbol(e.text));
        const int32_t at = findProperty(target.get(), name.get());
        if (at == 0) throw ScriptError{"property #" + e.text + " not found in " + shortLiteral(target.get())};
        return Value(host_, host_.retain(host_.itemAt(target.get(), at)));
    }
    throw ScriptError{shortLiteral(target.get()) + " has no property ." + e.text +
                      " (a property list has its properties, a list .count, a text .length)"};
}

// The element (for a property list: the value) at a position from 1.
Value Interpreter::element(ScriptValue container, ScriptValue position) {
    bool isFloat = false;
    const double n = numberOf(position, isFloat);
    const int32_t count = host_.countOf(container);
    if (!(n >= 1 && n <= count) || n != std::floor(n))
        throw ScriptError{"index " + textOf(position) + " is out of range: the list has " + std::to_string(count) +
                          (count == 1 ? " item" : " items")};
    return Value(host_, host_.retain(host_.itemAt(container, static_cast<int32_t>(n))));
}

int32_t Interpreter::findProperty(ScriptValue propertyList, ScriptValue name) {
    const int32_t count = host_.countOf(propertyList);
    for (int32_t i = 1; i <= count; ++i)
        if (equal(host_.nameAt(propertyList, i), name)) return i;
    return 0;
}

void Interpreter::setProperty(ScriptValue propertyList, ScriptValue name, ScriptValue value) {
    const int32_t at = findProperty(propertyList, name);
    if (at > 0)
        host_.setAt(propertyList, at, value);
    else
        host_.addProp(propertyList, name, value);
}

// Handlers first, then the built-ins, then the library's methods.
Value Interpreter::callByName(const std::string& name, const std::string& key, std::vector<Value>& arguments) {
    const auto handler = handlers_.find(key);
    if (handler != handlers_.end()) return callHandler(*handler->second, arguments);
    bool found = false;
    Value result = callBuiltin(name, key, arguments, found);
    if (found) return result;
    if (methods_) {
        if (const standalone::MethodInfo* method = methods_->find(key)) return callMethod(*method, arguments);
    }
    // Director's own functions beyond files and values are named as such.
    static const char* const unsupported[] = {"sprite", "member", "field", "castlib", "window", "sound",
                                              "xtra",   "script", "new",   "alert",   "random", "timeout",
                                              "point",  "rect",   "rgb",   "image",   "date"};
    for (const char* word : unsupported)
        if (key == word)
            throw ScriptError{"'" + name +
                              "' is not supported: tarvex runs the file-handling part of Lingo (see docs/lingo.md)"};
    throw ScriptError{"unknown handler or method '" + name + "'" + suggestion(key, false)};
}

Value Interpreter::callMethod(const standalone::MethodInfo& method, const std::vector<Value>& arguments) {
    std::vector<ScriptValue> values;
    for (const Value& a : arguments) values.push_back(a.get());
    const size_t given = values.size();
    // Declared arguments the script left out arrive as void; the library's
    // conversion of them then fails with a status.
    std::vector<Value> padding;
    while (values.size() < method.argumentTypes.size()) {
        padding.emplace_back(host_, host_.makeVoid());
        values.push_back(padding.back().get());
    }
    ScriptValue result = host_.makeVoid();
    const HostStatus status = methods_->call(method.number, values, result);
    Value owned(host_, result);
    if (status != statusOk) throw ScriptError{methodError(method, values, given, status)};
    return owned;
}

}  // namespace tarvex::lingo
