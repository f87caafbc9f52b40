// The script language's syntax: statements, handlers and expressions as a
// tree, and the parser that makes it from a script's text, one statement per
// line. Names are case-insensitive; the tree keeps them as written and in
// lower case.
//
// The tree is dense: its statements, expressions and lists of operands are
// small records in arenas (see arena.h), found by index, and a small integer
// literal takes no node at all. A block's statements follow the statement
// that holds them, each statement knowing where the statements inside it
// end, so a block is a range of indexes walked without a list of its own.
//
// No part of the tree grows in depth with the length of a chain: a run of
// operators of one precedence is one node with all its operands, an
// `else if` chain is one statement with all its clauses. Depth comes only
// from nesting (parentheses, lists, blocks inside blocks), which the parser
// bounds, so walking a tree never exhausts the stack.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "arena.h"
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

// An expression: its index among its tree's expressions or, with the top bit
// set, an integer from -2^30 to 2^30 - 1 held in the reference itself.
using ExprRef = uint32_t;
constexpr ExprRef noExpr = 0x7FFFFFFFu;
constexpr bool isInline(ExprRef r) { return (r & 0x80000000u) != 0; }
constexpr int32_t inlineInteger(ExprRef r) { return static_cast<int32_t>(r << 1) >> 1; }
constexpr bool fitsInline(int32_t n) { return n >= -(int32_t{1} << 30) && n < (int32_t{1} << 30); }
constexpr ExprRef inlineRef(int32_t n) { return 0x80000000u | (static_cast<uint32_t>(n) & 0x7FFFFFFFu); }

enum class ExprKind : uint8_t {
    integer,       // a: the number (one that does not fit inline)
    number,        // a float literal; a: its place in `numbers`
    text,          // a string literal; a: its place in `texts`; b: its literal slot, once bound
    symbol,        // a: its name
    constant,      // VOID, EMPTY, RETURN, QUOTE, TAB, SPACE, TRUE, FALSE...; a: the Constant
    name,          // a variable, or a handler or method called without arguments; a: the name,
                   // b: the variable, c: the callee, once bound
    list,          // b: the elements' list
    propertyList,  // b: the list of name, value, name, value...
    unary,         // op: negate or logicalNot; a: the operand
    chain,         // b: the list of operands and operators of one precedence
    index,         // a: the container; b: the position
    call,          // a: the name; b: the arguments' list; c: the callee, once bound
    dotCall,       // target.name(arguments): a: the name; b: the list of the target and
                   // the arguments; c: the callee
    dotName,       // target.name: a: the name; b: the target; with countLike, c: the callee
    chunk,         // chunk: the kind; a: first; b: last or noExpr; c: the source
    chunkCount,    // the number of chunks (chunk: the kind) in a: the source
    lastChunk,     // the last chunk (chunk: the kind) of a: the source
    theProperty,   // the NAME: a: the name (two words for `the long date`)
};

// The named constants, as a constant's `a`; the three that are no text come
// first.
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

// A dotName of count, length or ilk, which a built-in answers.
constexpr uint8_t countLike = 1;

struct Expr {
    ExprKind kind;
    Op op;
    char chunk;     // 'c', 'w', 'i' or 'l': char, word, item, line
    uint8_t flags;  // countLike
    uint32_t a;
    // Written when the interpreter binds the tree: a name's variable, a
    // text's literal slot, a call's callee (see ExprKind).
    mutable uint32_t b;
    mutable uint32_t c;
};
static_assert(sizeof(Expr) == 16);

// A bound variable, as a name's `b`: its scope in the top bits, its slot
// below; 0 while unbound.
constexpr uint32_t localVariable = uint32_t{1} << 30;
constexpr uint32_t globalVariable = uint32_t{1} << 31;
constexpr uint32_t variableSlot(uint32_t bound) { return bound & (localVariable - 1); }

// A list of operands (in `lists`, from the index an expression holds): its
// count, then each operand; a chain's has the first operand, then each
// operator (an Op) and the operand after it.

// A name: as written (for messages) and in lower case (for lookups).
struct Name {
    std::string_view text;
    std::string_view key;
};

enum class StmtKind : uint8_t {
    put,          // put `value`
    putInto,      // put `value` into/after/before `target` (flags: putAfter, putBefore)
    deleteChunk,  // delete `target`, a chunk of a variable
    assign,       // `target` = `value`
    call,         // `value` is a call expression; its result is dropped
    ifThen,       // `target`: its Block; the first clause whose condition holds, then else
    caseOf,       // case `value` of; `target`: its Block, the clauses by their values, else is otherwise
    repeatWith,   // repeat with the Block's variable = `value` [down] to the Block's limit
    repeatIn,     // repeat with the Block's variable in `value`
    repeatWhile,  // repeat while `value`
    exitRepeat,
    nextRepeat,
    returnValue,  // return [`value`]
    exitHandler,  // exit
    quit,         // quit: the script (or the session) ends here
    global,       // global NAME...: `target`, the list of names
    handler,      // where a handler stands among the statements: its body follows; `value`, its place
                  // among the program's handlers
};

constexpr uint8_t putAfter = 1;
constexpr uint8_t putBefore = 2;
constexpr uint8_t repeatDown = 4;
// An assignment of the form s = s & x (&, && only): it may append in place.
constexpr uint8_t appends = 8;
// The statement has notes: the line it ends on, or names that handlers must
// stand in for.
constexpr uint8_t hasNotes = 16;

struct Stmt {
    StmtKind kind;
    uint8_t flags;
    uint16_t spare;
    int32_t line;
    uint32_t end;  // the index after this statement and every statement inside it
    ExprRef value;
    ExprRef target;
};
static_assert(sizeof(Stmt) == 20);

// What if, case and repeat statements hold beyond a statement's fields; a
// repeat's body is the statements inside it, the others' are their clauses'
// and else's.
struct Block {
    int32_t lastLine;  // the block's end line
    uint32_t clauses;  // the first of its clauses
    uint32_t clauseCount;
    uint32_t elseBegin;  // else / otherwise: its statements
    uint32_t elseEnd;
    ExprRef limit;     // repeat with: the end
    ExprRef variable;  // repeat with: a name expression for the variable
};

// One branch of an if (its condition) or of a case (its values).
struct Clause {
    ExprRef condition;  // noExpr in a case
    uint32_t values;    // a case's list of values
    uint32_t begin;     // its statements
    uint32_t end;
    int32_t line;
};

// What few statements need: the last line of one continued over lines, and
// the refused names a statement uses, which it runs only when handlers of the
// script stand in for all of them (in lower case).
struct Notes {
    uint32_t statement;
    int32_t lastLine;
    std::vector<std::string> standIns;
};

struct HandlerSlot;
struct BuiltinRow;

// One script's tree: every statement of its top level and of its handlers,
// and every expression in them.
struct Tree {
    Arena<Stmt> statements;
    Arena<Expr> expressions;
    Arena<uint32_t> lists;
    std::vector<double> numbers;
    std::vector<std::string_view> texts;
    std::vector<Name> names;
    std::vector<Block> blocks;
    std::vector<Clause> clauses;
    std::vector<Notes> notes;  // by statement, in order
    CharArena bytes;           // the names' and texts' bytes
    // Names a `global` line outside every handler of the script declared:
    // global in each of its handlers.
    std::vector<std::string> scriptGlobals;
    // Where the calls lead, as a name's or a call's `c` (from 1) says: the
    // handler slot, built-in and method of that name. Filled in when the
    // interpreter binds the tree.
    struct Callee {
        const HandlerSlot* handler;
        const BuiltinRow* builtin;
        const standalone::MethodInfo* method;
    };
    mutable std::vector<Callee> callees;

    const Expr& expr(ExprRef r) const { return expressions[r]; }
    const Name& nameOf(const Expr& e) const { return names[e.a]; }
    // The count of a list, and its item `i`.
    uint32_t countOf(uint32_t list) const { return lists[list]; }
    uint32_t item(uint32_t list, uint32_t i) const { return lists[list + 1 + i]; }
    // A statement's last line, and its notes (null without).
    int32_t lastLine(uint32_t statement) const;
    const Notes* notesOf(uint32_t statement) const;
    // Calls `visit(ExprRef)` for each operand of an expression.
    template <typename Visit>
    void forEachOperand(const Expr& e, Visit visit) const;
};

struct Handler {
    std::shared_ptr<const Tree> tree;
    std::string name;  // as written
    std::string key;
    std::vector<std::string> parameters;  // in lower case
    uint32_t begin = 0;                   // its statements
    uint32_t end = 0;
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
    // Its statements at the top level are the tree's from 0 to its last.
    std::shared_ptr<Tree> tree;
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

// An expression read alone, with the tree it lies in.
struct ParsedExpression {
    std::shared_ptr<Tree> tree;
    ExprRef root = noExpr;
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
// texts of `literals`. The program keeps the source: a caller done with its
// own moves it in.
Program parseScript(std::string source, int firstLine = 1, Charset literals = Charset::utf8);

// The longest leading part of a text that parses as an expression, as
// value() reads it ("3 5" is 3, "[1, 2],4]" is [1, 2]); a null tree when none
// does. Its literals stay as they are.
ParsedExpression parseLeadingExpression(std::string_view text);

template <typename Visit>
void Tree::forEachOperand(const Expr& e, Visit visit) const {
    auto all = [&](uint32_t list, uint32_t step) {
        const uint32_t count = countOf(list);
        for (uint32_t i = 0; i < count; ++i) visit(lists[list + 1 + i * step]);
    };
    switch (e.kind) {
        case ExprKind::list:
        case ExprKind::propertyList:
        case ExprKind::call:
        case ExprKind::dotCall:
            all(e.b, 1);
            break;
        case ExprKind::chain:
            all(e.b, 2);
            break;
        case ExprKind::unary:
        case ExprKind::chunkCount:
        case ExprKind::lastChunk:
            visit(e.a);
            break;
        case ExprKind::index:
            visit(e.a);
            visit(e.b);
            break;
        case ExprKind::dotName:
            visit(e.b);
            break;
        case ExprKind::chunk:
            visit(e.a);
            if (e.b != noExpr) visit(e.b);
            visit(e.c);
            break;
        default:
            break;
    }
}

}  // namespace tarvex::lingo
