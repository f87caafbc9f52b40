// The interpreter: running statements, blocks and handlers. Values are the
// host's own, so lists are shared by reference exactly as in the host; every
// value the interpreter holds is a Value that releases itself. A failing
// statement throws a ScriptError that the statement reports with its line.
// Else-if chains are walked in a loop; only nesting, which the parser bounds,
// and handler calls, which the call depth bounds, recurse.
#include "interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "values.h"

namespace tarvex::lingo {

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
    for (auto& entry : globals_) host_.release(entry.second);
    host_.release(returned_);
}

void Interpreter::define(const Program& program) {
    for (const auto& handler : program.handlers) handlers_[handler->key] = handler;
}

bool Interpreter::run(const Program& program, bool asMovie) {
    if (stopped_) return false;
    for (const ParseError& e : program.errors) report(e.line, e.message);
    lastFailed_ = !program.errors.empty();
    if (!program.errors.empty() && !keepGoing_) {
        stopped_ = true;
        return false;
    }
    define(program);
    try {
        for (const Stmt& s : program.statements) {
            echo(program, s);
            if (execute(s) == Flow::returned) break;
        }
        // Global declarations may stand outside the handlers of a movie script.
        const bool onlyHandlers = std::all_of(program.statements.begin(), program.statements.end(),
                                              [](const Stmt& s) { return s.kind == StmtKind::global; });
        if (asMovie && onlyHandlers && !program.handlers.empty()) {
            // A movie script: startMovie runs as the movie starts, stopMovie as it stops.
            for (const char* key : {"startmovie", "stopmovie"}) {
                const auto found = handlers_.find(key);
                if (found == handlers_.end()) continue;
                std::vector<Value> none;
                callHandler(*found->second, none, &program);
            }
        }
    } catch (const Stop&) {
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
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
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

void Interpreter::report(int line, const std::string& message) {
    failed_ = true;
    lastFailed_ = true;
    out_.flush();
    errors_ << visibleText(scriptName_, false) << ':' << line << ": " << visibleText(message, false) << '\n';
    errors_.flush();
}

Interpreter::Deeper::Deeper(Interpreter& in) : depth(in.depth_) {
    if (++depth > in.limits_.maxEvaluationDepth) {
        --depth;
        throw ScriptError{"blocks, expressions and handler calls nest more than " +
                          std::to_string(in.limits_.maxEvaluationDepth) + " deep"};
    }
}

void Interpreter::step() {
    if (limits_.maxSteps != 0 && ++steps_ > limits_.maxSteps)
        throw LimitReached{"the script ran for more than " + std::to_string(limits_.maxSteps) + " steps"};
}

Interpreter::Flow Interpreter::execute(const Stmt& s) {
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
                assign(*s.target, evaluate(*s.value));
                break;
            case StmtKind::call:
                evaluate(*s.value);
                break;
            case StmtKind::exitRepeat:
                return Flow::exitLoop;
            case StmtKind::nextRepeat:
                return Flow::nextTurn;
            case StmtKind::returnValue: {
                Value v = s.value ? evaluate(*s.value) : Value(host_, host_.makeVoid());
                host_.release(returned_);
                returned_ = v.release();
                return Flow::returned;
            }
            case StmtKind::exitHandler:
                return Flow::returned;
            case StmtKind::quit:
                quit_ = true;
                throw Stop{};
            case StmtKind::global:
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
        report(s.line, e.message);
        throw Stop{};
    } catch (const std::bad_alloc&) {
        report(s.line, "out of memory");
        throw Stop{};
    }
    return Flow::normal;
}

Interpreter::Flow Interpreter::executeBlock(const std::vector<Stmt>& statements) {
    for (const Stmt& s : statements) {
        const Flow flow = execute(s);
        if (flow != Flow::normal) return flow;
    }
    return Flow::normal;
}

// If, case and repeat. A failing condition abandons the whole statement.
Interpreter::Flow Interpreter::executeControl(const Stmt& s) {
    const Deeper deeper(*this);
    if (s.kind == StmtKind::ifThen) {
        for (const Clause& clause : s.clauses) {
            step();
            if (truth(evaluate(*clause.condition).get())) return executeBlock(clause.body);
        }
        return executeBlock(s.orElse);
    }
    if (s.kind == StmtKind::caseOf) {
        const Value subject = evaluate(*s.value);
        for (const Clause& clause : s.clauses) {
            for (const ExprPtr& candidate : clause.values) {
                step();
                if (equal(subject.get(), evaluate(*candidate).get())) return executeBlock(clause.body);
            }
        }
        return executeBlock(s.orElse);
    }
    auto turn = [&](Flow flow) {
        // exit repeat ends the loop; return and exit end it and go on up.
        step();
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
        for (int32_t i = 1; i <= host_.countOf(list.get()); ++i) {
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
        if (!(n >= -2147483648.0 && n <= 2147483647.0)) throw ScriptError{"the repeat bound is out of range"};
        return static_cast<int64_t>(std::llround(n));
    };
    const int64_t from = bound(*s.value);
    const int64_t to = bound(*s.limit);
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
    std::map<std::string, ScriptValue>* scope = &globals_;
    if (!frames_.empty()) {
        Frame& frame = *frames_.back();
        const auto& declared = frame.globals;
        const auto& scriptWide = frame.handler->scriptGlobals;
        const bool global = std::find(declared.begin(), declared.end(), key) != declared.end() ||
                            std::find(scriptWide.begin(), scriptWide.end(), key) != scriptWide.end();
        if (!global) scope = &frame.locals;
    }
    const auto found = scope->find(key);
    return found == scope->end() ? nullptr : &found->second;
}

void Interpreter::setVariable(const std::string& key, ScriptValue value) {
    if (ScriptValue* existing = variable(key)) {
        const ScriptValue old = *existing;
        *existing = value;
        host_.release(old);
        return;
    }
    std::map<std::string, ScriptValue>* scope = &globals_;
    if (!frames_.empty()) {
        Frame& frame = *frames_.back();
        const auto& declared = frame.globals;
        const auto& scriptWide = frame.handler->scriptGlobals;
        if (std::find(declared.begin(), declared.end(), key) == declared.end() &&
            std::find(scriptWide.begin(), scriptWide.end(), key) == scriptWide.end())
            scope = &frame.locals;
    }
    scope->emplace(key, value);
}

// --- Handlers.

Value Interpreter::callHandler(const Handler& handler, std::vector<Value>& arguments, const Program* echoFrom) {
    if (static_cast<int>(frames_.size()) >= limits_.maxCallDepth)
        throw ScriptError{"handlers call each other more than " + std::to_string(limits_.maxCallDepth) +
                          " deep (a recursion without an end?)"};
    auto frame = std::make_unique<Frame>();
    frame->handler = &handler;
    // Every argument stays reachable through param(n).
    for (const Value& argument : arguments) frame->arguments.push_back(host_.retain(argument.get()));
    // Parameters the call leaves out are void; extra arguments are dropped.
    for (size_t i = 0; i < handler.parameters.size(); ++i) {
        const ScriptValue v = i < arguments.size() ? arguments[i].release() : host_.makeVoid();
        const auto placed = frame->locals.emplace(handler.parameters[i], v);
        if (!placed.second) host_.release(v);
    }
    frames_.push_back(std::move(frame));
    struct Pop {
        Interpreter& in;
        ~Pop() {
            for (auto& local : in.frames_.back()->locals) in.host_.release(local.second);
            for (ScriptValue argument : in.frames_.back()->arguments) in.host_.release(argument);
            in.frames_.pop_back();
        }
    } pop{*this};
    host_.release(returned_);
    returned_ = ScriptValue{};
    for (const Stmt& s : handler.body) {
        if (echoFrom) echo(*echoFrom, s);
        if (execute(s) != Flow::normal) break;
    }
    const ScriptValue result = returned_;
    returned_ = ScriptValue{};
    return Value(host_, result);
}

// --- Assignment.

void Interpreter::assign(const Expr& target, Value value) {
    switch (target.kind) {
        case ExprKind::name:
            setVariable(target.key, value.release());
            return;
        case ExprKind::theProperty: {
            const std::string text = textOf(value.get());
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
            setProperty(container.get(), name.get(), value.get());
            return;
        }
        default: {  // index
            const Value container = evaluate(*target.operands[0]);
            const Value position = evaluate(*target.operands[1]);
            const int32_t type = host_.typeOf(container.get());
            const int32_t positionType = host_.typeOf(position.get());
            const bool numeric = positionType == typeInteger || positionType == typeFloat;
            if (type == typePropertyList && !numeric) {
                setProperty(container.get(), position.get(), value.get());
                return;
            }
            if (type != typeList && type != typePropertyList)
                throw ScriptError{"only a list can be indexed, not " + shortLiteral(container.get())};
            bool isFloat = false;
            const double n = numberOf(position.get(), isFloat);
            const int32_t count = host_.countOf(container.get());
            const double most = type == typeList ? static_cast<double>(count) + limits_.maxListGrowth : count;
            if (!(n >= 1 && n <= most) || n != std::floor(n))
                throw ScriptError{"index " + textOf(position.get()) + " is out of range: the list has " +
                                  std::to_string(count) + (count == 1 ? " item" : " items")};
            host_.setAt(container.get(), static_cast<int32_t>(n), value.get());
        }
    }
}

}  // namespace tarvex::lingo
