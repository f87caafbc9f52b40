// The script language's syntax: statements, handlers and expressions as a
// tree, and the parser that makes it from a script's text, one statement per
// line. Names are case-insensitive; the tree keeps them in lower case.
//
// No part of the tree grows in depth with the length of a chain: a run of
// operators of one precedence is one node with all its operands, an
// `else if` chain is one statement with all its clauses. Depth comes only
// from nesting (parentheses, lists, blocks inside blocks), which the parser
// bounds, so walking and destroying a tree never exhausts the stack.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charset.h"
#include "loader/method_table.h"

namespace tarvex::lingo {

// The operators, named once when the script is read. The six comparisons
// stay together, from equal to greaterEqual: the interpreter tests the range.
enum class Op : uint8_t {
    none,
    logicalAnd,    // and
    logicalOr,     // or
    concat,        // &
    concatSpace,   // &&
    equal,         // =
    notEqual,      // <>
    less,          // <
    greater,       // >
    lessEqual,     // <=
    greaterEqual,  // >=
    contains,
    starts,
    add,       // +
    subtract,  // -
    multiply,  // *
    divide,    // /
    mod,
    negate,      // unary -
    logicalNot,  // not
};

// The operator a token's text (a word in lower case) names; Op::none when none.
Op operatorNamed(std::string_view text);
// The operator as a script writes it.
const char* operatorText(Op op);

// Where a name leads, filled in once when the interpreter binds the script
// (or, for a name a handler may later take, checked on each use): the
// variable's slot, and for a call, the handler slot, built-in and method of
// that name.
// A text literal's slot names the text made once for it (`literal`).
enum class Scope : uint8_t { unbound, local, global, literal };
struct HandlerSlot;
struct BuiltinRow;
struct Binding {
    Scope scope = Scope::unbound;
    uint32_t slot = 0;
    const HandlerSlot* handler = nullptr;
    const BuiltinRow* builtin = nullptr;
    const standalone::MethodInfo* method = nullptr;
};

enum class ExprKind {
    integer,       // `integer`
    number,        // a float literal, `number`
    text,          // a string literal, `text`
    symbol,        // `text` is the name as written
    constant,      // VOID, EMPTY, RETURN, QUOTE, TAB, SPACE, TRUE, FALSE: `key`, and `integer` its Constant
    name,          // a variable, or a handler or method called without arguments
    list,          // `operands` are the elements
    propertyList,  // `operands` are name, value, name, value...
    unary,         // `op` negate or logicalNot, one operand
    chain,         // operands[0] ops[0] operands[1] ops[1] ... of one precedence
    index,         // operands: container, position
    call,          // `text` is the name, `operands` the arguments
    dotCall,       // operands[0].`text`(operands[1...])
    dotName,       // operands[0].`text`
    chunk,         // `key` char/word/item/line; operands: first, last (or null), source
    chunkCount,    // the number of `key`s in operands[0]
    lastChunk,     // the last `key` of operands[0]
    theProperty,   // the `key` (itemDelimiter)
};

// The named constants, as an expression's `integer`; the three that are no
// text come first.
enum class Constant : int32_t {
    voidValue,
    trueValue,
    falseValue,
    empty,
    returnChar,
    quote,
    tab,
    space,
    backspace,
    enter
};

struct Expr {
    ExprKind kind = ExprKind::constant;
    int32_t integer = 0;
    double number = 0.0;
    std::string text;  // as written
    std::string key;   // a name in lower case, for lookups
    Op op = Op::none;
    std::vector<Op> ops;  // a chain's operators
    std::vector<std::unique_ptr<Expr>> operands;
    mutable Binding bound;  // a name's or a call's
};
using ExprPtr = std::unique_ptr<Expr>;

enum class StmtKind {
    put,          // put `value`
    putInto,      // put `value` into/after/before `target` (`op`)
    deleteChunk,  // delete `target`, a chunk of a variable
    assign,       // `target` = `value`
    call,         // `value` is a call expression; its result is dropped
    ifThen,       // `clauses` in order, the first whose condition holds; then `orElse`
    caseOf,       // case `value` of: `clauses` by their values; `orElse` is otherwise
    repeatWith,   // repeat with `name` = `value` [down] to `limit`
    repeatIn,     // repeat with `name` in `value`
    repeatWhile,  // repeat while `value`
    exitRepeat,
    nextRepeat,
    returnValue,  // return [`value`]
    exitHandler,  // exit
    quit,         // quit: the script (or the session) ends here
    global,       // global `names`
};

struct Stmt;

// One branch of an if (its condition) or of a case (its values).
struct Clause {
    ExprPtr condition;
    std::vector<ExprPtr> values;
    std::vector<Stmt> body;
    int line = 0;
};

struct Stmt {
    StmtKind kind = StmtKind::put;
    int line = 0;
    int lastLine = 0;  // the statement's last line, for a block its end line
    std::string name;
    std::string op;
    std::vector<std::string> names;
    ExprPtr value;
    ExprPtr limit;
    ExprPtr target;
    bool down = false;
    std::vector<Stmt> body;
    std::vector<Clause> clauses;
    std::vector<Stmt> orElse;
    mutable Binding bound;  // the variable of a repeat with
    // An assignment of the form s = s & x (&, && only): it may append in place.
    mutable bool appends = false;
    // Names the workbench refuses, used here: the statement runs only when
    // handlers of the script stand in for all of them.
    std::vector<std::string> standIns;
};

struct Handler {
    std::string name;  // as written
    std::string key;
    std::vector<std::string> parameters;  // in lower case
    // Names a `global` line outside every handler of the script declared:
    // global in each of its handlers.
    std::vector<std::string> scriptGlobals;
    std::vector<Stmt> body;
    int line = 0;
    // Filled in when the interpreter binds the handler: its variables'
    // slots (the parameters first) and their names.
    mutable std::vector<std::string> slotNames;
    mutable const void* boundBy = nullptr;
    // Whether its body names param or paramCount: only then does a call
    // keep the arguments it gave beside the parameters.
    mutable bool readsArguments = false;
};

struct ParseError {
    int line = 0;
    std::string message;
    // A name the workbench refuses: no error when a handler of that name
    // (in lower case) stands in for it.
    std::string standIn;
};

struct Program {
    std::vector<Stmt> statements;
    std::vector<std::shared_ptr<const Handler>> handlers;
    std::vector<ParseError> errors;
    // The text ended inside a block or a handler: more lines may complete it.
    bool incomplete = false;
    // The source as written, and where each of its lines lies in it (from
    // `firstLine`, line ends left out), found when first asked for.
    std::string source;
    mutable std::vector<std::pair<size_t, size_t>> lines;
    int firstLine = 1;
    // The source text of lines `from` to `to`.
    std::string sourceOf(int from, int to) const;
};

// How deeply expressions nest: each pair of parentheses, list, argument list,
// index, prefix operator and chunk source inside another counts one level.
// Deeper nesting is a parse error.
constexpr int maxExpressionDepth = 200;
// How deeply blocks nest inside each other.
constexpr int maxBlockDepth = 100;

// Parses a whole script. Lines count from `firstLine`. A line that does not
// parse is reported in `errors` and left out; parsing goes on at the next line.
// A name the workbench refuses is an error unless a handler of the script
// stands in for it.
// A UTF-8 byte-order mark at the start is skipped. String literals become
// texts of `literals`.
// The program keeps the source: a caller done with its own moves it in.
Program parseScript(std::string source, int firstLine = 1, Charset literals = Charset::utf8);

// Parses a text as one expression; null when it is not exactly one.
ExprPtr parseExpression(std::string_view text);

// The longest leading part of a text that parses as an expression, as
// value() reads it ("3 5" is 3, "[1, 2],4]" is [1, 2]); null when none does.
// Its literals stay as they are.
ExprPtr parseLeadingExpression(std::string_view text);

}  // namespace tarvex::lingo
