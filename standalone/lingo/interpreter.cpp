// The interpreter. Values are the host's own, so lists are shared by reference
// exactly as in the host; every value the interpreter holds is a Value that
// releases itself. A failing statement throws a ScriptError that the statement
// reports with its line. Operator chains and else-if chains are walked in
// loops; only nesting, which the parser bounds, and handler calls, which the
// call depth bounds, recurse.
#include "interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "values.h"

namespace tarvex::lingo {

using Value = Interpreter::Value;

// methods may be null: name lookups then end with the built-ins. Every place that uses methods_
// tests it first.
Interpreter::Interpreter(standalone::StandaloneHost& host, ScriptMethods* methods, std::ostream& out,
                         std::ostream& errors, const std::string& scriptName, bool keepGoing, const RunLimits& limits)
    : host_(host),
      methods_(methods),
      out_(out),
      errors_(errors),
      scriptName_(scriptName),
      keepGoing_(keepGoing),
      limits_(limits) {}

// Globals and a pending return value are raw host values, so they are released by hand here.
// Locals and arguments are gone by then, because callHandler releases them as each frame is
// popped. The host must still be alive at this point.
Interpreter::~Interpreter() {
    for (auto& entry : globals_) host_.release(entry.second);
    host_.release(returned_);
}

// A later handler with the same key replaces the earlier one, so a handler can be redefined by
// running another piece of script.
void Interpreter::define(const Program& program) {
    for (const auto& handler : program.handlers) handlers_[handler->key] = handler;
}

// Runs one piece of script. The result reflects failed_, which this code sets but does not clear,
// so one failure makes the later runs return false too; lastFailed_ is the flag that starts
// afresh. Once stopped_ is set, by quit, a limit or a failure without keepGoing_, further calls do
// nothing.
bool Interpreter::run(const Program& program, bool asMovie) {
    if (stopped_) return false;
    for (const ParseError& e : program.errors) report(e.line, e.message);
    lastFailed_ = !program.errors.empty();
    // All parse errors have been reported by now. Without keepGoing_ none of the script runs; with
    // it, the statements that did parse still run.
    if (!program.errors.empty() && !keepGoing_) {
        stopped_ = true;
        return false;
    }
    // The handlers are registered before the first statement runs, so a statement may call a
    // handler written further down.
    define(program);
    try {
        for (const Stmt& s : program.statements) {
            echo(program, s);
            // A return or exit at the top level ends this piece of script. The two loop flows are
            // ignored here and the next statement runs.
            if (execute(s) == Flow::returned) break;
        }
        // Global declarations may stand outside the handlers of a movie script.
        const bool onlyHandlers = std::all_of(program.statements.begin(), program.statements.end(),
                                              [](const Stmt& s) { return s.kind == StmtKind::global; });
        // all_of is true for an empty list, so a script of nothing but handlers counts as a movie.
        // A single put or assignment at the top level makes it an ordinary script, and startMovie
        // is then not called by itself.
        if (asMovie && onlyHandlers && !program.handlers.empty()) {
            // A movie script: startMovie runs as the movie starts, stopMovie as it stops.
            for (const char* key : {"startmovie", "stopmovie"}) {
                const auto found = handlers_.find(key);
                if (found == handlers_.end()) continue;
                std::vector<Value> none;
                // Passing the program makes the handler's own statements echo, which calls made
                // from expressions do not do. A Stop thrown in startMovie skips stopMovie as well.
                callHandler(*found->second, none, &program);
            }
        }
    } catch (const Stop&) {
        // Stop arrives here from any depth. The frames of the handlers it passed through have
        // already been popped and their values released by the unwinding.
        stopped_ = true;
    }
    // A piece of script with a line that did not parse failed, whatever ran after it.
    if (!program.errors.empty()) lastFailed_ = true;
    return !failed_;
}

void Interpreter::echo(const Program& program, const Stmt& s) {
    if (!echo_) return;
    std::string text = program.sourceOf(s.line, s.lastLine);
    // The statement's own indentation goes; the lines inside a block keep
    // theirs relative to it.
    const size_t indent = text.find_first_not_of(" \t");
    // With a statement indented by 4 spaces, a block line indented by 6 keeps 2. A line indented
    // by less than the statement loses just the blanks it has, since the cut stops at the first
    // other character.
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        // Each line, the last included, is expected to end in a newline, because the next line is
        // taken to start at stop + 1.
        const size_t stop = text.find('\n', at);
        std::string line = text.substr(at, stop - at);
        size_t cut = 0;
        while (cut < indent && cut < line.size() && (line[cut] == ' ' || line[cut] == '\t')) ++cut;
        out += line.substr(cut);
        out += '\n';
        at = stop + 1;
    }
    out_ << visibleText(out, true);
}

// Records the failure in both flags and writes it as script name, line and message. Output is
// flushed first so that, when both streams go to one terminal, the error appears after what the
// script had printed before it.
void Interpreter::report(int line, const std::string& message) {
    failed_ = true;
    lastFailed_ = true;
    out_.flush();
    errors_ << visibleText(scriptName_, false) << ':' << line << ": " << visibleText(message, false) << '\n';
    errors_.flush();
}

// Counts one level of nesting for as long as the guard object lives. Expressions and control
// statements share the one counter, so a handler call made inside an expression adds to the depth
// of its caller.
Interpreter::Deeper::Deeper(Interpreter& in) : depth(in.depth_) {
    if (++depth > in.limits_.maxEvaluationDepth) {
        // The destructor of an object whose constructor throws does not run, so the level is given
        // back here. Otherwise each refused level would stay counted after the error was reported.
        --depth;
        throw ScriptError{"blocks, expressions and handler calls nest more than " +
                          std::to_string(in.limits_.maxEvaluationDepth) + " deep"};
    }
}

// Counts work against the limit; a maxSteps of 0 means no limit. With a limit of 1000 the 1001st
// step throws. Loop turns and conditions are counted besides statements, so a loop with an empty
// body runs into the limit too.
void Interpreter::step() {
    if (limits_.maxSteps != 0 && ++steps_ > limits_.maxSteps)
        throw LimitReached{"the script ran for more than " + std::to_string(limits_.maxSteps) + " steps"};
}

// Runs one statement and tells the caller how control goes on. Script errors are caught at the
// innermost statement, so a fault inside a handler is reported with the line in that handler. With
// keepGoing_ the statement then counts as normal and the next one runs. Stop is not caught here
// and passes through every level.
Interpreter::Flow Interpreter::execute(const Stmt& s) {
    // Cleared for each statement, nested ones included, so afterwards the flag speaks of the
    // latest statement started.
    lastFailed_ = false;
    try {
        step();
        switch (s.kind) {
            case StmtKind::put: {
                const Value v = evaluate(*s.value);
                out_ << "-- " << visibleText(literal(v.get()), true) << '\n';
                break;
            }
            case StmtKind::putInto:
                putInto(s);
                break;
            case StmtKind::deleteChunk:
                deleteChunk(s);
                break;
            case StmtKind::assign:
                // The value is evaluated before assign looks at the target, so a call on the right
                // side takes effect before the container and index on the left are evaluated.
                assign(*s.target, evaluate(*s.value));
                break;
            case StmtKind::call:
                // The result is dropped; the temporary Value releases it at the end of the line.
                evaluate(*s.value);
                break;
            case StmtKind::exitRepeat:
                return Flow::exitLoop;
            case StmtKind::nextRepeat:
                return Flow::nextTurn;
            case StmtKind::returnValue: {
                // The expression is evaluated before returned_ is touched, because it may call
                // handlers, and callHandler clears and uses the same field. A return without an
                // expression gives void. Ownership then passes to returned_, where callHandler
                // picks it up.
                Value v = s.value ? evaluate(*s.value) : Value(host_, host_.makeVoid());
                host_.release(returned_);
                returned_ = v.release();
                return Flow::returned;
            }
            // returned_ stays as callHandler left it, that is cleared, so no value of an earlier
            // call is handed back.
            case StmtKind::exitHandler:
                return Flow::returned;
            case StmtKind::quit:
                // Quitting uses Stop to leave all levels at once, but it does not mark the run as
                // failed.
                quit_ = true;
                throw Stop{};
            case StmtKind::global:
                // At the top level names already resolve to the globals, so there is nothing to
                // do. In a handler the names count as global from this statement on. The
                // declaration creates no variable: a global that was never set is still unknown
                // when read.
                if (!frames_.empty())
                    for (const std::string& name : s.names) frames_.back()->globals.push_back(name);
                break;
            default:
                return executeControl(s);
        }
    } catch (const ScriptError& e) {
        report(s.line, e.message);
        if (!keepGoing_) throw Stop{};
    } catch (const LimitReached& e) {
        // A limit ends the run even with keepGoing_; otherwise an endless loop would go on and
        // report every further step.
        report(s.line, e.message);
        throw Stop{};
    } catch (const std::bad_alloc&) {
        report(s.line, "out of memory");
        throw Stop{};
    }
    return Flow::normal;
}

// The first flow that is not normal skips the rest of the block and is handed up unchanged, so
// that an enclosing loop or handler can act on it.
Interpreter::Flow Interpreter::executeBlock(const std::vector<Stmt>& statements) {
    for (const Stmt& s : statements) {
        const Flow flow = execute(s);
        if (flow != Flow::normal) return flow;
    }
    return Flow::normal;
}

// If, case and repeat. A failing condition abandons the whole statement.
Interpreter::Flow Interpreter::executeControl(const Stmt& s) {
    // Held for the whole statement, so blocks nested in blocks count towards the depth limit.
    const Deeper deeper(*this);
    if (s.kind == StmtKind::ifThen) {
        for (const Clause& clause : s.clauses) {
            step();
            // Conditions are evaluated in order and those after the first true one are not
            // evaluated at all. An error in a condition leaves this function, so with keepGoing_
            // neither a branch nor the else part runs.
            if (truth(evaluate(*clause.condition).get())) return executeBlock(clause.body);
        }
        return executeBlock(s.orElse);
    }
    if (s.kind == StmtKind::caseOf) {
        // The subject is evaluated once, so a call in it happens once however many candidates
        // follow.
        const Value subject = evaluate(*s.value);
        for (const Clause& clause : s.clauses) {
            for (const ExprPtr& candidate : clause.values) {
                step();
                // Candidates are evaluated one by one until one matches, with the rules of the =
                // operator: texts match whatever their case, and the text "5" matches the number
                // 5.
                if (equal(subject.get(), evaluate(*candidate).get())) return executeBlock(clause.body);
            }
        }
        return executeBlock(s.orElse);
    }
    auto turn = [&](Flow flow) {
        // exit repeat ends the loop; return and exit end it and go on up.
        step();
        // The step is counted after the body has run. The loops below test for exitLoop and
        // returned; nextTurn and normal both fall through to the next turn.
        return flow;
    };
    if (s.kind == StmtKind::repeatWhile) {
        for (;;) {
            if (!truth(evaluate(*s.value).get())) break;
            const Flow flow = turn(executeBlock(s.body));
            if (flow == Flow::exitLoop) break;
            if (flow == Flow::returned) return flow;
        }
        return Flow::normal;
    }
    if (s.kind == StmtKind::repeatIn) {
        // The list is taken once; each turn reads its element at that turn.
        const Value list = evaluate(*s.value);
        const int32_t type = host_.typeOf(list.get());
        if (type != typeList && type != typePropertyList)
            throw ScriptError{"repeat with ... in needs a list, got " + shortLiteral(list.get())};
        // The count is read again on each turn, so items appended by the body are visited and a
        // shortened list ends the loop early.
        for (int32_t i = 1; i <= host_.countOf(list.get()); ++i) {
            // setVariable takes over a reference, so the element is retained for it. The variable
            // keeps the last element after the loop.
            setVariable(s.name, host_.retain(host_.itemAt(list.get(), i)));
            const Flow flow = turn(executeBlock(s.body));
            if (flow == Flow::exitLoop) break;
            if (flow == Flow::returned) return flow;
        }
        return Flow::normal;
    }
    // repeat with: both ends are taken once, as whole numbers.
    auto bound = [&](const Expr& e) {
        const Value v = evaluate(e);
        bool isFloat = false;
        const double n = numberOf(v.get(), isFloat);
        // The test is written as a negated range so that NaN, for which every comparison is false,
        // is refused too.
        if (!(n >= -2147483648.0 && n <= 2147483647.0)) throw ScriptError{"the repeat bound is out of range"};
        // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        return static_cast<int64_t>(std::llround(n));
    };
    const int64_t from = bound(*s.value);
    const int64_t to = bound(*s.limit);
    // The counter is 64 bits wide, so a loop up to 2147483647 can step to 2147483648 and end
    // instead of overflowing. It is separate from the script's variable: a body that assigns to
    // that variable does not change the number of turns. When the start is already past the end,
    // the body does not run and the variable is not set.
    for (int64_t i = from; s.down ? i >= to : i <= to; i += s.down ? -1 : 1) {
        setVariable(s.name, host_.makeInteger(static_cast<int32_t>(i)));
        const Flow flow = turn(executeBlock(s.body));
        if (flow == Flow::exitLoop) break;
        if (flow == Flow::returned) return flow;
    }
    return Flow::normal;
}

// --- Variables: a handler sees its own and the globals it declared; the
// script's top level and the interactive session see the globals.

ScriptValue* Interpreter::variable(const std::string& key) {
    // Returns the slot in the map, or null when the name is not set. The value still belongs to
    // the map, so a caller that keeps it must retain it. A handler's undeclared name is looked up
    // among its locals alone and does not fall back to the globals.
    std::map<std::string, ScriptValue>* scope = &globals_;
    if (!frames_.empty()) {
        Frame& frame = *frames_.back();
        const auto& declared = frame.globals;
        const auto& scriptWide = frame.handler->scriptGlobals;
        // A name is global in a handler when a global statement has run in this call, or when the
        // script declared it for all its handlers.
        const bool global = std::find(declared.begin(), declared.end(), key) != declared.end() ||
                            std::find(scriptWide.begin(), scriptWide.end(), key) != scriptWide.end();
        if (!global) scope = &frame.locals;
    }
    const auto found = scope->find(key);
    return found == scope->end() ? nullptr : &found->second;
}

// Takes ownership of value. The caller passes a reference of its own and must not release it
// afterwards.
void Interpreter::setVariable(const std::string& key, ScriptValue value) {
    if (ScriptValue* existing = variable(key)) {
        const ScriptValue old = *existing;
        *existing = value;
        // The old value is released after the slot holds the new one, so the slot does not hold a
        // released value at any moment.
        host_.release(old);
        return;
    }
    // The scope is chosen by the same rule as in variable(). The two must stay in step, or a
    // variable would be stored where it is not found again.
    std::map<std::string, ScriptValue>* scope = &globals_;
    if (!frames_.empty()) {
        Frame& frame = *frames_.back();
        const auto& declared = frame.globals;
        const auto& scriptWide = frame.handler->scriptGlobals;
        if (std::find(declared.begin(), declared.end(), key) == declared.end() &&
            std::find(scriptWide.begin(), scriptWide.end(), key) == scriptWide.end())
            scope = &frame.locals;
    }
    // variable() found no such key in this scope, so emplace inserts and the map now owns the
    // value.
    scope->emplace(key, value);
}

// --- Handlers.

Value Interpreter::callHandler(const Handler& handler, std::vector<Value>& arguments, const Program* echoFrom) {
    // Checked before anything is retained or moved, so a refused call leaves nothing to undo. With
    // a limit of 100, the call that would make a 101st frame throws.
    if (static_cast<int>(frames_.size()) >= limits_.maxCallDepth)
        throw ScriptError{"handlers call each other more than " + std::to_string(limits_.maxCallDepth) +
                          " deep (a recursion without an end?)"};
    auto frame = std::make_unique<Frame>();
    frame->handler = &handler;
    // Every argument stays reachable through param(n).
    for (const Value& argument : arguments) frame->arguments.push_back(host_.retain(argument.get()));
    // Parameters the call leaves out are void; extra arguments are dropped.
    for (size_t i = 0; i < handler.parameters.size(); ++i) {
        // The argument's reference moves into the local and leaves the caller's Value empty. The
        // frame's argument list holds a second reference, so param(n) still works after the local
        // has been assigned to.
        const ScriptValue v = i < arguments.size() ? arguments[i].release() : host_.makeVoid();
        const auto placed = frame->locals.emplace(handler.parameters[i], v);
        // emplace refuses a parameter name that occurs twice. The first one keeps its value and
        // the second value is released here, since nothing else owns it.
        if (!placed.second) host_.release(v);
    }
    frames_.push_back(std::move(frame));
    struct Pop {
        Interpreter& in;
        // Runs on every way out, Stop and other exceptions included. It must be declared after the
        // frame is pushed, because it releases and pops whatever frame is on top.
        ~Pop() {
            for (auto& local : in.frames_.back()->locals) in.host_.release(local.second);
            for (ScriptValue argument : in.frames_.back()->arguments) in.host_.release(argument);
            in.frames_.pop_back();
        }
    } pop{*this};
    // Cleared so that a handler that ends without a return does not hand back the value of an
    // earlier call.
    host_.release(returned_);
    returned_ = ScriptValue{};
    for (const Stmt& s : handler.body) {
        if (echoFrom) echo(*echoFrom, s);
        // Any flow other than normal ends the handler, so a loop exit that reaches this level does
        // so too.
        if (execute(s) != Flow::normal) break;
    }
    // Ownership moves from returned_ to the result, and the field is cleared so that the value is
    // not released twice. The frame is popped after the result is built; a returned local survives
    // because returned_ held its own reference.
    const ScriptValue result = returned_;
    returned_ = ScriptValue{};
    return Value(host_, result);
}

// --- Assignment.

void Interpreter::assign(const Expr& target, Value value) {
    // A variable takes over the value's reference. In the other cases the value is lent to the
    // host and releases itself when this function returns.
    switch (target.kind) {
        case ExprKind::name:
            setVariable(target.key, value.release());
            return;
        case ExprKind::theProperty: {
            const std::string text = textOf(value.get());
            // The length is counted in bytes. The value is turned into text first, so a one-digit
            // number is accepted, while void becomes an empty text and is refused.
            if (text.size() != 1)
                throw ScriptError{"the itemDelimiter must be one character, got " + shortLiteral(value.get())};
            itemDelimiter_ = text;
            return;
        }
        case ExprKind::dotName: {
            const Value container = evaluate(*target.operands[0]);
            if (host_.typeOf(container.get()) != typePropertyList)
                throw ScriptError{"." + target.text + " can be set only on a property list, not " +
                                  shortLiteral(container.get())};
            const Value name(host_, host_.makeSymbol(target.text));
            // Assigning to a property that is not there adds it, whereas reading one with the same
            // dot notation throws.
            setProperty(container.get(), name.get(), value.get());
            return;
        }
        default: {  // index
            const Value container = evaluate(*target.operands[0]);
            const Value position = evaluate(*target.operands[1]);
            const int32_t type = host_.typeOf(container.get());
            const int32_t positionType = host_.typeOf(position.get());
            const bool numeric = positionType == typeInteger || positionType == typeFloat;
            // A property list takes two kinds of index: a number is a position, anything else is a
            // property name. p[2] = x replaces the second value, p[#b] = x sets the property #b.
            if (type == typePropertyList && !numeric) {
                setProperty(container.get(), position.get(), value.get());
                return;
            }
            if (type != typeList && type != typePropertyList)
                throw ScriptError{"only a list can be indexed, not " + shortLiteral(container.get())};
            bool isFloat = false;
            const double n = numberOf(position.get(), isFloat);
            const int32_t count = host_.countOf(container.get());
            // A plain list may be set past its end by at most maxListGrowth: with 3 items and a
            // growth of 10 the highest index is 13. This keeps one mistaken index from making a
            // huge list. A property list cannot grow this way, since a position gives no name for
            // a new entry.
            const double most = type == typeList ? static_cast<double>(count) + limits_.maxListGrowth : count;
            // NaN fails the negated range, and the floor test refuses fractions such as 1.5, so
            // the cast to an integer below is exact.
            if (!(n >= 1 && n <= most) || n != std::floor(n))
                throw ScriptError{"index " + textOf(position.get()) + " is out of range: the list has " +
                                  std::to_string(count) + (count == 1 ? " item" : " items")};
            host_.setAt(container.get(), static_cast<int32_t>(n), value.get());
        }
    }
}

// --- Expressions.

Value Interpreter::evaluate(const Expr& e) {
    // Holds one level of depth while this expression and its operands are evaluated, which keeps
    // deep nesting from exhausting the native stack.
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
            // Variables come first, so a variable hides a handler, built-in or method of the same
            // name. The value is retained because the caller gets its own reference.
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
            // The name exists as a global but was not declared in this handler, so the message
            // says what is missing instead of suggesting a similar name.
            if (!frames_.empty() && globals_.count(e.key))
                throw ScriptError{"unknown name '" + e.text + "' in handler " + frames_.back()->handler->name +
                                  ": it is a global there only after 'global " + e.text + "'"};
            throw ScriptError{"unknown name '" + e.text + "'" + suggestion(e.key, true)};
        }
        case ExprKind::list:
        case ExprKind::propertyList: {
            const bool plain = e.kind == ExprKind::list;
            Value list(host_, plain ? host_.makeList() : host_.makePropertyList());
            // A property list's operands alternate between name and value, hence the step of 2:
            // [#a: 1, #b: 2] has four operands and makes two entries.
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
            // Arguments are evaluated from left to right before the name is looked up, so their
            // effects have happened even when the name turns out to be unknown.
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
    // Negated in 64 bits, because -2147483648 has no 32-bit counterpart. The result 2147483648
    // wraps back to -2147483648 in the cast.
    return Value(host_, host_.makeInteger(static_cast<int32_t>(-static_cast<int64_t>(n))));
}

// A run of operators of one precedence, left to right, in a loop.
Value Interpreter::chain(const Expr& e) {
    // left carries the running result, so 10 - 3 - 2 is taken as (10 - 3) - 2 and gives 5.
    Value left = evaluate(*e.operands[0]);
    for (size_t i = 0; i < e.ops.size(); ++i) {
        const std::string& op = e.ops[i];
        const Expr& next = *e.operands[i + 1];
        if (op == "and" || op == "or") {
            // Short-circuit: the right side runs only when it decides.
            const bool l = truth(left.get());
            if (op == "and" ? !l : l) {
                // The result is made 1 or 0 whatever the operand was. For FALSE and x the 0 is
                // kept and x is not evaluated; the loop still goes on, because later operators in
                // the chain apply to this result.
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

// Applies one binary operator to two borrowed values and returns a new one. The and and or
// operators do not get here, since chain must decide first whether to evaluate their right side.
Value Interpreter::apply(const std::string& op, ScriptValue a, ScriptValue b) {
    auto boolean = [&](bool v) { return Value(host_, host_.makeInteger(v ? 1 : 0)); };
    if (op == "&" || op == "&&") {
        std::string left = textOf(a);
        const std::string right = textOf(b);
        // Checked before joining, so an oversized text is not built. The extra byte is room for
        // the space of && and is counted for & as well.
        if (left.size() + right.size() + 1 > limits_.maxTextBytes)
            throw ScriptError{"the text would be longer than " + std::to_string(limits_.maxTextBytes) + " bytes"};
        if (op == "&&") left += ' ';
        return makeText(left + right);
    }
    if (op == "contains" || op == "starts") {
        const std::string text = foldCase(textOf(a));
        const std::string part = foldCase(textOf(b));
        // rfind with position 0 tries the start of the text alone, so it does not search the rest.
        // An empty part is contained in every text and starts every text.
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
    // Tested for integers and floats alike: an integer division by zero would be undefined
    // behaviour, and a float one would give infinity or NaN.
    if ((op == "/" || op == "mod") && y == 0.0) throw ScriptError{"division by zero"};
    // One float operand makes the result a float: 7 / 2 is 3, but 7 / 2.0 is 3.5. A numeric text
    // counts as the kind of number it reads as.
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
    // Working in 64 bits keeps -2147483648 / -1 from overflowing. Division drops the fraction
    // towards zero and mod takes the sign of the left side: -7 / 2 is -3 and -7 mod 2 is -1.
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
    // The low 32 bits are kept and read as signed, so 2147483647 + 1 gives -2147483648. The casts
    // go through unsigned types, where wrapping is defined.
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
        // Bracket access yields void for a missing property, while dotName throws for one. Scripts
        // can therefore test for a property with brackets.
        return Value(host_, at > 0 ? host_.retain(host_.itemAt(container.get(), at)) : host_.makeVoid());
    }
    return element(container.get(), position.get());
}

// x.count, x.length, x.ilk, and on a property list x.name.
Value Interpreter::dotName(const Expr& e) {
    Value target = evaluate(*e.operands[0]);
    const int32_t type = host_.typeOf(target.get());
    // These three names are treated as function calls before properties are considered. A property
    // list with a property #count therefore answers p.count with the function's result, and the
    // property itself is reached as p[#count].
    if (e.key == "count" || e.key == "length" || e.key == "ilk") {
        std::vector<Value> arguments;
        // target is empty after the move; the type was read before it, and this branch returns
        // without using target again.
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
    // A text that reads as a whole number is accepted as a position too.
    const double n = numberOf(position, isFloat);
    const int32_t count = host_.countOf(container);
    if (!(n >= 1 && n <= count) || n != std::floor(n))
        throw ScriptError{"index " + textOf(position) + " is out of range: the list has " + std::to_string(count) +
                          (count == 1 ? " item" : " items")};
    return Value(host_, host_.retain(host_.itemAt(container, static_cast<int32_t>(n))));
}

// A linear search with the rules of equal; the first match wins. Text names match whatever their
// case, but the symbol #a does not match the text "a". Positions start at 1, so 0 can mean that
// there is none.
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
    // As handlers come first, a script can replace a built-in or a library method by defining a
    // handler with its name.
    const auto handler = handlers_.find(key);
    if (handler != handlers_.end()) return callHandler(*handler->second, arguments);
    bool found = false;
    Value result = callBuiltin(name, key, arguments, found);
    // found tells a built-in that returned void from a name that is no built-in at all.
    if (found) return result;
    if (methods_) {
        if (const standalone::MethodInfo* method = methods_->find(key)) return callMethod(*method, arguments);
    }
    // Director's own functions beyond files and values are named as such.
    static const char* const unsupported[] = {"sprite", "member", "field", "castlib", "window", "sound",
                                              "xtra",   "script", "new",   "alert",   "random", "timeout",
                                              "point",  "rect",   "rgb",   "image",   "date"};
    // Tested after all the lookups, so a script that defines its own handler called random or date
    // can call it normally.
    for (const char* word : unsupported)
        if (key == word)
            throw ScriptError{"'" + name +
                              "' is not supported: tarvex runs the file-handling part of Lingo (see docs/lingo.md)"};
    throw ScriptError{"unknown handler or method '" + name + "'" + suggestion(key, false)};
}

// The library gets raw values without ownership. The arguments vector and the padding own them and
// must outlive the call.
Value Interpreter::callMethod(const standalone::MethodInfo& method, const std::vector<Value>& arguments) {
    std::vector<ScriptValue> values;
    for (const Value& a : arguments) values.push_back(a.get());
    // Counted before the padding, so that the error text can tell how many arguments the script
    // itself gave.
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
    // Wrapped before the status is tested, so whatever the call left in result is released even
    // when the error is thrown.
    Value owned(host_, result);
    if (status != statusOk) throw ScriptError{methodError(method, values, given, status)};
    return owned;
}

// --- Conversions.

Value Interpreter::makeText(std::string text) {
    if (text.size() > limits_.maxTextBytes)
        throw ScriptError{"the text would be longer than " + std::to_string(limits_.maxTextBytes) + " bytes"};
    return Value(host_, host_.makeString(text));
}

// The text of a value as the operators use it: strings and symbols as they are, void as an empty
// text, and numbers and lists as they would be printed.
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

// Integers come back as doubles, which hold every 32-bit value exactly; isFloat tells the caller
// which arithmetic to use. Void is not taken as 0 but throws, although textOf and truth both
// accept it.
double Interpreter::numberOf(ScriptValue value, bool& isFloat) {
    const int32_t type = host_.typeOf(value);
    isFloat = type == typeFloat;
    if (type == typeInteger) return host_.integerOf(value);
    if (type == typeFloat) return host_.floatOf(value);
    double n = 0.0;
    if (type == typeString && parseNumber(host_.textOf(value), n, isFloat)) return n;
    throw ScriptError{"expected a number, found " + shortLiteral(value)};
}

// Void is false and any number other than 0 is true. A text counts when it reads as a number, so
// "0" is false and "2" is true; other texts, symbols and lists throw.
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
    // The budget belongs to one whole comparison and is shared by all its nested calls through the
    // reference.
    uint64_t budget = limits_.maxCompareItems;
    return equalWithin(a, b, 0, budget);
}

bool Interpreter::equalWithin(ScriptValue a, ScriptValue b, int depth, uint64_t& budget) {
    // The same value, a list that holds itself included, equals itself.
    if (sameValue(a, b)) return true;
    // The depth limit bounds the recursion. The budget bounds the total work: lists that hold the
    // same sublist several times at each level take little memory but unfold into a vast number of
    // pairs.
    if (depth > limits_.maxNesting) throw ScriptError{"lists nested too deeply to compare"};
    if (budget-- == 0) throw ScriptError{"lists too large to compare"};
    const int32_t ta = host_.typeOf(a);
    const int32_t tb = host_.typeOf(b);
    const bool numberA = ta == typeInteger || ta == typeFloat;
    const bool numberB = tb == typeInteger || tb == typeFloat;
    // Compared by value and not by type, so 1 equals 1.0.
    if (numberA && numberB) return host_.floatOf(a) == host_.floatOf(b);
    if (ta == typeString && tb == typeString) return foldCase(host_.textOf(a)) == foldCase(host_.textOf(b));
    if ((ta == typeString && numberB) || (numberA && tb == typeString)) {
        // A text that reads as a number equals that number.
        double n = 0.0;
        bool isFloat = false;
        if (!parseNumber(host_.textOf(ta == typeString ? a : b), n, isFloat)) return false;
        return n == host_.floatOf(ta == typeString ? b : a);
    }
    // Past this point both values have the same type; mixed pairs other than numbers and texts are
    // unequal, not an error.
    if (ta != tb) return false;
    if (ta == typeVoid) return true;
    if (ta == typeSymbol) return host_.symbolOf(a) == host_.symbolOf(b);
    if (ta != typeList && ta != typePropertyList) return false;
    const int32_t count = host_.countOf(a);
    if (count != host_.countOf(b)) return false;
    // Items are compared position by position, so order matters: [#a: 1, #b: 2] does not equal
    // [#b: 2, #a: 1].
    for (int32_t i = 1; i <= count; ++i) {
        if (ta == typePropertyList && !equalWithin(host_.nameAt(a, i), host_.nameAt(b, i), depth + 1, budget))
            return false;
        if (!equalWithin(host_.itemAt(a, i), host_.itemAt(b, i), depth + 1, budget)) return false;
    }
    return true;
}

// Returns -1, 0 or 1. Unlike equal, it throws for values that have no order, such as lists, void,
// or a symbol against a number.
int Interpreter::compare(ScriptValue a, ScriptValue b) {
    const int32_t ta = host_.typeOf(a);
    const int32_t tb = host_.typeOf(b);
    double x = 0.0, y = 0.0;
    bool isFloat = false;
    const bool numberA =
        ta == typeInteger || ta == typeFloat || (ta == typeString && parseNumber(host_.textOf(a), x, isFloat));
    const bool numberB =
        tb == typeInteger || tb == typeFloat || (tb == typeString && parseNumber(host_.textOf(b), y, isFloat));
    // Two texts are compared as texts even when both read as numbers: "10" comes before "9", but
    // "10" is greater than the number 9.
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
    // Holds the lists being printed at the moment, from the outermost inwards.
    std::vector<ScriptValue> open;
    appendLiteral(value, out, open);
    return out;
}

// A short form for error messages. It catches the errors of printing itself, so that describing a
// bad value does not replace the error being reported.
std::string Interpreter::shortLiteral(ScriptValue value) {
    std::string shown;
    try {
        shown = literal(value);
    } catch (const ScriptError&) {
        shown = "a list nested too deeply to show";
    }
    // Anything longer than 60 bytes is cut to 57 plus three dots, which makes 60 again.
    if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
    return shown;
}

void Interpreter::appendLiteral(ScriptValue value, std::string& out, std::vector<ScriptValue>& open) {
    // Tested before each value is added, so lists that unfold without end in sight stop here. The
    // value added last may carry the text past the limit.
    if (out.size() > limits_.maxTextBytes) throw ScriptError{"the value is too large to print"};
    const int32_t type = host_.typeOf(value);
    if (type != typeList && type != typePropertyList) {
        out += host_.literal(value);
        return;
    }
    const int32_t count = host_.countOf(value);
    // An empty property list has its own form; an empty plain list runs through the loop below
    // without a turn and comes out as [].
    if (type == typePropertyList && count == 0) {
        out += "[:]";
        return;
    }
    auto same = [&](ScriptValue v) { return sameValue(v, value); };
    // A list found inside itself is shown as [...] instead of being followed forever.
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
    // Taken off again so that the same list standing twice side by side is printed in full both
    // times; just a list inside itself is shortened.
    open.pop_back();
}

}  // namespace tarvex::lingo
