// What the statement parser and the expression parser share: a line's
// tokens, a cursor over them, and the expression parser that reads from it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "lexer.h"
#include "syntax.h"

namespace tarvex::lingo::parsing {

// Words that are never variable names.
bool isKeyword(const std::string& word);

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
    bool isWord(const char* word, size_t ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == TokenKind::word && t.key == word;
    }
    bool isOp(const char* op, size_t ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == TokenKind::op && t.text == op;
    }
    bool takeWord(const char* word) {
        if (!isWord(word)) return false;
        ++at_;
        return true;
    }
    bool takeOp(const char* op) {
        if (!isOp(op)) return false;
        ++at_;
        return true;
    }
    void expectWord(const char* word) {
        if (!takeWord(word)) throw SyntaxError{std::string("expected '") + word + "', found " + describe(peek())};
    }
    void expectOp(const char* op) {
        if (!takeOp(op)) throw SyntaxError{std::string("expected '") + op + "', found " + describe(peek())};
    }
    void expectEnd() const {
        if (!atEnd()) throw SyntaxError{"unexpected " + describe(peek()) + " after the statement"};
    }

private:
    const std::vector<Token>& tokens_;
    size_t at_;
};

inline ExprPtr makeExpr(ExprKind kind) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    return e;
}

// An expression from the cursor on; throws SyntaxError.
ExprPtr readExpression(Cursor& in);
// An expression without the looser operators (a chunk's source); throws SyntaxError.
ExprPtr readOperand(Cursor& in);

}  // namespace tarvex::lingo::parsing
