// The script language's interpreter: runs parsed statements and handlers on
// values of its own (numbers, symbols and void inline; texts and lists the
// stand-alone host's), prints with `put` as the host's message window does,
// and calls the library's methods through a small interface that the program
// binds to the loaded library and tests bind to whatever they need. Every
// name is bound once, when a script is read: variables to slots, calls to
// their handler slot, built-in and method.
#pragma once

#include <csignal>
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "charset.h"
#include "chunks.h"
#include "host/host_api.h"
#include "loader/method_table.h"
#include "name_index.h"
#include "services/host_services.h"
#include "syntax.h"
#include "value.h"

namespace tarvex::lingo {

// The methods a script can call by name.
class ScriptMethods {
public:
    virtual ~ScriptMethods() = default;
    // The method of that name, ignoring letter case; null when there is none.
    // What it points to lasts as long as this object.
    virtual const standalone::MethodInfo* find(const std::string& name) const = 0;
    // Calls a method. `arguments` holds the `count` values the script gave,
    // then void values up to the method's declared arguments, and at least
    // one value; `result` starts void and belongs to the caller afterwards.
    virtual HostStatus call(const standalone::MethodInfo& method, ScriptValue* arguments, int32_t count,
                            ScriptValue& result) = 0;
    // Every method's name, for suggestions when a name is unknown.
    virtual std::vector<std::string> names() const { return {}; }
};

struct RunLimits {
    // Statements and loop turns a run may take; 0 for no limit. A script that
    // reaches it stops with an error.
    uint64_t maxSteps = 0;
    // The longest text a script may build, and the most characters one value
    // may print as.
    size_t maxTextBytes = size_t{64} << 20;
    // How deeply nested a list may be to be printed or compared.
    int maxNesting = 1000;
    // How far past its end a linear list may be set (it grows to the
    // position, padded with void).
    int32_t maxListGrowth = int32_t{1} << 22;
    // The most elements one comparison may visit: shared sublists can make a
    // small value expensive to compare.
    uint64_t maxCompareItems = uint64_t{1} << 24;
    // How deeply handlers may call handlers.
    int maxCallDepth = 100;
    // How deeply blocks and expressions may nest, counted across handler
    // calls: each level takes the machine's stack.
    int maxEvaluationDepth = 2000;
    // The parse errors of one script reported one by one, about a screenful;
    // the rest are counted on one line.
    size_t maxParseErrors = 20;
};

// A text as a terminal may show it: no byte in it moves the cursor or
// changes the terminal's state. Control bytes, DEL and C1 controls appear as
// \xHH; with `lineBreaks` a CR, LF or CR LF becomes a line break (LF) and a
// TAB stays as it is.
std::string visibleText(const std::string& text, bool lineBreaks);

// The handler a name calls, once one is defined: call sites keep the slot,
// so a handler defined (or redefined) later is found without a lookup.
struct HandlerSlot {
    std::shared_ptr<const Handler> handler;
    std::string key;  // the name, in lower case
};

// What the time properties read: the milliseconds since the run started,
// and the local date and time.
struct ClockReading {
    uint64_t milliseconds = 0;
    std::tm local{};
};

class Interpreter;

// The arguments of a built-in, where the call evaluated them.
class Arguments {
public:
    Arguments(std::vector<Value>& stack, size_t base, size_t count) : stack_(stack), base_(base), count_(count) {}
    size_t size() const { return count_; }
    Value& operator[](size_t i) const { return stack_[base_ + i]; }

private:
    std::vector<Value>& stack_;
    size_t base_;
    size_t count_;
};

struct BuiltinRow;
// Whether a built-in is one of the list functions, which a handler of the
// same name does not replace for a list.
bool takesList(const BuiltinRow& row);

// One row of the built-ins' table: the name in lower case, the usage as a
// script writes it, how many arguments it takes, and its body.
struct BuiltinRow {
    using Body = Value (*)(Interpreter&, const BuiltinRow&, Arguments&);
    const char* key;
    const char* usage;
    size_t least;
    size_t most;
    Body body;
};

class Interpreter {
public:
    // `methods` may be null: then no method can be called. Errors are
    // reported on `errors` as "SCRIPT:LINE: message".
    Interpreter(standalone::StandaloneHost& host, ScriptMethods* methods, std::ostream& out, std::ostream& errors,
                const std::string& scriptName, bool keepGoing, const RunLimits& limits = RunLimits{});
    // Releases every variable's value.
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Prints each statement as it stands in the script before it runs.
    void setEcho(bool echo) { echo_ = echo; }
    // What a text's characters are; UTF-8 unless set.
    void setCharset(Charset charset) { charset_ = charset; }
    Charset charset() const { return charset_; }
    // Where random() starts: the same seed gives the same numbers. Without
    // it, a seed of the moment.
    void setSeed(uint64_t seed);
    // When `*flag` is set (by a signal), the running statement stops with an
    // error at its next step; the flag is cleared.
    void setInterruptFlag(volatile std::sig_atomic_t* flag) { interrupt_ = flag; }
    // A clock that stands still at `reading`, for tests.
    void setFixedClock(const ClockReading& reading) {
        fixedClock_ = reading;
        clockFixed_ = true;
    }

    // Reports the program's parse errors, binds and defines its handlers,
    // then runs its statements: all of them when there were no errors or
    // `keepGoing` is set. With `asMovie`, a script of handlers only runs its
    // startMovie and then its stopMovie. Variables and handlers carry over to
    // the next run. Returns false when any error was reported; a stopped run
    // (an error without `keepGoing`) runs nothing more.
    bool run(const Program& program, bool asMovie = false);
    bool stopped() const { return stopped_; }
    // Whether a quit statement ran.
    bool quitRequested() const { return quit_; }
    // Whether the last statement that ran failed.
    bool lastFailed() const { return lastFailed_; }
    // The line of the statement running now, or of the last one that ran (0
    // before the first).
    int line() const { return line_; }

    // The host's literal form of a value: 5, 2.5000, "text", #name, <Void>,
    // [1, "a"], [#a: 1], [:]. A list that contains itself prints as [...]
    // where it recurs.
    std::string literal(const Value& value);

    struct Stop {};
    // halt: every handler on the way up ends, and the movie stops.
    struct Halted {};
    // abort: every handler on the way up ends; the movie goes on.
    struct Aborted {};

    // Every built-in, a row each.
    static const std::vector<BuiltinRow>& builtinTable();

private:
    struct Builtins;
    struct Binder;
    // A running handler: its variables from `base` of the stack (the
    // parameters first), then the arguments the call gave, for param(n).
    struct Frame {
        const Handler* handler;
        size_t base;
        size_t arguments;
        size_t argumentCount;
        int callerLine;  // the line of the call; 0 for a movie's event
    };
    enum class Flow { normal, exitLoop, nextTurn, returned };
    enum class TopLevel { done, returned, halted };
    // A statement failed and was reported: the whole top-level statement ends.
    struct StatementFailed {};
    template <typename Run>
    TopLevel topLevel(Run run);
    std::string handlerChain() const;
    // Whether a handler of that name (in lower case) is defined.
    bool hasHandler(std::string_view key) const { return definedHandler(key) != nullptr; }
    // The handler of that name (in lower case), or null when none is defined.
    const Handler* definedHandler(std::string_view key) const {
        const uint32_t found =
            handlerIndex_.find(key, [&](uint32_t i) { return std::string_view(handlerSlots_[i].key); });
        return found == NameIndex::none ? nullptr : handlerSlots_[found].handler.get();
    }
    // One level of nesting while it lasts; past the limit, an error.
    struct Deeper {
        explicit Deeper(Interpreter& in) : depth(in.depth_) {
            if (++depth > in.limits_.maxEvaluationDepth) tooDeep(in);
        }
        ~Deeper() { --depth; }
        Deeper(const Deeper&) = delete;
        Deeper& operator=(const Deeper&) = delete;
        [[noreturn]] static void tooDeep(Interpreter& in);
        int& depth;
    };

    void bind(const Program& program);
    // An expression read at run time (value's), its names as at the top
    // level; its text literals are made each time it runs.
    void bindExpression(const Tree& tree, ExprRef expression);
    void bindHandler(const Handler& handler);
    HandlerSlot* handlerSlot(std::string_view key);
    uint32_t globalSlot(const std::string& key);
    // Runs with `tree` as the running tree while it lasts.
    struct InTree {
        InTree(Interpreter& in, const Tree* tree) : in(in), was(in.tree_) { in.tree_ = tree; }
        ~InTree() { in.tree_ = was; }
        InTree(const InTree&) = delete;
        InTree& operator=(const InTree&) = delete;
        Interpreter& in;
        const Tree* was;
    };
    void define(const Program& program);
    // The statement at `index` of `tree`, as written, when echo is on.
    void echo(const Program& program, const Tree& tree, uint32_t index);
    // The statement at `index` of the running tree; a block, the statements
    // from `begin` to `end`.
    Flow execute(uint32_t index);
    Flow executeBlock(uint32_t begin, uint32_t end) {
        for (uint32_t i = begin; i < end; i = tree_->statements[i].end) {
            const Flow flow = execute(i);
            if (flow != Flow::normal) return flow;
        }
        return Flow::normal;
    }
    Flow executeControl(const Stmt& statement, uint32_t index);
    void assign(ExprRef target, Value value);
    bool appendInPlace(const Expr& target, const Stmt& statement);
    void putInto(const Stmt& statement);
    void deleteChunk(const Stmt& statement);
    struct ChunkBounds;
    ChunkBounds chunkBounds(const Expr& chunk);
    // `root` is the name of the variable the chunk is of.
    bool locateChunk(ExprRef target, std::string& text, Span& span, bool create, const Expr*& root);
    void step() {
        if (interrupt_ && *interrupt_) interrupted();
        if (limits_.maxSteps != 0 && ++steps_ > limits_.maxSteps) stepLimit();
    }
    [[noreturn]] void stepLimit();
    [[noreturn]] void interrupted();
    // Reports a statement's error with the handler chain, then ends the
    // top-level statement, or with `stopsTheRun` the run (a limit reached,
    // memory out).
    [[noreturn, gnu::cold]] void failed(int line, const std::string& message, bool stopsTheRun);
    // Whether handlers stand in for every refused name a statement uses.
    bool standInsDefined(uint32_t statement) const;
    // Whether a variable of that name is set where the running statement is.
    bool isSetVariable(const std::string& key) const;
    void report(int line, const std::string& message);
    // "SCRIPT:LINE: warning: message" for the statement running, once for
    // each line; the run goes on as it would.
    void warn(const std::string& message);
    ClockReading clock() const;
    // A whole number from 0 to `bound` - 1, evenly.
    uint64_t randomBelow(uint64_t bound);
    // The `the` properties: reading one, and setting the few that may be set.
    Value theProperty(const Expr& expression);
    void setTheProperty(const Expr& target, Value value);
    std::string floatText(double number) const;

    // A number or a variable counts as a level of nesting like any other
    // expression, but calls nothing: it needs only the check, and is taken
    // here without a call.
    Value evaluate(ExprRef r) {
        if (isInline(r)) {
            if (depth_ >= limits_.maxEvaluationDepth) tooDeepHere();
            return Value::integer(inlineInteger(r));
        }
        const Expr& e = tree_->expressions[r];
        if (e.kind == ExprKind::name) {
            if (depth_ >= limits_.maxEvaluationDepth) tooDeepHere();
            const Value& found = variable(e.b);
            if (!found.isAbsent()) return found;
        } else if (e.kind == ExprKind::constant && e.a <= static_cast<uint32_t>(Constant::falseValue)) {
            // VOID, TRUE, FALSE: no text to make.
            if (depth_ >= limits_.maxEvaluationDepth) tooDeepHere();
            return e.a == static_cast<uint32_t>(Constant::voidValue)
                       ? Value()
                       : Value::boolean(e.a == static_cast<uint32_t>(Constant::trueValue));
        } else if (e.kind == ExprKind::chain) {
            // The commonest nodes go straight to their own code.
            const Deeper deeper(*this);
            return chain(e);
        } else if (e.kind == ExprKind::call) {
            const Deeper deeper(*this);
            return callSite(e);
        }
        return evaluateNode(e);
    }
    // Whether an operand is a whole number as it stands: an integer literal,
    // or a variable that holds one; `n` is set to it.
    bool integerOperand(ExprRef r, int32_t& n) {
        if (isInline(r)) {
            n = inlineInteger(r);
            return true;
        }
        const Expr& e = tree_->expressions[r];
        if (e.kind != ExprKind::name) return false;
        const Value& v = variable(e.b);
        if (v.kind() != Value::Kind::integer) return false;
        n = v.asInteger();
        return true;
    }
    [[noreturn, gnu::cold]] void tooDeepHere() {
        ++depth_;
        Deeper::tooDeep(*this);
    }
    // The running tree's parts.
    const Expr& node(ExprRef r) const { return tree_->expressions[r]; }
    const Name& nameOf(const Expr& e) const { return tree_->names[e.a]; }
    ExprKind kindOf(ExprRef r) const { return isInline(r) ? ExprKind::integer : node(r).kind; }
    const Tree::Callee* calleeOf(const Expr& e) const { return e.c != 0 ? &tree_->callees[e.c - 1] : nullptr; }
    Value evaluateNode(const Expr& expression);
    Value listLiteral(const Expr& expression);
    Value callSite(const Expr& expression);
    Value name(const Expr& expression);
    Value chain(const Expr& expression);
    Value apply(Op op, const Value& a, const Value& b);
    Value listArithmetic(Op op, const Value& a, const Value& b);
    // The same, making at most `items` elements on the way.
    Value listArithmetic(Op op, const Value& a, const Value& b, uint64_t& items);
    Value unary(const Expr& expression);
    Value index(const Expr& expression);
    Value dotName(const Expr& expression);
    Value chunk(const Expr& expression);
    Value element(const Value& container, const Value& position);
    // Calls what a call site is bound to, with the `count` arguments on the
    // stack from `base`, which it takes off.
    Value call(const Expr& site, size_t base, size_t count);
    // With `echoFrom`, each statement of the handler's body is echoed from
    // that program's text before it runs.
    Value callHandler(const Handler& handler, size_t base, size_t count, const Program* echoFrom = nullptr);
    Value callBuiltin(std::string_view name, const BuiltinRow& row, size_t base, size_t count);
    Value callMethod(const standalone::MethodInfo& method, size_t base, size_t count);
    std::string methodError(const standalone::MethodInfo& method, const ScriptValue* values, size_t given,
                            HostStatus status);
    std::string suggestion(const std::string& name, bool withVariables);

    Value makeText(std::string_view text);
    std::string textOf(const Value& value);
    // A value's text where it lies when it is a text, else made in `scratch`.
    std::string_view viewOf(const Value& value, std::string& scratch) {
        if (value.isText()) return host_.textView(value.host());
        scratch = textOf(value);
        return scratch;
    }
    // How many characters a value's text holds, and the byte where its
    // character `index` (from 0) starts; repeated on one text, each goes on
    // from what the last one found, so a loop over a long text reads it once.
    size_t charactersIn(const Value& value, std::string_view text);
    size_t characterStart(const Value& value, std::string_view text, size_t index);
    double numberOf(const Value& value, bool& isFloat);
    // An integer is true when it is not 0; the other kinds are asked apart.
    bool truth(const Value& value) {
        return value.kind() == Value::Kind::integer ? value.asInteger() != 0 : truthOf(value);
    }
    bool truthOf(const Value& value);
    // `=`; with `exactCase`, texts match only with their case (getPos).
    bool equal(const Value& a, const Value& b, bool exactCase = false);
    // The same, visiting at most `items` elements of lists on the way.
    bool equal(const Value& a, const Value& b, bool exactCase, uint64_t& items);
    // Negative, 0 or positive, or `unordered`; an error for lists.
    int compare(const Value& a, const Value& b);
    static constexpr int unordered = 2;
    std::string shortLiteral(const Value& value);
    int32_t findProperty(ScriptValue propertyList, const Value& name);
    // Gives the first property of that name `value`, or adds the property at
    // the end when the list has none.
    void setProperty(ScriptValue propertyList, const Value& name, const Value& value);

    // The variable a name is bound to (its `b`), in the running frame or the
    // globals.
    Value& variable(uint32_t bound) {
        return (bound & localVariable) ? stack_[frameBase_ + variableSlot(bound)] : globals_[variableSlot(bound)];
    }

    standalone::StandaloneHost& host_;
    ScriptMethods* methods_;
    std::ostream& out_;
    std::ostream& errors_;
    std::string scriptName_;
    bool keepGoing_;
    RunLimits limits_;
    bool echo_ = false;
    Charset charset_ = Charset::utf8;
    uint64_t steps_ = 0;
    int depth_ = 0;
    bool failed_ = false;
    bool lastFailed_ = false;
    int line_ = 0;
    bool stopped_ = false;
    bool quit_ = false;
    std::string itemDelimiter_ = ",";
    int floatPrecision_ = 4;
    uint64_t randomState_ = 0;
    uint64_t timerStart_ = 0;
    ClockReading fixedClock_;
    bool clockFixed_ = false;
    volatile std::sig_atomic_t* interrupt_ = nullptr;
    int64_t startedNanoseconds_ = 0;
    // The globals, by slot, with their names.
    std::vector<Value> globals_;
    std::vector<std::string> globalNames_;
    std::unordered_map<std::string, uint32_t> globalIndex_;
    std::unordered_set<std::string> declaredGlobals_;  // by global lines outside the handlers
    std::set<std::pair<int, std::string>> warned_;
    // Every name a call site may call as a handler, by its lower-case key.
    // The slots never move: call sites keep pointers to them.
    std::deque<HandlerSlot> handlerSlots_;
    NameIndex handlerIndex_;  // each slot's key, to its place in handlerSlots_
    std::vector<Frame> frames_;
    // Where the running handler's variables start on the stack.
    size_t frameBase_ = 0;
    // The tree whose statements run: the program's, or the running handler's.
    const Tree* tree_ = nullptr;
    // The running handlers' variables and arguments, and a call's arguments
    // while they are evaluated.
    std::vector<Value> stack_;
    // A method call's arguments as the host takes them.
    std::vector<ScriptValue> hostArguments_;
    // Where the last chunk looked up by position lies: the text (held, so it
    // cannot change), the kind, the delimiter, the position and its place.
    struct ChunkPlace {
        Value text;
        char kind = 0;
        std::string delimiter;
        int64_t index = 0;
        Span span;
    };
    ChunkPlace chunkPlace_;
    // What the last text measured in characters gave (a UTF-8 text's
    // characters are counted, not its bytes): the text (held, so it cannot
    // change), its count once known, and the byte where one character starts.
    struct CharacterPlace {
        Value text;
        size_t count = SIZE_MAX;
        size_t index = 0;
        size_t byte = 0;
    };
    CharacterPlace characterPlace_;
    CharacterPlace& characterPlaceOf(const Value& text) {
        if (!characterPlace_.text.same(text)) characterPlace_ = CharacterPlace{text};
        return characterPlace_;
    }
    // Texts made once: the script's text literals, by slot, and the
    // constants' texts (EMPTY, RETURN, QUOTE, TAB, SPACE, BACKSPACE, ENTER).
    std::deque<Value> literals_;
    Value constants_[7] = {Value::absent(), Value::absent(), Value::absent(), Value::absent(),
                           Value::absent(), Value::absent(), Value::absent()};
    const Value& madeOnce(Value& slot, std::string_view text) {
        if (slot.isAbsent()) slot = makeText(text);
        return slot;
    }
    const Value& constantText(size_t which, const char* text) { return madeOnce(constants_[which], text); }
    // Lets go of a text the chunk place holds, so that its variable may
    // append to it in place.
    void forgetChunkPlace(const Value& text) {
        if (chunkPlace_.text.same(text)) chunkPlace_ = ChunkPlace{};
        if (characterPlace_.text.same(text)) characterPlace_ = CharacterPlace{};
    }
    Value returned_;
};

}  // namespace tarvex::lingo
