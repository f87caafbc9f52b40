// The interpreter. Values are the host's own, so lists are shared by reference
// exactly as in the host; every value the interpreter holds is a Value that
// releases itself. A failing statement throws a ScriptError that the statement
// reports with its line.
#include "script_interpreter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "host/ascii_case.h"

namespace tarvex::script {

namespace {

// Ends one statement, not the whole run. The innermost execute catches it, so whatever the
// statement had already changed, such as items appended to a list, stays changed.
struct ScriptError {
    std::string message;
};

// A limit that ends the run whatever `keepGoing` says.
struct LimitReached {
    std::string message;
};

// The same host value, not merely an equal one.
bool sameValue(ScriptValue a, ScriptValue b) { return a.opaque[0] == b.opaque[0] && a.opaque[1] == b.opaque[1]; }

// The step through unsigned char gives bytes from 128 up the values 128 to 255, so compareText
// sorts them after ASCII even where plain char is signed.
int lowerByte(char c) { return static_cast<unsigned char>(lowerAscii(c)); }

bool sameText(const std::string& a, const std::string& b) {
    // The sizes must be compared first: std::equal reads as many bytes from b as a has, and would
    // run past the end of a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerByte(x) == lowerByte(y); });
}

int compareText(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int x = lowerByte(a[i]);
        const int y = lowerByte(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text is the start of the other, the shorter sorts first: "ab" against "ABC" matches
    // for two bytes, then gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A text that reads as a number: optional sign, digits, optional fraction,
// nothing else. Integers that fit 32 bits stay integers.
bool parseNumber(const std::string& text, double& number, bool& isFloat) {
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // The sign is skipped only for the scan below; begin still points at a minus, so the
    // conversion sees it.
    const char* digits = (*begin == '-' || *begin == '+') ? begin + 1 : begin;
    if (digits == end) return false;
    bool sawDigit = false, sawPoint = false;
    // This scan is stricter than from_chars, which would also take exponents, "inf" and "nan", or
    // stop quietly at trailing text. Here "1e5", " 5" and "5x" are refused.
    for (const char* p = digits; p != end; ++p) {
        if (*p >= '0' && *p <= '9')
            sawDigit = true;
        else if (*p == '.' && !sawPoint)
            sawPoint = true;
        else
            return false;
    }
    // Refuses a point with no digits around it, such as "." or "-.", while "5." and ".5" pass.
    if (!sawDigit) return false;
    // from_chars accepts a leading minus but not a leading plus, so the plus is stepped over.
    if (*begin == '+') ++begin;
    if (std::from_chars(begin, end, number).ec != std::errc{}) return false;
    // A point makes the number a float even when its value is whole: "5" is an integer and "5.0" a
    // float. "2147483648" has no point but is one past the 32-bit range, so it becomes a float
    // too. Callers rely on this: a false isFloat means the number can be cast to int32_t.
    isFloat = sawPoint || number < -2147483648.0 || number > 2147483647.0;
    return true;
}

std::string hexStatus(HostStatus status) {
    char buffer[16];
    // The longest result is 10 characters plus the ending zero, which fits the 16 bytes. The cast
    // to unsigned makes a negative status print as its eight hex digits.
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(status));
    return buffer;
}

std::string describeStatus(HostStatus status) {
    std::string text = "status " + hexStatus(status);
    if (status == standalone::statusWrongType)
        text += " (an argument of the wrong kind)";
    else if (status == standalone::statusBadValue)
        text += " (a bad value)";
    else if (status == standalone::statusNotBorrowed)
        text += " (a text given back that was not borrowed)";
    else if (status == statusOutOfMemory)
        text += " (out of memory)";
    return text;
}

const char* ilkName(int32_t type) {
    switch (type) {
        case typeInteger:
            return "integer";
        case typeFloat:
            return "float";
        case typeString:
            return "string";
        case typeSymbol:
            return "symbol";
        case typeList:
            return "list";
        case typePropertyList:
            return "propList";
        default:
            return "void";
    }
}

}  // namespace

using Value = Interpreter::Value;

Interpreter::Interpreter(standalone::StandaloneHost& host, ScriptMethods* methods, std::ostream& out,
                         std::ostream& errors, const std::string& scriptName, bool keepGoing, const RunLimits& limits)
    : host_(host),
      methods_(methods),
      out_(out),
      errors_(errors),
      scriptName_(scriptName),
      keepGoing_(keepGoing),
      limits_(limits) {}

Interpreter::~Interpreter() {
    // The map holds bare ScriptValues, not Values, so nothing else would release them. The host is
    // kept by reference and must outlive the interpreter.
    for (auto& entry : variables_) host_.release(entry.second);
}

bool Interpreter::run(const Program& program) {
    // A stop is lasting: once stopped_ is set, later programs are refused before their parse
    // errors are even reported.
    if (stopped_) return false;
    for (const ParseError& e : program.errors) report(e.line, e.message);
    // Without keepGoing a single parse error prevents the whole program from running, so a script
    // with a bad last line has no effects from its earlier ones.
    if (!program.errors.empty() && !keepGoing_) {
        stopped_ = true;
        return false;
    }
    try {
        // The Flow that execute returns is dropped here, because at the top level there is no loop
        // for it to act on.
        for (const Stmt& s : program.statements) execute(s);
    } catch (const Stop&) {
        stopped_ = true;
    }
    // failed_ is not reset between runs, so after one reported error later runs on this
    // interpreter return false as well, even when they add no error of their own.
    return !failed_;
}

void Interpreter::report(int line, const std::string& message) {
    failed_ = true;
    // Output is flushed before the error is written, so that when both streams go to the same
    // place the error appears after the lines printed before it.
    out_.flush();
    errors_ << scriptName_ << ':' << line << ": " << message << '\n';
    errors_.flush();
}

void Interpreter::step() {
    // With maxSteps 3, three steps pass and the fourth throws. steps_ carries over from run to
    // run, so the limit covers the interpreter's whole life. With 0 the first test fails and
    // nothing is counted.
    if (limits_.maxSteps != 0 && ++steps_ > limits_.maxSteps)
        throw LimitReached{"the script ran for more than " + std::to_string(limits_.maxSteps) + " steps"};
}

// Runs one statement and turns failures into reports. Nested statements come through here too, so
// an error is caught by the innermost statement and carries its line, while the blocks around it
// carry on when keepGoing is set. Stop matches none of the handlers and passes up through the
// nested calls to run.
Interpreter::Flow Interpreter::execute(const Stmt& s) {
    try {
        step();
        switch (s.kind) {
            case StmtKind::put: {
                const Value v = evaluate(*s.value);
                // The text is built in full before anything is written, so a value that fails to
                // print leaves no half-finished line in the output.
                const std::string text = literal(v.get());
                out_ << "-- " << text << '\n';
                break;
            }
            case StmtKind::assign: {
                Value v = evaluate(*s.value);
                // release hands the reference to the variable table. Passing v.get() instead would
                // leave two owners, and the value would be released twice.
                setVariable(s.name, v.release());
                break;
            }
            case StmtKind::call:
                // The result is a temporary Value, so it is released at the end of this line.
                evaluate(*s.value);
                break;
            case StmtKind::exitRepeat:
                return Flow::exitLoop;
            case StmtKind::nextRepeat:
                return Flow::nextTurn;
            default:
                return executeControl(s);
        }
    } catch (const ScriptError& e) {
        report(s.line, e.message);
        // Once a statement is abandoned under keepGoing, control falls out of the try and returns
        // normal, so the next statement in the block runs.
        if (!keepGoing_) throw Stop{};
    } catch (const LimitReached& e) {
        report(s.line, e.message);
        throw Stop{};
    } catch (const std::bad_alloc&) {
        // Running out of memory stops the run even with keepGoing, as a reached limit does.
        report(s.line, "out of memory");
        throw Stop{};
    }
    return Flow::normal;
}

Interpreter::Flow Interpreter::executeBlock(const std::vector<Stmt>& statements) {
    for (const Stmt& s : statements) {
        const Flow flow = execute(s);
        // Anything but normal skips the rest of the block and goes up unchanged. That is how an
        // exit inside an if reaches the loop around it: the if returns its block's flow, and only
        // the loops below act on it.
        if (flow != Flow::normal) return flow;
    }
    return Flow::normal;
}

// If and repeat. A failing condition abandons the whole statement.
Interpreter::Flow Interpreter::executeControl(const Stmt& s) {
    if (s.kind == StmtKind::ifThen) {
        const bool taken = truth(evaluate(*s.value).get());
        return executeBlock(taken ? s.body : s.orElse);
    }
    if (s.kind == StmtKind::repeatWhile) {
        for (;;) {
            if (!truth(evaluate(*s.value).get())) break;
            if (executeBlock(s.body) == Flow::exitLoop) break;
            // Each finished turn costs a step besides those of its statements, so a loop with an
            // empty body still reaches maxSteps. A nextTurn flow needs no case of its own: the
            // block has already ended early, and the loop goes on from here.
            step();
        }
        return Flow::normal;
    }
    // repeat with: both ends are taken once, as whole numbers.
    auto bound = [&](const Expr& e) {
        const Value v = evaluate(e);
        bool isFloat = false;
        const double n = numberOf(v.get(), isFloat);
        // Written as a negated range test so that a NaN, for which both comparisons are false, is
        // refused as well. It also keeps the rounded bound within 32 bits.
        if (!(n >= -2147483648.0 && n <= 2147483647.0)) throw ScriptError{"the repeat bound is out of range"};
        // Rounds to the nearest whole number, halves away from zero: a bound of 2.5 becomes 3 and
        // -2.5 becomes -3.
        return static_cast<int64_t>(std::llround(n));
    };
    const int64_t from = bound(*s.value);
    const int64_t to = bound(*s.limit);
    // The counter has 64 bits so that a loop up to 2147483647 can step past its end and stop,
    // where a 32-bit counter would overflow. If the start is already beyond the end, no turn runs
    // and the variable is left untouched.
    for (int64_t i = from; s.down ? i >= to : i <= to; i += s.down ? -1 : 1) {
        // The variable is written afresh from the counter on each turn, so assigning to it in the
        // body does not change the number of turns. After repeating from 1 to 3 it holds 3, unless
        // the body changed it.
        setVariable(s.name, host_.makeInteger(static_cast<int32_t>(i)));
        if (executeBlock(s.body) == Flow::exitLoop) break;
        step();
    }
    return Flow::normal;
}

// Takes over the caller's reference to value; the caller must not release it afterwards.
void Interpreter::setVariable(const std::string& key, ScriptValue value) {
    auto found = variables_.find(key);
    if (found == variables_.end()) {
        variables_.emplace(key, value);
        return;
    }
    // The new value is in place before the old one is released, so the table does not point at a
    // released value in between. Assigning a variable to itself works because evaluate took an
    // extra reference first.
    const ScriptValue old = found->second;
    found->second = value;
    host_.release(old);
}

// --- Expressions.

Value Interpreter::evaluate(const Expr& e) {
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
            // A constant with a key not tested above evaluates to void rather than failing.
            return Value(host_, host_.makeVoid());
        }
        case ExprKind::name: {
            const auto found = variables_.find(e.key);
            // The variable keeps its own reference, so the returned Value needs another one to
            // release. Variables are looked up before methods, so a variable hides a method of the
            // same name when the name stands without parentheses.
            if (found != variables_.end()) return Value(host_, host_.retain(found->second));
            // A method may be called without parentheses when it takes nothing.
            if (methods_) {
                if (const standalone::MethodInfo* method = methods_->find(e.key)) return callMethod(*method, {});
            }
            throw ScriptError{"unknown name '" + e.text + "'"};
        }
        case ExprKind::list:
        case ExprKind::propertyList: {
            const bool plain = e.kind == ExprKind::list;
            Value list(host_, plain ? host_.makeList() : host_.makePropertyList());
            // Property list operands alternate name and value, so the loop takes them in twos:
            // four operands give pairs at 0 and 2. Their number must be even, since i + 1 is read
            // without a check.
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
        case ExprKind::binary:
            return binary(e);
        case ExprKind::index:
            return index(e);
        case ExprKind::call: {
            std::vector<Value> arguments;
            // Arguments are evaluated from left to right before the method is looked up, so their
            // effects happen even if the name turns out to be unknown.
            for (const auto& operand : e.operands) arguments.push_back(evaluate(*operand));
            return callByName(e, e.key, arguments);
        }
    }
    return Value(host_, host_.makeVoid());
}

Value Interpreter::unary(const Expr& e) {
    const Value operand = evaluate(*e.operands[0]);
    if (e.op == "not") return Value(host_, host_.makeInteger(truth(operand.get()) ? 0 : 1));
    bool isFloat = false;
    const double n = numberOf(operand.get(), isFloat);
    if (isFloat) return Value(host_, host_.makeFloat(-n));
    // Negated in 64 bits because -2147483648 has no positive counterpart in 32: the result
    // 2147483648 is narrowed back and wraps to -2147483648.
    return Value(host_, host_.makeInteger(static_cast<int32_t>(-static_cast<int64_t>(n))));
}

Value Interpreter::binary(const Expr& e) {
    const std::string& op = e.op;
    if (op == "and" || op == "or") {
        // Short-circuit: the right side runs only when it decides.
        const bool left = truth(evaluate(*e.operands[0]).get());
        // Whichever side decides, the result is the integer 1 or 0, not the operand itself.
        if (op == "and" ? !left : left) return Value(host_, host_.makeInteger(left ? 1 : 0));
        return Value(host_, host_.makeInteger(truth(evaluate(*e.operands[1]).get()) ? 1 : 0));
    }
    const Value a = evaluate(*e.operands[0]);
    const Value b = evaluate(*e.operands[1]);
    if (op == "&" || op == "&&") {
        std::string left = textOf(a.get());
        const std::string right = textOf(b.get());
        // Checked before joining, so an oversized text is not built first. The 1 leaves room for
        // the space that && puts between the two sides.
        if (left.size() + right.size() + 1 > limits_.maxTextBytes)
            throw ScriptError{"the text would be longer than " + std::to_string(limits_.maxTextBytes) + " bytes"};
        if (op == "&&") left += ' ';
        return makeText(left + right);
    }
    if (op == "=" || op == "<>") {
        const bool same = equal(a.get(), b.get());
        // One expression serves both operators: for "<>" the bracket is false, so the result is 1
        // exactly when the values are not the same.
        return Value(host_, host_.makeInteger(same == (op == "=") ? 1 : 0));
    }
    if (op == "<" || op == ">" || op == "<=" || op == ">=") {
        const int c = compare(a.get(), b.get());
        const bool holds = op == "<" ? c < 0 : op == ">" ? c > 0 : op == "<=" ? c <= 0 : c >= 0;
        return Value(host_, host_.makeInteger(holds ? 1 : 0));
    }
    bool leftFloat = false, rightFloat = false;
    const double x = numberOf(a.get(), leftFloat);
    const double y = numberOf(b.get(), rightFloat);
    // Tested ahead of the split into float and integer, so a float division by zero is an error
    // too and does not give infinity. For integers, dividing by zero would be undefined behaviour.
    if ((op == "/" || op == "mod") && y == 0.0) throw ScriptError{"division by zero"};
    // One float operand makes the whole operation float: 7 / 2 gives 3, but 7 / 2.0 gives 3.5.
    // Texts follow the same rule through numberOf, so "7" / 2 is 3.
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
    // Both operands fit 32 bits, so no operation below can overflow 64, not even the largest
    // product or -2147483648 / -1. Wrapping happens in the final cast: 2147483647 + 1 becomes
    // -2147483648. Division cuts toward zero, so -7 / 2 is -3 and -7 mod 2 is -1.
    const int64_t j = static_cast<int64_t>(y);
    int64_t r = 0;
    if (op == "+")
        r = i + j;
    else if (op == "-")
        r = i - j;
    else if (op == "*")
        r = i * j;
    else if (op == "/")
        r = i / j;
    else
        r = i % j;
    return Value(host_, host_.makeInteger(static_cast<int32_t>(r)));
}

Value Interpreter::index(const Expr& e) {
    const Value container = evaluate(*e.operands[0]);
    const Value position = evaluate(*e.operands[1]);
    const int32_t type = host_.typeOf(container.get());
    if (type != typeList && type != typePropertyList)
        throw ScriptError{"only a list can be indexed, not " + literal(container.get())};
    return element(container.get(), position.get());
}

// The element (for a property list: the value) at a position from 1.
Value Interpreter::element(ScriptValue container, ScriptValue position) {
    bool isFloat = false;
    const double n = numberOf(position, isFloat);
    const int32_t count = host_.countOf(container);
    // The negated test also refuses NaN, and the floor test refuses positions such as 1.5. 2.0 and
    // the text "2" are accepted as position 2. An empty list has count 0, so no position passes.
    if (!(n >= 1 && n <= count) || n != std::floor(n))
        throw ScriptError{"index " + textOf(position) + " is out of range: the list has " + std::to_string(count) +
                          (count == 1 ? " item" : " items")};
    // The element gets its own reference, so it stays valid when the list is a temporary that
    // index releases on return.
    return Value(host_, host_.retain(host_.itemAt(container, static_cast<int32_t>(n))));
}

Value Interpreter::callByName(const Expr& e, const std::string& key, std::vector<Value>& arguments) {
    bool found = false;
    // Built-in functions are tried first, so a library method with the same name as one of them
    // cannot be reached from a script.
    Value result = builtin(key, e.text, arguments, found);
    if (found) return result;
    if (methods_) {
        if (const standalone::MethodInfo* method = methods_->find(key)) return callMethod(*method, arguments);
    }
    throw ScriptError{"unknown method '" + e.text + "'"};
}

Value Interpreter::callMethod(const standalone::MethodInfo& method, const std::vector<Value>& arguments) {
    std::vector<ScriptValue> values;
    // These are borrowed copies: the Values in arguments keep ownership and outlive the call, so
    // nothing in this vector is released here.
    for (const Value& a : arguments) values.push_back(a.get());
    // Declared arguments the script left out arrive as void; the library's
    // conversion of them then fails with a status.
    while (values.size() < method.argumentTypes.size()) values.push_back(host_.makeVoid());
    ScriptValue result = host_.makeVoid();
    const HostStatus status = methods_->call(method.number, values, result);
    // Ownership is taken before the status is looked at, so a result that came with a failing
    // status is still released when the error is thrown.
    Value owned(host_, result);
    if (status != statusOk) throw ScriptError{method.name + ": the library answered " + describeStatus(status)};
    return owned;
}

// Runs the built-in function called key, or sets found to false and returns an empty Value so that
// callByName can try the library. key must be in lower case, as in the table; name is the script's
// spelling and serves the messages.
Value Interpreter::builtin(const std::string& key, const std::string& name, std::vector<Value>& args, bool& found) {
    struct Builtin {
        const char* key;
        size_t arguments;
    };
    static const Builtin builtins[] = {
        {"numtochar", 1}, {"chartonum", 1}, {"length", 1},  {"count", 1}, {"getat", 2}, {"append", 2}, {"addprop", 3},
        {"getprop", 2},   {"string", 1},    {"integer", 1}, {"float", 1}, {"ilk", 1},   {"voidp", 1}};
    const auto match =
        std::find_if(std::begin(builtins), std::end(builtins), [&](const Builtin& b) { return key == b.key; });
    found = match != std::end(builtins);
    if (!found) return Value();
    // The count must match exactly, and each table entry takes at least one argument. This is what
    // makes args[0] here and the higher indexes further down valid.
    if (args.size() != match->arguments)
        throw ScriptError{name + " takes " + std::to_string(match->arguments) +
                          (match->arguments == 1 ? " argument" : " arguments") + ", not " +
                          std::to_string(args.size())};
    const ScriptValue first = args[0].get();
    const int32_t type = host_.typeOf(first);
    auto integer = [&](int32_t v) { return Value(host_, host_.makeInteger(v)); };
    auto needList = [&](bool propertyOnly) {
        if (type == typePropertyList || (!propertyOnly && type == typeList)) return;
        throw ScriptError{name + " needs a " + (propertyOnly ? "property list" : "list") + ", not " + literal(first)};
    };

    if (key == "numtochar") {
        bool isFloat = false;
        const double n = numberOf(first, isFloat);
        if (!(n >= -2147483648.0 && n <= 2147483647.0)) throw ScriptError{"numToChar needs a 32-bit number"};
        // A fraction is cut off, and the mask keeps the low byte: 321 & 0xFF is 65, the same as
        // for 65, and -1 gives 255.
        const auto code = static_cast<int64_t>(n);
        // The low 8 bits name the byte; byte 0 ends a text, so it gives EMPTY.
        return makeText(std::string(1, static_cast<char>(code & 0xFF)));
    }
    if (key == "chartonum") {
        if (type != typeString) throw ScriptError{"charToNum needs a string, not " + literal(first)};
        const std::string text = host_.textOf(first);
        // The cast to unsigned char yields 0 to 255, where a signed char would turn byte 200 into
        // -56.
        return integer(text.empty() ? 0 : static_cast<unsigned char>(text[0]));
    }
    if (key == "length") {
        if (type == typeList || type == typePropertyList) throw ScriptError{"length needs a text; count counts a list"};
        // Counts the bytes of the value as text, so length(25) is 2 and the length of void is 0.
        // Sizes beyond the 32-bit range are capped at INT32_MAX.
        return integer(static_cast<int32_t>(std::min<size_t>(textOf(first).size(), INT32_MAX)));
    }
    if (key == "count") {
        needList(false);
        return integer(host_.countOf(first));
    }
    if (key == "getat") {
        needList(false);
        return element(first, args[1].get());
    }
    if (key == "append") {
        if (type != typeList) throw ScriptError{"append needs a list, not " + literal(first)};
        // Changes the list in place. Since lists are shared, the new item shows through every
        // variable that holds the same list.
        host_.append(first, args[1].get());
        return Value(host_, host_.makeVoid());
    }
    if (key == "addprop") {
        needList(true);
        host_.addProp(first, args[1].get(), args[2].get());
        return Value(host_, host_.makeVoid());
    }
    if (key == "getprop") {
        needList(true);
        const int32_t count = host_.countOf(first);
        // Searches from the front, so with duplicate names the first one wins. Names are matched
        // by equal, so string names ignore letter case and the name "1" is found by the number 1.
        for (int32_t i = 1; i <= count; ++i)
            if (equal(host_.nameAt(first, i), args[1].get())) return Value(host_, host_.retain(host_.itemAt(first, i)));
        throw ScriptError{"property " + literal(args[1].get()) + " not found"};
    }
    if (key == "string") return makeText(textOf(first));
    if (key == "integer" || key == "float") {
        double n = 0.0;
        bool isFloat = false;
        bool numeric = type == typeInteger || type == typeFloat;
        if (numeric)
            n = type == typeInteger ? host_.integerOf(first) : host_.floatOf(first);
        else if (type == typeString)
            numeric = parseNumber(host_.textOf(first), n, isFloat);
        // A value that is no number gives void instead of an error, unlike arithmetic on it, so a
        // script can test the conversion with voidP.
        if (!numeric) return Value(host_, host_.makeVoid());
        if (key == "float") return Value(host_, host_.makeFloat(n));
        // Rounds halves away from zero, so integer("2.5") is 3. The range is tested after
        // rounding: 2147483647.4 still fits, while 2147483647.5 rounds out of range and gives
        // void.
        const double r = std::round(n);
        if (!(r >= -2147483648.0 && r <= 2147483647.0)) return Value(host_, host_.makeVoid());
        return integer(static_cast<int32_t>(r));
    }
    if (key == "ilk") return Value(host_, host_.makeSymbol(ilkName(type)));
    return integer(type == typeVoid ? 1 : 0);  // voidP
}

// --- Conversions.

Value Interpreter::makeText(std::string text) {
    if (text.size() > limits_.maxTextBytes)
        throw ScriptError{"the text would be longer than " + std::to_string(limits_.maxTextBytes) + " bytes"};
    return Value(host_, host_.makeString(text));
}

// The value as plain text for joining and measuring: strings and symbols come without the quotes
// or # that literal shows, void is empty, and numbers and lists take their printed form.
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
    // parseNumber sets isFloat for a text, so arithmetic treats "5" as an integer and "5.0" as a
    // float.
    if (type == typeString && parseNumber(host_.textOf(value), n, isFloat)) return n;
    std::string shown = literal(value);
    // Keeps a long value from flooding the message: 57 characters and three dots make 60.
    if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
    throw ScriptError{"expected a number, found " + shown};
}

bool Interpreter::truth(ScriptValue value) {
    const int32_t type = host_.typeOf(value);
    if (type == typeVoid) return false;
    if (type == typeInteger || type == typeFloat || type == typeString) {
        double n = 0.0;
        bool isFloat = false;
        // Zero is false and any other number is true. Texts are judged by the number they hold, so
        // "0" is false and "abc" falls through to the error, as do symbols and lists.
        if (type != typeString) return numberOf(value, isFloat) != 0.0;
        if (parseNumber(host_.textOf(value), n, isFloat)) return n != 0.0;
    }
    std::string shown = literal(value);
    if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
    throw ScriptError{"expected TRUE or FALSE, found " + shown};
}

bool Interpreter::equal(ScriptValue a, ScriptValue b) {
    // Each outermost comparison starts with a full budget, which its nested comparisons then share
    // by reference.
    uint64_t budget = limits_.maxCompareItems;
    return equalWithin(a, b, 0, budget);
}

bool Interpreter::equalWithin(ScriptValue a, ScriptValue b, int depth, uint64_t& budget) {
    // The same value, a list that holds itself included, equals itself.
    if (sameValue(a, b)) return true;
    if (depth > limits_.maxNesting) throw ScriptError{"lists nested too deeply to compare"};
    // Depth alone does not bound the work: a list holding the same sublist twice, 30 levels deep,
    // has over a billion paths but little depth. The budget counts visits, whatever the shape.
    if (budget-- == 0) throw ScriptError{"lists too large to compare"};
    const int32_t ta = host_.typeOf(a);
    const int32_t tb = host_.typeOf(b);
    const bool numberA = ta == typeInteger || ta == typeFloat;
    const bool numberB = tb == typeInteger || tb == typeFloat;
    if (numberA && numberB) return host_.floatOf(a) == host_.floatOf(b);
    // Two strings are compared as text even if both read as numbers: "1" and "1.0" differ, though
    // each equals the number 1.
    if (ta == typeString && tb == typeString) return sameText(host_.textOf(a), host_.textOf(b));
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
    // Lists are compared position by position, property lists by name and value, so [#a: 1, #b: 2]
    // does not equal [#b: 2, #a: 1].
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
    // Numbers are compared by value when at least one side is a real number; two strings go on to
    // the text order. So "10" against 9 gives 1, but "10" against "9" gives -1, since "1" sorts
    // before "9".
    if (numberA && numberB && (ta != typeString || tb != typeString)) {
        if (ta != typeString) x = host_.floatOf(a);
        if (tb != typeString) y = host_.floatOf(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if ((ta == typeString || ta == typeSymbol) && (tb == typeString || tb == typeSymbol))
        return compareText(host_.textOf(a), host_.textOf(b));
    throw ScriptError{"cannot compare " + literal(a) + " with " + literal(b)};
}

// --- Printing.

std::string Interpreter::literal(ScriptValue value) {
    std::string out;
    // Holds the lists being printed around the current value, from the outermost inward. It is
    // local to this call, so an error thrown midway leaves nothing to undo.
    std::vector<ScriptValue> open;
    appendLiteral(value, out, open);
    return out;
}

void Interpreter::appendLiteral(ScriptValue value, std::string& out, std::vector<ScriptValue>& open) {
    // Tested on entry for each nested value, so printing a widely shared structure stops soon
    // after passing the limit rather than growing without end.
    if (out.size() > limits_.maxTextBytes) throw ScriptError{"the value is too large to print"};
    const int32_t type = host_.typeOf(value);
    if (type != typeList && type != typePropertyList) {
        out += host_.literal(value);
        return;
    }
    const int32_t count = host_.countOf(value);
    // An empty property list needs its own form, because the loop below would print it as [], like
    // an empty plain list.
    if (type == typePropertyList && count == 0) {
        out += "[:]";
        return;
    }
    auto same = [&](ScriptValue v) { return sameValue(v, value); };
    // Only the lists still open count as recurring. A list that appears twice side by side is
    // printed in full both times, because it was taken off open after the first.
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

}  // namespace tarvex::script
