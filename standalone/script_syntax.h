// The script language's syntax: statements and expressions as a tree, and the
// parser that makes it from a script's text, one statement per line. Names are
// case-insensitive; the tree keeps them in lower case.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex::script {

enum class ExprKind {
    integer,       // `integer`
    number,        // a float literal, `number`
    text,          // a string literal, `text`
    symbol,        // `text` is the name as written
    constant,      // VOID, EMPTY, RETURN, QUOTE, TAB, SPACE, TRUE, FALSE: `text`
    name,          // a variable, or a method called without arguments
    list,          // `operands` are the elements
    propertyList,  // `operands` are name, value, name, value...
    unary,         // `op` "-" or "not", one operand
    binary,        // `op`, two operands
    index,         // operands: container, position
    call,          // `text` is the name, `operands` the arguments
};

struct Expr {
    ExprKind kind = ExprKind::constant;
    int32_t integer = 0;
    double number = 0.0;
    std::string text;  // as written
    std::string key;   // a name in lower case, for lookups
    std::string op;
    std::vector<std::unique_ptr<Expr>> operands;
};
using ExprPtr = std::unique_ptr<Expr>;

enum class StmtKind {
    put,          // put `value`
    assign,       // `name` = `value`
    call,         // `value` is a call expression; its result is dropped
    ifThen,       // if `value` then `body` else `orElse`
    repeatWith,   // repeat with `name` = `value` [down] to `limit`
    repeatWhile,  // repeat while `value`
    exitRepeat,
    nextRepeat,
};

struct Stmt {
    StmtKind kind = StmtKind::put;
    int line = 0;
    std::string name;
    ExprPtr value;
    ExprPtr limit;
    bool down = false;
    std::vector<Stmt> body;
    std::vector<Stmt> orElse;
};

struct ParseError {
    int line = 0;
    std::string message;
};

struct Program {
    std::vector<Stmt> statements;
    std::vector<ParseError> errors;
    // The text ended inside an if or repeat block: more lines may complete it.
    bool incomplete = false;
};

// Parses a whole script. Lines count from `firstLine`. A line that does not
// parse is reported in `errors` and left out; parsing goes on at the next line.
// Nesting of expressions and blocks is bounded, so hostile text cannot exhaust
// the stack.
Program parseScript(std::string_view source, int firstLine = 1);

}  // namespace tarvex::script
