// What the statement parser and the expression parser share: a line's
// tokens, a cursor over them, what adds to the tree they build, and the
// expression parser that reads from a cursor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lexer.h"
#include "syntax.h"

namespace tarvex::lingo::parsing {

// Words that are never variable names.
bool isKeyword(std::string_view word);

struct Line {
    int number = 0;
    std::vector<Token> tokens;
    int lastNumber = 0;  // the last line a continued line took in
};

// A position in one line's tokens.
class Cursor {
public:
    explicit Cursor(const Line& line, size_t start = 0) : tokens_(line.tokens), at_(start) {}

    const Token& peek(size_t ahead = 0) const {
        static const Token end;
        return at_ + ahead < tokens_.size() ? tokens_[at_ + ahead] : end;
    }
    bool atEnd() const { return at_ >= tokens_.size(); }
    size_t position() const { return at_; }
    const Token& take() {
        const Token& t = peek();
        if (!atEnd()) ++at_;
        return t;
    }
    bool isWord(std::string_view word, size_t ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == TokenKind::word && t.key == word;
    }
    bool isOp(std::string_view op, size_t ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == TokenKind::op && t.text == op;
    }
    bool takeWord(std::string_view word) {
        if (!isWord(word)) return false;
        ++at_;
        return true;
    }
    bool takeOp(std::string_view op) {
        if (!isOp(op)) return false;
        ++at_;
        return true;
    }
    void expectWord(std::string_view word) {
        if (!takeWord(word)) throw SyntaxError{"expected '" + std::string(word) + "', found " + describe(peek())};
    }
    void expectOp(std::string_view op) {
        if (!takeOp(op)) throw SyntaxError{"expected '" + std::string(op) + "', found " + describe(peek())};
    }
    void expectEnd() const {
        if (!atEnd()) throw SyntaxError{"unexpected " + describe(peek()) + " after the statement"};
    }

private:
    const std::vector<Token>& tokens_;
    size_t at_;
};

// Adds nodes to a tree as they are read. Whatever a statement added is taken
// back, to a mark made before it, when the statement turns out not to parse.
class TreeBuilder {
public:
    explicit TreeBuilder(Tree& tree) : tree_(tree) {}
    Tree& tree() { return tree_; }

    ExprRef node(ExprKind kind, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0) {
        return tree_.expressions.push(Expr{kind, Op::none, 0, 0, a, b, c});
    }
    Expr& at(ExprRef r) { return tree_.expressions[r]; }
    // An integer literal, inline when it fits.
    ExprRef integer(int32_t n) {
        return fitsInline(n) ? inlineRef(n) : node(ExprKind::integer, static_cast<uint32_t>(n));
    }
    // A name's place among the tree's names, the same for the same spelling;
    // its key is the spelling in lower case, or `key`.
    uint32_t name(std::string_view text);
    uint32_t name(std::string_view key, std::string_view text);
    uint32_t text(std::string_view bytes);
    uint32_t number(double n);
    // A list of operands from `items`, which the caller gathered while the
    // operands themselves were read.
    uint32_t list(const std::vector<uint32_t>& items);

    struct Mark {
        uint32_t statements, expressions, lists;
        size_t numbers, texts, blocks, clauses, notes;
    };
    Mark mark() const;
    void rollBack(const Mark& mark);

private:
    Tree& tree_;
    std::unordered_map<std::string_view, uint32_t> names_;  // by spelling
};

// An expression from the cursor on; throws SyntaxError.
ExprRef readExpression(Cursor& in, TreeBuilder& tree);
// An expression without the looser operators (a chunk's source); throws SyntaxError.
ExprRef readOperand(Cursor& in, TreeBuilder& tree);

}  // namespace tarvex::lingo::parsing
