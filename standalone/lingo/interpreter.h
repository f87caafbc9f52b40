// The script language's interpreter: runs parsed statements and handlers on
// the stand-alone host's values, prints with `put` as the host's message
// window does, and calls the library's methods through a small interface that
// the program binds to the loaded library and tests bind to whatever they need.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "loader/method_table.h"
#include "services/host_services.h"
#include "syntax.h"

namespace tarvex::lingo {

struct Span;

// The methods a script can call by name.
class ScriptMethods {
public:
    virtual ~ScriptMethods() = default;
    // The method of that name, ignoring letter case; null when there is none.
    virtual const standalone::MethodInfo* find(const std::string& name) const = 0;
    // Calls a method; `result` starts void and belongs to the caller afterwards.
    virtual HostStatus call(int32_t methodNumber, std::vector<ScriptValue>& arguments, ScriptValue& result) = 0;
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
};

// A text as a terminal may show it: no byte in it moves the cursor or
// changes the terminal's state. Control bytes, DEL and C1 controls appear as
// \xHH; with `lineBreaks` a CR, LF or CR LF becomes a line break (LF) and a
// TAB stays as it is.
std::string visibleText(const std::string& text, bool lineBreaks);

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

    // Reports the program's parse errors, defines its handlers, then runs its
    // statements: all of them when there were no errors or `keepGoing` is
    // set. With `asMovie`, a script of handlers only runs its startMovie and
    // then its stopMovie. Variables and handlers carry over to the next run.
    // Returns false when any error was reported; a stopped run (an error
    // without `keepGoing`) runs nothing more.
    bool run(const Program& program, bool asMovie = false);
    bool stopped() const { return stopped_; }
    // Whether a quit statement ran.
    bool quitRequested() const { return quit_; }
    // Whether the last statement that ran failed.
    bool lastFailed() const { return lastFailed_; }

    // The host's literal form of a value: 5, 2.5000, "text", #name, <Void>,
    // [1, "a"], [#a: 1], [:]. A list that contains itself prints as [...]
    // where it recurs.
    std::string literal(ScriptValue value);

    class Value;
    struct Stop {};

private:
    struct Builtins;
    struct Frame;
    enum class Flow { normal, exitLoop, nextTurn, returned };
    // One level of nesting while it lasts; past the limit, an error.
    struct Deeper {
        explicit Deeper(Interpreter& in);
        ~Deeper() { --depth; }
        Deeper(const Deeper&) = delete;
        Deeper& operator=(const Deeper&) = delete;
        int& depth;
    };

    void define(const Program& program);
    void echo(const Program& program, const Stmt& statement);
    Flow execute(const Stmt& statement);
    Flow executeBlock(const std::vector<Stmt>& statements);
    Flow executeControl(const Stmt& statement);
    void assign(const Expr& target, Value value);
    void putInto(const Stmt& statement);
    void deleteChunk(const Stmt& statement);
    bool locateChunk(const Expr& target, std::string& text, Span& span, bool create, const Expr*& root);
    void step();
    void report(int line, const std::string& message);

    Value evaluate(const Expr& expression);
    Value chain(const Expr& expression);
    Value apply(const std::string& op, ScriptValue a, ScriptValue b);
    Value unary(const Expr& expression);
    Value index(const Expr& expression);
    Value dotName(const Expr& expression);
    Value chunk(const Expr& expression);
    Value element(ScriptValue container, ScriptValue position);
    Value callByName(const std::string& name, const std::string& key, std::vector<Value>& arguments);
    // With `echoFrom`, each statement of the handler's body is echoed from
    // that program's text before it runs.
    Value callHandler(const Handler& handler, std::vector<Value>& arguments, const Program* echoFrom = nullptr);
    Value callBuiltin(const std::string& name, const std::string& key, std::vector<Value>& arguments, bool& found);
    bool builtinTakesNothing(const std::string& key) const;
    Value callMethod(const standalone::MethodInfo& method, const std::vector<Value>& arguments);
    std::string methodError(const standalone::MethodInfo& method, const std::vector<ScriptValue>& values, size_t given,
                            HostStatus status);
    std::string suggestion(const std::string& name, bool withVariables);

    Value makeText(std::string text);
    std::string textOf(ScriptValue value);
    double numberOf(ScriptValue value, bool& isFloat);
    bool truth(ScriptValue value);
    bool equal(ScriptValue a, ScriptValue b);
    bool equalWithin(ScriptValue a, ScriptValue b, int depth, uint64_t& budget);
    int compare(ScriptValue a, ScriptValue b);
    void appendLiteral(ScriptValue value, std::string& out, std::vector<ScriptValue>& open);
    std::string shortLiteral(ScriptValue value);
    int32_t findProperty(ScriptValue propertyList, ScriptValue name);
    // Gives the first property of that name `value`, or adds the property at
    // the end when the list has none.
    void setProperty(ScriptValue propertyList, ScriptValue name, ScriptValue value);

    ScriptValue* variable(const std::string& key);
    void setVariable(const std::string& key, ScriptValue value);

    standalone::StandaloneHost& host_;
    ScriptMethods* methods_;
    std::ostream& out_;
    std::ostream& errors_;
    std::string scriptName_;
    bool keepGoing_;
    RunLimits limits_;
    bool echo_ = false;
    uint64_t steps_ = 0;
    int depth_ = 0;
    bool failed_ = false;
    bool lastFailed_ = false;
    bool stopped_ = false;
    bool quit_ = false;
    std::string itemDelimiter_ = ",";
    std::map<std::string, ScriptValue> globals_;
    std::map<std::string, std::shared_ptr<const Handler>> handlers_;
    std::vector<std::unique_ptr<Frame>> frames_;
    ScriptValue returned_{};
};

// A handler's variables: its parameters and locals, and the names it
// declared global.
struct Interpreter::Frame {
    const Handler* handler = nullptr;
    std::map<std::string, ScriptValue> locals;
    std::vector<std::string> globals;
    std::vector<ScriptValue> arguments;  // as the call gave them, for param(n)
};

// A host value the interpreter owns: released when it goes.
class Interpreter::Value {
public:
    Value() = default;
    Value(standalone::StandaloneHost& host, ScriptValue value) : host_(&host), value_(value) {}
    ~Value() { reset(); }
    Value(Value&& other) noexcept : host_(other.host_), value_(other.release()) {}
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            reset();
            host_ = other.host_;
            value_ = other.release();
        }
        return *this;
    }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    ScriptValue get() const { return value_; }
    // Hands the value over; this one becomes void.
    ScriptValue release() {
        const ScriptValue v = value_;
        value_ = ScriptValue{};
        return v;
    }

private:
    void reset() {
        if (host_) host_->release(value_);
        value_ = ScriptValue{};
    }
    standalone::StandaloneHost* host_ = nullptr;
    ScriptValue value_{};
};

}  // namespace tarvex::lingo
