// Evaluating expressions: operator chains walked in a loop, indexing, names
// after a dot, and calls of handlers, built-ins and the library's methods
// through what their call sites were bound to.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

#include "interpreter.h"
#include "values.h"

namespace tarvex::lingo {

namespace {

// An operator between two whole numbers that gives a whole number (a truth
// value is 1 or 0), in `n`; false for the others. 32-bit integers wrap
// around, as in the host.
bool integerOperation(Op op, int64_t i, int64_t j, int32_t& n) {
    auto wrapped = [](int64_t r) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(r))); };
    // The commonest first, without the table of the switch.
    if (op == Op::add) {
        n = wrapped(i + j);
        return true;
    }
    if (op == Op::subtract) {
        n = wrapped(i - j);
        return true;
    }
    switch (op) {
        case Op::multiply:
            n = wrapped(static_cast<int64_t>(static_cast<uint64_t>(i) * static_cast<uint64_t>(j)));
            return true;
        case Op::equal:
            n = i == j;
            return true;
        case Op::notEqual:
            n = i != j;
            return true;
        case Op::less:
            n = i < j;
            return true;
        case Op::greater:
            n = i > j;
            return true;
        case Op::lessEqual:
            n = i <= j;
            return true;
        case Op::greaterEqual:
            n = i >= j;
            return true;
        default:
            return false;
    }
}

}  // namespace

Value Interpreter::evaluateNode(const Expr& e) {
    const Deeper deeper(*this);
    switch (e.kind) {
        case ExprKind::integer:
            return Value::integer(static_cast<int32_t>(e.a));
        case ExprKind::number:
            return Value::number(tree_->numbers[e.a]);
        case ExprKind::text:
            if (e.b != 0) return madeOnce(literals_[e.b - 1], tree_->texts[e.a]);
            return makeText(tree_->texts[e.a]);
        case ExprKind::symbol:
            return Value::symbol(host_.intern(nameOf(e).text));
        case ExprKind::constant: {
            const auto constant = static_cast<Constant>(e.a);
            if (constant == Constant::trueValue) return Value::boolean(true);
            if (constant == Constant::falseValue) return Value::boolean(false);
            if (constant < Constant::empty || constant > Constant::enter) return Value();
            // The texts of EMPTY to ENTER, in the order they are declared.
            static constexpr const char* texts[] = {"", "\r", "\"", "\t", " ", "\b", "\x03"};
            static_assert(std::size(texts) ==
                          static_cast<size_t>(Constant::enter) - static_cast<size_t>(Constant::empty) + 1);
            const size_t which = static_cast<size_t>(constant) - static_cast<size_t>(Constant::empty);
            return constantText(which, texts[which]);
        }
        case ExprKind::name:
            return name(e);
        case ExprKind::list:
        case ExprKind::propertyList:
            return listLiteral(e);
        case ExprKind::unary:
            return unary(e);
        case ExprKind::chain:
            return chain(e);
        case ExprKind::index:
            return index(e);
        case ExprKind::call:
        case ExprKind::dotCall:
            return callSite(e);
        case ExprKind::dotName:
            return dotName(e);
        case ExprKind::chunk:
        case ExprKind::chunkCount:
        case ExprKind::lastChunk:
            return chunk(e);
        case ExprKind::theProperty:
            return theProperty(e);
    }
    return Value();
}

// [1, 2] and [#a: 1]: each element evaluated in turn and put in the list.
Value Interpreter::listLiteral(const Expr& e) {
    const bool plain = e.kind == ExprKind::list;
    const Value list = Value::adopt(host_, plain ? host_.makeList() : host_.makePropertyList());
    const uint32_t count = tree_->countOf(e.b);
    for (uint32_t i = 0; i < count; i += plain ? 1 : 2) {
        const Value item = evaluate(tree_->item(e.b, i));
        const Lent lentItem(host_, item);
        if (plain) {
            host_.append(list.host(), lentItem.get());
        } else {
            const Value v = evaluate(tree_->item(e.b, i + 1));
            const Lent lentValue(host_, v);
            host_.addProp(list.host(), lentItem.get(), lentValue.get());
        }
    }
    return list;
}

// NAME(ARGS) and x.NAME(ARGS): the arguments go on the stack, where the
// handler, built-in or method the call site is bound to takes them.
Value Interpreter::callSite(const Expr& e) {
    const size_t base = stack_.size();
    const uint32_t count = tree_->countOf(e.b);
    try {
        for (uint32_t i = 0; i < count; ++i) {
            Value v = evaluate(tree_->item(e.b, i));
            stack_.push_back(std::move(v));
        }
    } catch (...) {
        stack_.resize(base);
        throw;
    }
    // A handler or a method, as call() would choose them, without its search.
    if (const Tree::Callee* b = calleeOf(e); b && !b->builtin) {
        if (b->handler && b->handler->handler) return callHandler(*b->handler->handler, base, count);
        if (b->method) return callMethod(*b->method, base, count);
    }
    return call(e, base, count);
}

// A name that is no variable set: a handler, built-in or method named
// without parentheses because it takes nothing.
Value Interpreter::name(const Expr& e) {
    const Name& named = nameOf(e);
    // A global declared but never set is void.
    if (frames_.empty() ? declaredGlobals_.count(std::string(named.key)) > 0 : (e.b & globalVariable) != 0)
        return Value();
    if (const Tree::Callee* b = calleeOf(e)) {
        if (b->handler && b->handler->handler) return callHandler(*b->handler->handler, stack_.size(), 0);
        if (b->builtin && b->builtin->least == 0) return callBuiltin(named.text, *b->builtin, stack_.size(), 0);
        if (b->method) return callMethod(*b->method, stack_.size(), 0);
    }
    const std::string text(named.text);
    if (!frames_.empty()) {
        const auto global = globalIndex_.find(std::string(named.key));
        if (global != globalIndex_.end() && !globals_[global->second].isAbsent())
            throw ScriptError{"unknown name '" + text + "': a handler sees a global only after 'global " + text + "'"};
    }
    throw ScriptError{"unknown name '" + text + "'" + suggestion(std::string(named.key), true)};
}

Value Interpreter::unary(const Expr& e) {
    const Value operand = evaluate(e.a);
    if (e.op == Op::logicalNot) return Value::boolean(!truth(operand));
    if (operand.isList()) return listArithmetic(Op::multiply, operand, Value::integer(-1));
    if (operand.kind() == Value::Kind::integer)
        return Value::integer(static_cast<int32_t>(-static_cast<int64_t>(operand.asInteger())));
    bool isFloat = false;
    const double n = numberOf(operand, isFloat);
    if (isFloat) return Value::number(-n);
    return Value::integer(static_cast<int32_t>(-static_cast<int64_t>(n)));
}

// A run of operators of one precedence, left to right, in a loop.
Value Interpreter::chain(const Expr& e) {
    const uint32_t list = e.b;
    const uint32_t count = tree_->countOf(list);
    // One operator between two whole numbers (x + 1, i < n): no value is
    // made for either side. The sides are a level deeper, as evaluate counts
    // them; near the limit the general way below reports it.
    int32_t x = 0;
    int32_t y = 0;
    int32_t n = 0;
    if (count == 2 && depth_ < limits_.maxEvaluationDepth && integerOperand(tree_->lists[list + 1], x) &&
        integerOperand(tree_->lists[list + 3], y) && integerOperation(static_cast<Op>(tree_->lists[list + 2]), x, y, n))
        return Value::integer(n);
    Value left = evaluate(tree_->lists[list + 1]);
    for (uint32_t i = 1; i < count; ++i) {
        const auto op = static_cast<Op>(tree_->lists[list + 2 * i]);
        const ExprRef next = tree_->lists[list + 2 * i + 1];
        if (op == Op::logicalAnd || op == Op::logicalOr) {
            // Short-circuit: the right side runs only when it decides.
            const bool l = truth(left);
            if (op == Op::logicalAnd ? !l : l) {
                left = Value::boolean(l);
                continue;
            }
            left = Value::boolean(truth(evaluate(next)));
            continue;
        }
        const Value right = evaluate(next);
        // The common case, without a call.
        if (left.kind() == Value::Kind::integer && right.kind() == Value::Kind::integer &&
            integerOperation(op, left.asInteger(), right.asInteger(), n)) {
            left = Value::integer(n);
            continue;
        }
        left = apply(op, left, right);
    }
    return left;
}

Value Interpreter::apply(Op op, const Value& a, const Value& b) {
    int32_t n = 0;
    if (a.kind() == Value::Kind::integer && b.kind() == Value::Kind::integer &&
        integerOperation(op, a.asInteger(), b.asInteger(), n))
        return Value::integer(n);
    switch (op) {
        case Op::concat:
        case Op::concatSpace: {
            std::string leftCopy, rightCopy;
            const std::string_view left = viewOf(a, leftCopy);
            const std::string_view right = viewOf(b, rightCopy);
            if (left.size() + right.size() + 1 > limits_.maxTextBytes)
                throw ScriptError{"the text would be longer than " + std::to_string(limits_.maxTextBytes) + " bytes"};
            std::string joined;
            joined.reserve(left.size() + right.size() + 1);
            joined += left;
            if (op == Op::concatSpace) joined += ' ';
            joined += right;
            return makeText(joined);
        }
        case Op::contains:
        case Op::starts: {
            std::string left, right;
            const std::string_view text = viewOf(a, left);
            const std::string_view part = viewOf(b, right);
            // Letters beyond ASCII fold by the charset; ASCII texts where they lie.
            if (!isAscii(text) || !isAscii(part)) {
                const std::string foldedText = foldText(charset_, text);
                const std::string foldedPart = foldText(charset_, part);
                return Value::boolean(op == Op::contains ? foldedText.find(foldedPart) != std::string::npos
                                                         : foldedText.rfind(foldedPart, 0) == 0);
            }
            if (op == Op::contains) return Value::boolean(findIgnoringCase(text, part) != std::string_view::npos);
            return Value::boolean(part.size() <= text.size() &&
                                  compareIgnoringCase(text.substr(0, part.size()), part) == 0);
        }
        case Op::equal:
        case Op::notEqual:
            return Value::boolean(equal(a, b) == (op == Op::equal));
        case Op::less:
        case Op::greater:
        case Op::lessEqual:
        case Op::greaterEqual: {
            const int c = compare(a, b);
            if (c == unordered) return Value::boolean(false);
            return Value::boolean(op == Op::less        ? c < 0
                                  : op == Op::greater   ? c > 0
                                  : op == Op::lessEqual ? c <= 0
                                                        : c >= 0);
        }
        default:
            break;
    }
    if (a.isList() || b.isList()) return listArithmetic(op, a, b);
    bool leftFloat = false, rightFloat = false;
    const double x = numberOf(a, leftFloat);
    const double y = numberOf(b, rightFloat);
    if ((op == Op::divide || op == Op::mod) && y == 0.0) throw ScriptError{"division by zero"};
    if (leftFloat || rightFloat) {
        switch (op) {
            case Op::add:
                return Value::number(x + y);
            case Op::subtract:
                return Value::number(x - y);
            case Op::multiply:
                return Value::number(x * y);
            case Op::divide:
                return Value::number(x / y);
            default:
                return Value::number(std::fmod(x, y));
        }
    }
    // 32-bit integers wrap around, as in the host.
    const int64_t i = static_cast<int64_t>(x);
    const int64_t j = static_cast<int64_t>(y);
    int64_t r = 0;
    switch (op) {
        case Op::add:
            r = i + j;
            break;
        case Op::subtract:
            r = i - j;
            break;
        case Op::multiply:
            r = static_cast<int64_t>(static_cast<uint64_t>(i) * static_cast<uint64_t>(j));
            break;
        case Op::divide:
            r = i / j;
            break;
        default:
            r = i % j;
            break;
    }
    return Value::integer(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(r))));
}

// Arithmetic with lists, element by element: [1, 2] + 1 is [2, 3], and two
// lists give a list as long as the shorter one. A property list keeps its
// names (the left one's, when both are). Shared sublists give copies of
// their own each time they are met, so the elements made are counted.
Value Interpreter::listArithmetic(Op op, const Value& a, const Value& b) {
    uint64_t items = limits_.maxCompareItems;
    return listArithmetic(op, a, b, items);
}

Value Interpreter::listArithmetic(Op op, const Value& a, const Value& b, uint64_t& items) {
    const Deeper deeper(*this);
    const Value& shape = a.isList() ? a : b;
    const bool property = shape.type() == typePropertyList;
    int32_t count = host_.countOf(shape.host());
    if (a.isList() && b.isList()) count = std::min(count, host_.countOf(b.host()));
    const Value result = Value::adopt(host_, property ? host_.makePropertyList() : host_.makeList());
    for (int32_t i = 1; i <= count; ++i) {
        const Value x = a.isList() ? Value::borrow(host_, host_.itemAt(a.host(), i)) : a;
        const Value y = b.isList() ? Value::borrow(host_, host_.itemAt(b.host(), i)) : b;
        if (items == 0) throw ScriptError{"lists too large for arithmetic"};
        --items;
        const Value r = x.isList() || y.isList() ? listArithmetic(op, x, y, items) : apply(op, x, y);
        const Lent lent(host_, r);
        if (property)
            host_.addProp(result.host(), host_.nameAt(shape.host(), i), lent.get());
        else
            host_.append(result.host(), lent.get());
    }
    return result;
}

Value Interpreter::index(const Expr& e) {
    const Value container = evaluate(e.a);
    const Value position = evaluate(e.b);
    if (!container.isList()) throw ScriptError{"only a list can be indexed, not " + shortLiteral(container)};
    if (container.type() == typePropertyList && !position.isNumber()) {
        // p[#name]: the value of that property; unlike getaProp, an error when there is none.
        const int32_t at = findProperty(container.host(), position);
        if (at == 0)
            throw ScriptError{"property " + shortLiteral(position) + " not found in " + shortLiteral(container) +
                              " (getaProp gives VOID instead)"};
        return Value::borrow(host_, host_.itemAt(container.host(), at));
    }
    return element(container, position);
}

// x.count, x.length, x.ilk, and on a property list x.name.
Value Interpreter::dotName(const Expr& e) {
    Value target = evaluate(e.b);
    if (e.flags & countLike) {
        const size_t base = stack_.size();
        stack_.push_back(std::move(target));
        return call(e, base, 1);
    }
    const std::string text(nameOf(e).text);
    if (target.type() == typePropertyList) {
        const int32_t at = findProperty(target.host(), Value::symbol(host_.intern(text)));
        if (at == 0) throw ScriptError{"property #" + text + " not found in " + shortLiteral(target)};
        return Value::borrow(host_, host_.itemAt(target.host(), at));
    }
    throw ScriptError{shortLiteral(target) + " has no property ." + text +
                      " (a property list has its properties, a list .count, a text .length)"};
}

// The element (for a property list: the value) at a position from 1.
Value Interpreter::element(const Value& container, const Value& position) {
    const int32_t count = host_.countOf(container.host());
    if (position.kind() == Value::Kind::integer) {
        const int32_t n = position.asInteger();
        if (n >= 1 && n <= count) return Value::borrow(host_, host_.itemAt(container.host(), n));
    }
    bool isFloat = false;
    const double n = numberOf(position, isFloat);
    if (!(n >= 1 && n <= count) || n != std::floor(n))
        throw ScriptError{"index " + textOf(position) + " is out of range: the list has " + std::to_string(count) +
                          (count == 1 ? " item" : " items")};
    return Value::borrow(host_, host_.itemAt(container.host(), static_cast<int32_t>(n)));
}

int32_t Interpreter::findProperty(ScriptValue propertyList, const Value& name) {
    // A symbol equals only itself, and a text that reads as no number only
    // texts equal to it ignoring case: the host finds those, by an index
    // once the list is large. Any other name is compared with each in turn.
    if (name.type() == typeSymbol) return host_.findSymbolName(propertyList, name.asSymbol());
    if (name.isText()) {
        double n = 0.0;
        bool isFloat = false;
        const std::string_view text = host_.textView(name.host());
        if (!parseNumber(text, n, isFloat)) return host_.findTextName(propertyList, text);
    }
    const int32_t count = host_.countOf(propertyList);
    for (int32_t i = 1; i <= count; ++i)
        if (equal(Value::borrow(host_, host_.nameAt(propertyList, i)), name)) return i;
    return 0;
}

void Interpreter::setProperty(ScriptValue propertyList, const Value& name, const Value& value) {
    const int32_t at = findProperty(propertyList, name);
    const Lent lentValue(host_, value);
    if (at > 0) {
        host_.setAt(propertyList, at, lentValue.get());
    } else {
        const Lent lentName(host_, name);
        host_.addProp(propertyList, lentName.get(), lentValue.get());
    }
}

// Handlers first, then the built-ins, then the library's methods.
Value Interpreter::call(const Expr& site, size_t base, size_t count) {
    const Name& named = nameOf(site);
    if (const Tree::Callee* b = calleeOf(site)) {
        // A handler of the script goes first, but a list built-in keeps a list.
        if (b->handler && b->handler->handler &&
            !(b->builtin && count > 0 && stack_[base].isList() && takesList(*b->builtin)))
            return callHandler(*b->handler->handler, base, count);
        if (b->builtin) return callBuiltin(named.text, *b->builtin, base, count);
        if (b->method) return callMethod(*b->method, base, count);
    }
    stack_.resize(base);
    const std::string text(named.text);
    // Director's own functions beyond files and values are named as such.
    static const char* const unsupported[] = {"sprite", "member", "field",  "castlib", "window",
                                              "sound",  "xtra",   "script", "new",     "timeout",
                                              "point",  "rect",   "rgb",    "image",   "date"};
    for (const char* word : unsupported)
        if (named.key == word)
            throw ScriptError{"'" + text +
                              "' is not supported: tarvex runs the file-handling part of Lingo (see docs/lingo.md)"};
    const std::string key(named.key);
    if (isSetVariable(key))
        throw ScriptError{"'" + text + "' is a variable, not a handler: use put to show a value (put " + text + ")"};
    throw ScriptError{"unknown handler or method '" + text + "'" + suggestion(key, false)};
}

Value Interpreter::callMethod(const standalone::MethodInfo& method, size_t base, size_t count) {
    // Director hands a method only the arguments its table declares.
    const size_t declared = method.argumentTypes.size();
    if (!method.moreOptional && count > declared) {
        std::string names;
        for (size_t i = 0; i < declared; ++i)
            names += (i > 0 ? ", " : "") + (i < method.argumentNames.size() && !method.argumentNames[i].empty()
                                                ? method.argumentNames[i]
                                                : method.argumentTypes[i]);
        const std::string dropped = count == declared + 1 ? "argument " + std::to_string(declared + 1) + " is"
                                                          : "arguments " + std::to_string(declared + 1) + " to " +
                                                                std::to_string(count) + " are";
        warn(method.name + " takes " + std::to_string(declared) + (declared == 1 ? " argument" : " arguments") +
             (declared > 0 ? " (" + names + ")" : std::string()) + ": " + dropped + " dropped, as Director does");
        stack_.resize(base + declared);
        count = declared;
    }
    // The arguments as the host takes them, padded once with void to the
    // declared ones (and to one, as the host always gives a slot): on the
    // machine's stack for a call of a few.
    const size_t passed = std::max<size_t>({count, method.argumentTypes.size(), 1});
    ScriptValue few[8];
    if (passed > std::size(few)) hostArguments_.resize(passed);
    ScriptValue* const arguments = passed > std::size(few) ? hostArguments_.data() : few;
    struct Drop {
        Interpreter& in;
        ScriptValue* arguments;
        size_t base;
        size_t boxes;
        bool floats;
        ~Drop() {
            // Floats lent as boxes of their own go back to the host.
            if (floats)
                for (size_t i = 0; i < boxes; ++i)
                    if (in.stack_[base + i].kind() == Value::Kind::number) in.host_.release(arguments[i]);
            in.stack_.resize(base);
        }
    } drop{*this, arguments, base, 0, false};
    for (size_t i = 0; i < count; ++i) {
        const Value& v = stack_[base + i];
        if (v.kind() == Value::Kind::number) drop.floats = true;
        arguments[i] = v.kind() == Value::Kind::host ? v.host() : v.toHost(host_);
        drop.boxes = i + 1;
    }
    for (size_t i = count; i < passed; ++i) arguments[i] = ScriptValue{};
    ScriptValue result{};
    const HostStatus status =
        methods_ ? methods_->call(method, arguments, static_cast<int32_t>(count), result) : statusOk;
    Value owned = Value::adopt(host_, result);
    if (status != statusOk) throw ScriptError{methodError(method, arguments, count, status)};
    return owned;
}

}  // namespace tarvex::lingo
