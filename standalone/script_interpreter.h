// The script language's interpreter: runs parsed statements on the stand-alone
// host's values, prints with `put` as the host's message window does, and
// calls the library's methods through a small interface that the program
// binds to the loaded library and tests bind to whatever they need.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "host_services.h"
#include "loader.h"
#include "script_syntax.h"

namespace tarvex::script {

// The methods a script can call by name.
class ScriptMethods {
public:
    virtual ~ScriptMethods() = default;
    // The method of that name, ignoring letter case; null when there is none.
    virtual const standalone::MethodInfo* find(const std::string& name) const = 0;
    // Calls a method; `result` starts void and belongs to the caller afterwards.
    virtual HostStatus call(int32_t methodNumber, std::vector<ScriptValue>& arguments, ScriptValue& result) = 0;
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
    // The most elements one comparison may visit: shared sublists can make a
    // small value expensive to compare.
    uint64_t maxCompareItems = uint64_t{1} << 24;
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

    // Reports the program's parse errors, then runs its statements: all of
    // them when there were no errors or `keepGoing` is set. Variables carry
    // over to the next run. Returns false when any error was reported; a
    // stopped run (an error without `keepGoing`) runs nothing more.
    bool run(const Program& program);
    bool stopped() const { return stopped_; }

    // The host's literal form of a value: 5, 2.5000, "text", #name, <Void>,
    // [1, "a"], [#a: 1], [:]. A list that contains itself prints as [...]
    // where it recurs.
    std::string literal(ScriptValue value);

    class Value;
    struct Stop {};

private:
    enum class Flow { normal, exitLoop, nextTurn };

    Flow execute(const Stmt& statement);
    Flow executeBlock(const std::vector<Stmt>& statements);
    Flow executeControl(const Stmt& statement);
    void step();
    void report(int line, const std::string& message);

    Value evaluate(const Expr& expression);
    Value binary(const Expr& expression);
    Value unary(const Expr& expression);
    Value index(const Expr& expression);
    Value element(ScriptValue container, ScriptValue position);
    Value callByName(const Expr& expression, const std::string& key, std::vector<Value>& arguments);
    Value builtin(const std::string& key, const std::string& name, std::vector<Value>& arguments, bool& found);
    Value callMethod(const standalone::MethodInfo& method, const std::vector<Value>& arguments);

    Value makeText(std::string text);
    std::string textOf(ScriptValue value);
    double numberOf(ScriptValue value, bool& isFloat);
    bool truth(ScriptValue value);
    bool equal(ScriptValue a, ScriptValue b);
    bool equalWithin(ScriptValue a, ScriptValue b, int depth, uint64_t& budget);
    int compare(ScriptValue a, ScriptValue b);
    void appendLiteral(ScriptValue value, std::string& out, std::vector<ScriptValue>& open);
    void setVariable(const std::string& key, ScriptValue value);

    standalone::StandaloneHost& host_;
    ScriptMethods* methods_;
    std::ostream& out_;
    std::ostream& errors_;
    std::string scriptName_;
    bool keepGoing_;
    RunLimits limits_;
    uint64_t steps_ = 0;
    bool failed_ = false;
    bool stopped_ = false;
    std::map<std::string, ScriptValue> variables_;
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

}  // namespace tarvex::script
