// The interpreter: binding a script's names, running statements, blocks and
// handlers. Texts and lists are the host's own, so lists are shared by
// reference exactly as in the host; every value the interpreter holds is a
// Value that releases itself. A failing statement throws a ScriptError that
// the statement reports with its line. Else-if chains are walked in a loop;
// only nesting, which the parser bounds, and handler calls, which the call
// depth bounds, recurse.
#include "interpreter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "values.h"

namespace tarvex::lingo {

Interpreter::Interpreter(standalone::StandaloneHost& host, ScriptMethods* methods, std::ostream& out,
                         std::ostream& errors, const std::string& scriptName, bool keepGoing, const RunLimits& limits)
    : host_(host),
      methods_(methods),
      out_(out),
      errors_(errors),
      scriptName_(scriptName),
      keepGoing_(keepGoing),
      limits_(limits),
      startedNanoseconds_(
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count()) {
    stack_.reserve(256);
}

Interpreter::~Interpreter() = default;

void Interpreter::define(const Program& program) {
    // Sized once for a script of many handlers, most of them new names.
    handlerIndex_.reserve(handlerSlots_.size() + program.handlers.size());
    const auto& handlers = program.handlers;
    constexpr size_t ahead = 8;
    for (size_t i = 0; i < handlers.size(); ++i) {
        if (i + ahead < handlers.size()) handlerIndex_.prefetch(handlers[i + ahead]->key);
        const auto& handler = handlers[i];
        bindHandler(*handler);
        handlerSlot(handler->key)->handler = handler;
    }
}

bool Interpreter::run(const Program& program, bool asMovie) {
    if (stopped_) return false;
    // A handler defined before may stand in for a name the workbench refuses.
    std::vector<const ParseError*> errors;
    for (const ParseError& e : program.errors)
        if (e.standIn.empty() || !hasHandler(e.standIn)) errors.push_back(&e);
    const size_t shown = std::min(errors.size(), limits_.maxParseErrors);
    for (size_t i = 0; i < shown; ++i) report(errors[i]->line, errors[i]->message);
    if (shown < errors.size())
        report(errors[shown]->line,
               "and " + std::to_string(errors.size() - shown) + " more lines that do not parse, not shown");
    const size_t errorCount = errors.size();
    lastFailed_ = errorCount > 0;
    if (errorCount > 0 && !keepGoing_) {
        stopped_ = true;
        return false;
    }
    define(program);
    bind(program);
    const Tree& tree = *program.tree;
    const InTree inTree(*this, &tree);
    // Global declarations may stand outside the handlers of a movie script.
    uint32_t outside = 0;
    while (outside < tree.statements.size() &&
           (tree.statements[outside].kind == StmtKind::global || tree.statements[outside].kind == StmtKind::handler))
        outside = tree.statements[outside].end;
    const bool onlyHandlers = outside == tree.statements.size();
    if (asMovie && !onlyHandlers) {
        // A script that is no movie script runs its statements, not its startMovie.
        const auto start = std::find_if(program.handlers.begin(), program.handlers.end(),
                                        [](const auto& h) { return h->key == "startmovie"; });
        if (start != program.handlers.end()) {
            line_ = (*start)->line;
            warn("startMovie does not run: the script has statements outside its handlers (line " +
                 std::to_string(tree.statements[outside].line) +
                 "); a movie script holds handlers and global lines only");
        }
    }
    try {
        bool halted = false;
        for (uint32_t i = 0; i < tree.statements.size(); i = tree.statements[i].end) {
            // A handler's statements run when it is called.
            if (tree.statements[i].kind == StmtKind::handler) continue;
            echo(program, tree, i);
            const TopLevel outcome = topLevel([&] { return execute(i); });
            if (outcome == TopLevel::returned || outcome == TopLevel::halted) {
                halted = outcome == TopLevel::halted;
                break;
            }
        }
        if (asMovie && onlyHandlers && !program.handlers.empty() && !halted) {
            // A movie script: startMovie runs as the movie starts, stopMovie
            // as it stops, also when startMovie halts it.
            for (const char* key : {"startmovie", "stopmovie"}) {
                const Handler* defined = definedHandler(key);
                if (!defined) continue;
                const Handler& handler = *defined;
                line_ = 0;
                topLevel([&] {
                    callHandler(handler, stack_.size(), 0, &program);
                    return Flow::normal;
                });
            }
        }
    } catch (const Stop&) {
        stopped_ = true;
    }
    // A piece of script with a line that did not parse failed, whatever ran after it.
    if (errorCount > 0) lastFailed_ = true;
    return !failed_;
}

// A top-level statement, or a movie's event: an error anywhere inside ends
// all of it, and without keepGoing the run; abort ends it quietly.
template <typename Run>
Interpreter::TopLevel Interpreter::topLevel(Run run) {
    try {
        return run() == Flow::returned ? TopLevel::returned : TopLevel::done;
    } catch (const StatementFailed&) {
        if (!keepGoing_) throw Stop{};
    } catch (const Aborted&) {
    } catch (const Halted&) {
        return TopLevel::halted;
    }
    return TopLevel::done;
}

// "(in save, called from startMovie at line 7)": the handlers on the way up
// from the one running, each with the line of its call. A recursion's calls
// from one line show once, with their number; past ten links the rest is
// left out.
std::string Interpreter::handlerChain() const {
    if (frames_.empty()) return {};
    std::string chain = " (in " + frames_.back().handler->name;
    int links = 0;
    for (size_t i = frames_.size(); i-- > 0;) {
        const int line = frames_[i].callerLine;
        if (i == 0) {
            if (line > 0) chain += ", called at line " + std::to_string(line);
            break;
        }
        size_t times = 1;
        while (i > 1 && frames_[i - 1].callerLine == line && frames_[i - 2].handler == frames_[i - 1].handler) {
            --i;
            ++times;
        }
        if (++links > 10) {
            chain += ", ...";
            break;
        }
        chain += ", called from " + frames_[i - 1].handler->name + " at line " + std::to_string(line);
        if (times > 1) chain += " (" + std::to_string(times) + " times)";
    }
    return chain + ")";
}

void Interpreter::echo(const Program& program, const Tree& tree, uint32_t index) {
    if (!echo_) return;
    std::string text = program.sourceOf(tree.statements[index].line, tree.lastLine(index));
    // The statement as written, trimmed at both ends: its own indentation
    // goes (the lines inside a block keep theirs relative to it), and so do
    // the spaces at the end of each line.
    const size_t indent = text.find_first_not_of(" \t");
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t stop = text.find('\n', at);
        std::string line = text.substr(at, stop - at);
        size_t cut = 0;
        while (cut < indent && cut < line.size() && (line[cut] == ' ' || line[cut] == '\t')) ++cut;
        const size_t end = line.find_last_not_of(" \t\f\v");
        out += end == std::string::npos || end < cut ? std::string() : line.substr(cut, end + 1 - cut);
        out += '\n';
        at = stop + 1;
    }
    out_ << visibleText(out, true);
}

void Interpreter::warn(const std::string& message) {
    const int line = line_;
    if (!warned_.emplace(line, message).second) return;
    out_.flush();
    errors_ << visibleText(scriptName_, false) << ':' << line << ": warning: " << visibleText(charset_, message, false)
            << '\n';
    errors_.flush();
}

void Interpreter::report(int line, const std::string& message) {
    failed_ = true;
    lastFailed_ = true;
    out_.flush();
    errors_ << visibleText(scriptName_, false) << ':' << line << ": " << visibleText(charset_, message, false) << '\n';
    errors_.flush();
}

void Interpreter::Deeper::tooDeep(Interpreter& in) {
    --in.depth_;
    throw ScriptError{"blocks, expressions and handler calls nest more than " +
                      std::to_string(in.limits_.maxEvaluationDepth) + " deep"};
}

void Interpreter::failed(int line, const std::string& message, bool stopsTheRun) {
    report(line, message + handlerChain());
    if (stopsTheRun) throw Stop{};
    throw StatementFailed{};
}

bool Interpreter::standInsDefined(uint32_t statement) const {
    const Notes* notes = tree_->notesOf(statement);
    if (!notes) return true;
    for (const std::string& name : notes->standIns)
        if (!hasHandler(name)) return false;
    return true;
}

void Interpreter::interrupted() {
    *interrupt_ = 0;
    throw ScriptError{"interrupted (Ctrl-C)"};
}

bool Interpreter::isSetVariable(const std::string& key) const {
    if (!frames_.empty()) {
        const Frame& frame = frames_.back();
        const auto& names = frame.handler->slotNames;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == key && !stack_[frame.base + i].isAbsent()) return true;
        return false;
    }
    const auto global = globalIndex_.find(key);
    return global != globalIndex_.end() && !globals_[global->second].isAbsent();
}

void Interpreter::stepLimit() {
    throw LimitReached{"the script ran for more than " + std::to_string(limits_.maxSteps) + " steps"};
}

Interpreter::Flow Interpreter::execute(uint32_t index) {
    const Stmt& s = tree_->statements[index];
    lastFailed_ = false;
    line_ = s.line;
    // A statement that uses a refused name runs only where handlers stand in;
    // otherwise it was reported when the script was read.
    if ((s.flags & hasNotes) && !standInsDefined(index)) return Flow::normal;
    try {
        step();
        // The commonest statement, a variable set, before the others.
        if (s.kind == StmtKind::assign && !(s.flags & appends)) {
            const Expr* target = isInline(s.target) ? nullptr : &node(s.target);
            if (target && target->kind == ExprKind::name)
                variable(target->b) = evaluate(s.value);
            else
                assign(s.target, evaluate(s.value));
            return Flow::normal;
        }
        switch (s.kind) {
            case StmtKind::put: {
                const Value v = evaluate(s.value);
                out_ << "-- " << visibleText(charset_, literal(v), true) << '\n';
                break;
            }
            case StmtKind::putInto:
                putInto(s);
                break;
            case StmtKind::deleteChunk:
                deleteChunk(s);
                break;
            case StmtKind::assign:
                if (!appendInPlace(node(s.target), s)) assign(s.target, evaluate(s.value));
                break;
            case StmtKind::call:
                evaluate(s.value);
                break;
            case StmtKind::exitRepeat:
                return Flow::exitLoop;
            case StmtKind::nextRepeat:
                return Flow::nextTurn;
            case StmtKind::returnValue:
                returned_ = s.value != noExpr ? evaluate(s.value) : Value();
                return Flow::returned;
            case StmtKind::exitHandler:
                return Flow::returned;
            case StmtKind::quit:
                quit_ = true;
                throw Stop{};
            case StmtKind::global:
                // Bound when the script was read: the names are globals
                // throughout the handler. At the top level every name is a
                // global; a declared one is void until it is set.
                if (frames_.empty())
                    for (uint32_t k = 0; k < tree_->countOf(s.target); ++k)
                        declaredGlobals_.emplace(tree_->names[tree_->item(s.target, k)].key);
                break;
            case StmtKind::handler:
                break;
            default:
                return executeControl(s, index);
        }
    } catch (const ScriptError& e) {
        failed(s.line, e.message, false);
    } catch (const LimitReached& e) {
        failed(s.line, e.message, true);
    } catch (const std::bad_alloc&) {
        failed(s.line, "out of memory", true);
    }
    return Flow::normal;
}

// If, case and repeat. A failing condition abandons the whole statement.
Interpreter::Flow Interpreter::executeControl(const Stmt& s, uint32_t index) {
    const Deeper deeper(*this);
    const Block& block = tree_->blocks[s.target];
    if (s.kind == StmtKind::ifThen) {
        for (uint32_t c = 0; c < block.clauseCount; ++c) {
            const Clause& clause = tree_->clauses[block.clauses + c];
            step();
            if (truth(evaluate(clause.condition))) return executeBlock(clause.begin, clause.end);
        }
        return executeBlock(block.elseBegin, block.elseEnd);
    }
    if (s.kind == StmtKind::caseOf) {
        const Value subject = evaluate(s.value);
        for (uint32_t c = 0; c < block.clauseCount; ++c) {
            const Clause& clause = tree_->clauses[block.clauses + c];
            for (uint32_t k = 0; k < tree_->countOf(clause.values); ++k) {
                step();
                if (equal(subject, evaluate(tree_->item(clause.values, k))))
                    return executeBlock(clause.begin, clause.end);
            }
        }
        return executeBlock(block.elseBegin, block.elseEnd);
    }
    const uint32_t first = index + 1;
    auto turn = [&](Flow flow) {
        // exit repeat ends the loop; return and exit end it and go on up.
        step();
        return flow;
    };
    if (s.kind == StmtKind::repeatWhile) {
        for (;;) {
            if (!truth(evaluate(s.value))) break;
            const Flow flow = turn(executeBlock(first, s.end));
            if (flow == Flow::exitLoop) break;
            if (flow == Flow::returned) return flow;
        }
        return Flow::normal;
    }
    const uint32_t counter = node(block.variable).b;
    if (s.kind == StmtKind::repeatIn) {
        // The list is taken once; each turn reads its element at that turn.
        const Value list = evaluate(s.value);
        if (!list.isList()) throw ScriptError{"repeat with ... in needs a list, got " + shortLiteral(list)};
        for (int32_t i = 1; i <= host_.countOf(list.host()); ++i) {
            variable(counter) = Value::borrow(host_, host_.itemAt(list.host(), i));
            const Flow flow = turn(executeBlock(first, s.end));
            if (flow == Flow::exitLoop) break;
            if (flow == Flow::returned) return flow;
        }
        return Flow::normal;
    }
    // repeat with: both ends are taken once, as whole numbers.
    auto bound = [&](ExprRef e) {
        const Value v = evaluate(e);
        bool isFloat = false;
        const double n = numberOf(v, isFloat);
        if (!(n >= -2147483648.0 && n <= 2147483647.0)) throw ScriptError{"the repeat bound is out of range"};
        return static_cast<int64_t>(std::llround(n));
    };
    const int64_t from = bound(s.value);
    const int64_t to = bound(block.limit);
    const bool down = (s.flags & repeatDown) != 0;
    for (int64_t i = from; down ? i >= to : i <= to; i += down ? -1 : 1) {
        variable(counter) = Value::integer(static_cast<int32_t>(i));
        const Flow flow = turn(executeBlock(first, s.end));
        if (flow == Flow::exitLoop) break;
        if (flow == Flow::returned) return flow;
    }
    return Flow::normal;
}

// --- Handlers.

Value Interpreter::callHandler(const Handler& handler, size_t base, size_t count, const Program* echoFrom) {
    if (static_cast<int>(frames_.size()) >= limits_.maxCallDepth) {
        stack_.resize(base);
        throw ScriptError{"handlers call each other more than " + std::to_string(limits_.maxCallDepth) +
                          " deep (a recursion without an end?)"};
    }
    // The parameters are the arguments in their places, void when the call
    // left them out, and every other variable starts unset. A handler that
    // reads param(n) or paramCount keeps the arguments as the call gave them,
    // past its variables.
    const size_t slots = handler.slotNames.size();
    const size_t parameters = handler.parameters.size();
    const size_t kept = handler.readsArguments ? count : 0;
    if (kept > 0) {
        stack_.resize(base + slots + count);
        if (slots > 0)
            for (size_t i = count; i-- > 0;) stack_[base + slots + i] = std::move(stack_[base + i]);
        for (size_t i = 0; i < slots; ++i) {
            if (i < parameters)
                stack_[base + i] = i < count ? stack_[base + slots + i] : Value();
            else
                stack_[base + i] = Value::absent();
        }
    } else {
        // Arguments past the slots go; the slots added are void, and those
        // past the parameters unset.
        if (count != slots) stack_.resize(base + slots);
        for (size_t i = parameters; i < slots; ++i) stack_[base + i] = Value::absent();
    }
    frames_.push_back({&handler, base, base + slots, kept, line_});
    // Back in the caller, its statement is the one running again, in its tree.
    struct Pop {
        Interpreter& in;
        size_t base;
        size_t callerBase;
        const Tree* callerTree;
        ~Pop() {
            in.line_ = in.frames_.back().callerLine;
            in.frames_.pop_back();
            in.stack_.resize(base);
            in.frameBase_ = callerBase;
            in.tree_ = callerTree;
        }
    } pop{*this, base, frameBase_, tree_};
    frameBase_ = base;
    tree_ = handler.tree.get();
    returned_ = Value();
    for (uint32_t i = handler.begin; i < handler.end; i = tree_->statements[i].end) {
        if (echoFrom) echo(*echoFrom, *tree_, i);
        if (execute(i) != Flow::normal) break;
    }
    return std::move(returned_);
}

// --- Assignment.

void Interpreter::assign(ExprRef targetRef, Value value) {
    const Expr& target = node(targetRef);
    switch (target.kind) {
        case ExprKind::name:
            variable(target.b) = std::move(value);
            return;
        case ExprKind::theProperty:
            setTheProperty(target, std::move(value));
            return;
        case ExprKind::dotName: {
            const Value container = evaluate(target.b);
            const std::string text(nameOf(target).text);
            if (container.type() != typePropertyList)
                throw ScriptError{"." + text + " can be set only on a property list, not " + shortLiteral(container)};
            // p.name = v sets a property there is; p[#name] = v and setaProp add one.
            const Value name = Value::symbol(host_.intern(text));
            if (findProperty(container.host(), name) == 0)
                throw ScriptError{"property #" + text + " not found in " + shortLiteral(container) + " (p[#" + text +
                                  "] = v or setaProp adds it)"};
            setProperty(container.host(), name, value);
            return;
        }
        default: {  // index
            const Value container = evaluate(target.a);
            const Value position = evaluate(target.b);
            const int32_t type = container.type();
            if (type == typePropertyList && !position.isNumber()) {
                setProperty(container.host(), position, value);
                return;
            }
            if (type != typeList && type != typePropertyList)
                throw ScriptError{"only a list can be indexed, not " + shortLiteral(container)};
            bool isFloat = false;
            const double n = numberOf(position, isFloat);
            const int32_t count = host_.countOf(container.host());
            const double most = type == typeList ? static_cast<double>(count) + limits_.maxListGrowth : count;
            if (!(n >= 1 && n <= most) || n != std::floor(n))
                throw ScriptError{"index " + textOf(position) + " is out of range: the list has " +
                                  std::to_string(count) + (count == 1 ? " item" : " items")};
            // A linear list past its end grows, padded with zeros.
            for (int32_t next = count + 1; next < n; ++next) host_.append(container.host(), host_.makeInteger(0));
            const Lent lent(host_, value);
            host_.setAt(container.host(), static_cast<int32_t>(n), lent.get());
        }
    }
}

// s = s & x (or &&, with more operands): when the variable alone holds its
// text, the rest is appended where the text lies instead of copying it.
bool Interpreter::appendInPlace(const Expr& target, const Stmt& s) {
    const Expr& value = node(s.value);
    Value& slot = variable(target.b);
    if (!slot.isText()) return false;
    // The text is held while the rest is evaluated, as the left side of `&`
    // would be; the rest may change the variable.
    Value held = slot;
    size_t length = host_.textView(held.host()).size();
    std::string rest;
    const uint32_t count = tree_->countOf(value.b);
    for (uint32_t i = 1; i < count; ++i) {
        const auto op = static_cast<Op>(tree_->lists[value.b + 2 * i]);
        const Value right = evaluate(tree_->lists[value.b + 2 * i + 1]);
        const std::string copied = right.isText() ? std::string() : textOf(right);
        const std::string_view piece = right.isText() ? host_.textView(right.host()) : std::string_view(copied);
        if (length + piece.size() + 1 > limits_.maxTextBytes)
            throw ScriptError{"the text would be longer than " + std::to_string(limits_.maxTextBytes) + " bytes"};
        if (op == Op::concatSpace) rest += ' ';
        rest += piece;
        length += piece.size() + (op == Op::concatSpace ? 1 : 0);
    }
    Value& now = variable(target.b);
    if (now.same(held)) {
        held = Value();
        forgetChunkPlace(now);
        ScriptValue text = now.host();
        if (host_.appendInPlace(text, rest)) {
            now.moved(text);
            return true;
        }
        held = now;
    }
    std::string whole(host_.textView(held.host()));
    whole += rest;
    variable(target.b) = makeText(whole);
    return true;
}

}  // namespace tarvex::lingo
