// The parser: each line is cut into tokens, then statements are read line by
// line and expressions by precedence. A syntax error drops its line (or the
// whole block a bad header opens) and parsing goes on.
#include "script_syntax.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>

#include "host/ascii_case.h"

namespace tarvex::script {

namespace {

// Each parenthesis level costs three steps, because logical, unary and primary each hold a guard.
// 65 pairs around a number reach 3 * 66 = 198 and pass; 66 pairs would need 201 and are refused.
constexpr int maxExpressionDepth = 200;
// The depth starts at 0 for top-level lines and grows by one inside each block, so 100 blocks can
// sit inside one another and the header of the 101st is rejected.
constexpr int maxBlockDepth = 100;

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

// The cast matters: std::isalpha has undefined behaviour for a negative char, which a byte above
// 127 is where char is signed.
bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Words that are never variable names.
bool isKeyword(const std::string& word) {
    // The list is in lower case and compared exactly, so callers must pass a token's key, not its
    // text. The constants of isConstant are repeated here so that they cannot be assigned to.
    static const char* const keywords[] = {
        "put", "set", "to",  "if",  "then", "else",  "end",    "repeat", "with", "while", "exit", "next", "down",
        "and", "or",  "not", "mod", "void", "empty", "return", "quote",  "tab",  "space", "true", "false"};
    return std::any_of(std::begin(keywords), std::end(keywords), [&](const char* k) { return word == k; });
}

// This is a subset of the keywords. word() has to ask this question before isKeyword, or TRUE and
// the rest would be refused as values.
bool isConstant(const std::string& word) {
    static const char* const constants[] = {"void", "empty", "return", "quote", "tab", "space", "true", "false"};
    return std::any_of(std::begin(constants), std::end(constants), [&](const char* k) { return word == k; });
}

enum class TokenKind { word, integer, number, text, symbol, op, end };

struct Token {
    // The default kind is relied on: Cursor::peek hands out a default-made Token to stand for the
    // end of the line.
    TokenKind kind = TokenKind::end;
    std::string text;  // as written; for a word also see `key`
    std::string key;   // a word in lower case
    int32_t integer = 0;
    double number = 0.0;
};

// Thrown by the tokenizer and the parsing methods, and caught by Parser for a line or header. It
// carries no line number; the catcher knows the line and adds it.
struct SyntaxError {
    std::string message;
};

// Puts back the quotes or the '#' that the tokenizer stripped, so a message shows the token as the
// script's writer typed it.
std::string describe(const Token& token) {
    switch (token.kind) {
        case TokenKind::end:
            return "the end of the line";
        case TokenKind::text:
            return "\"" + token.text + "\"";
        case TokenKind::symbol:
            return "#" + token.text;
        default:
            return "'" + token.text + "'";
    }
}

// Cuts one line into tokens; a comment ends it.
std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> tokens;
    size_t i = 0;
    // Each pass either moves i forward by at least one character or throws, which is what ends the
    // loop.
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        // This test comes before the operators, so "a--b" is just a, and a double negation needs a
        // space: "- -b". Dashes inside a string are not seen here, because the quote branch steps
        // over the whole string.
        if (c == '-' && i + 1 < line.size() && line[i + 1] == '-') break;
        Token token;
        if (isNameStart(c)) {
            size_t j = i;
            while (j < line.size() && isNameChar(line[j])) ++j;
            token.kind = TokenKind::word;
            token.text = std::string(line.substr(i, j - i));
            token.key = lowered(token.text);
            i = j;
        } else if (isDigit(c) || (c == '.' && i + 1 < line.size() && isDigit(line[i + 1]))) {
            // For ".5" this first run of digits is empty and j stays on the point; the fraction
            // test below then picks up the rest.
            size_t j = i;
            while (j < line.size() && isDigit(line[j])) ++j;
            bool fraction = false;
            // The point is taken only when a digit follows. In "1." the number ends at 1, and the
            // point left over is reported as an unexpected character.
            if (j + 1 < line.size() && line[j] == '.' && isDigit(line[j + 1])) {
                fraction = true;
                ++j;
                while (j < line.size() && isDigit(line[j])) ++j;
            }
            // Without this check "12ab" would split into 12 and ab. The message quotes up to the
            // first offending character, here '12a'.
            if (j < line.size() && isNameChar(line[j]))
                throw SyntaxError{"bad number '" + std::string(line.substr(i, j - i + 1)) + "'"};
            token.text = std::string(line.substr(i, j - i));
            int64_t whole = 0;
            const auto parsed = std::from_chars(token.text.data(), token.text.data() + token.text.size(), whole);
            // The fraction flag is needed because the integer read stops at the point without an
            // error: "1.5" gives whole = 1. Digits that overflow even 64 bits set parsed.ec and
            // fall through to the float branch.
            if (!fraction && parsed.ec == std::errc{} && whole <= std::numeric_limits<int32_t>::max()) {
                token.kind = TokenKind::integer;
                token.integer = static_cast<int32_t>(whole);
            } else {
                // A fraction, or an integer too large for 32 bits, is a float.
                token.kind = TokenKind::number;
                const auto read =
                    std::from_chars(token.text.data(), token.text.data() + token.text.size(), token.number);
                // Out of range with a non-zero whole part is beyond the largest
                // float; a fraction too small for a float stays 0.
                const bool whole = token.text.find_first_not_of("0.") < token.text.find('.');
                if (read.ec == std::errc::result_out_of_range && whole) throw SyntaxError{"the number is too large"};
            }
            i = j;
        } else if (c == '"') {
            // There are no escapes: the next quote ends the string. "a""b" is therefore two text
            // tokens, and "" is an empty one.
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) throw SyntaxError{"the string has no closing quote"};
            token.kind = TokenKind::text;
            token.text = std::string(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == '#') {
            size_t j = i + 1;
            if (j >= line.size() || !isNameStart(line[j])) throw SyntaxError{"'#' must be followed by a name"};
            while (j < line.size() && isNameChar(line[j])) ++j;
            token.kind = TokenKind::symbol;
            token.text = std::string(line.substr(i + 1, j - i - 1));
            i = j;
        } else {
            // Two-character operators are tried first, or "<=" would be cut into "<" and "=". At
            // the last character substr gives one character, which matches none of them.
            static const char* const twoCharacter[] = {"&&", "<>", "<=", ">="};
            token.kind = TokenKind::op;
            for (const char* op : twoCharacter)
                if (line.substr(i, 2) == op) token.text = op;
            if (token.text.empty()) {
                if (std::string_view("()[],:&+-*/=<>").find(c) == std::string_view::npos) {
                    // Unprintable bytes are reported by value, so the message itself stays
                    // readable: a byte 7 gives "unexpected byte 7".
                    const unsigned byte = static_cast<unsigned char>(c);
                    if (byte >= 32 && byte < 127) throw SyntaxError{std::string("unexpected character '") + c + "'"};
                    throw SyntaxError{"unexpected byte " + std::to_string(byte)};
                }
                token.text = std::string(1, c);
            }
            i += token.text.size();
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// One non-blank source line. Parser stores no Line without tokens, which is why later code may
// call tokens.back() without a check.
struct Line {
    int number = 0;
    std::vector<Token> tokens;
};

// A position in one line's tokens.
class Cursor {
public:
    // Keeps a reference to the line's tokens, not a copy, so the Line must outlive the cursor and
    // its token vector must not change meanwhile.
    explicit Cursor(const Line& line, size_t start = 0) : tokens_(line.tokens), at_(start) {}

    const Token& peek(size_t ahead = 0) const {
        // Looking past the last token gives this shared end token, so callers can look ahead
        // without checking the length. Its kind matches no word or operator test.
        static const Token end;
        return at_ + ahead < tokens_.size() ? tokens_[at_ + ahead] : end;
    }
    bool atEnd() const { return at_ >= tokens_.size(); }
    const Token& take() {
        // The reference is taken before the step and stays valid after it, since it points into
        // the line or at the shared end token. At the end the position does not move, so repeated
        // calls keep returning the end token.
        const Token& t = peek();
        if (!atEnd()) ++at_;
        return t;
    }
    bool isWord(const char* word, size_t ahead = 0) const {
        const Token& t = peek(ahead);
        // Comparing the key makes words case-insensitive, so `word` must be given in lower case. A
        // quoted "if" has kind text and does not match.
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

ExprPtr makeExpr(ExprKind kind) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    return e;
}

// Expressions, from the loosest operators to the tightest:
//   and or  <  & && = <> < > <= >=  <  + -  <  * / mod  <  unary - not  <  x[i]
class ExpressionParser {
public:
    // The depth count lives in this object, so one object must serve a whole expression; nested
    // parts call expression() on it again rather than making a new parser.
    explicit ExpressionParser(Cursor& cursor) : in_(cursor) {}

    ExprPtr expression() { return logical(); }

private:
    // Counts the levels open at this moment and gives each back on return or on an exception. When
    // the constructor itself throws, its destructor does not run and the count stays one too high;
    // that has no effect, as the exception leaves expression(in), which owns the parser object.
    struct Deeper {
        explicit Deeper(int& depth) : depth_(depth) {
            if (++depth_ > maxExpressionDepth) throw SyntaxError{"the expression is nested too deeply"};
        }
        ~Deeper() { --depth_; }
        int& depth_;
    };

    static ExprPtr binary(std::string op, ExprPtr left, ExprPtr right) {
        auto e = makeExpr(ExprKind::binary);
        e->op = std::move(op);
        e->operands.push_back(std::move(left));
        e->operands.push_back(std::move(right));
        return e;
    }

    ExprPtr logical() {
        Deeper guard(depth_);
        ExprPtr left = comparison();
        // "and" and "or" share one level and group from the left: "a or b and c" is (a or b) and
        // c. The operator is stored from the key, so AND becomes "and" in the tree.
        while (in_.isWord("and") || in_.isWord("or")) {
            std::string op = in_.take().key;
            left = binary(std::move(op), std::move(left), comparison());
        }
        return left;
    }
    ExprPtr comparison() {
        ExprPtr left = additive();
        static const char* const ops[] = {"&", "&&", "=", "<>", "<", ">", "<=", ">="};
        for (;;) {
            const char* found = nullptr;
            // Each candidate is compared with the whole token, so "<" does not match "<=" and the
            // order of the list does not matter.
            for (const char* op : ops)
                if (in_.isOp(op)) found = op;
            if (!found) return left;
            in_.take();
            // Joining and comparing have the same rank and group from the left: "a = b & c"
            // becomes (a = b) & c, and "1 < x < 3" becomes (1 < x) < 3.
            left = binary(found, std::move(left), additive());
        }
    }
    ExprPtr additive() {
        ExprPtr left = multiplicative();
        while (in_.isOp("+") || in_.isOp("-")) {
            std::string op = in_.take().text;
            // The right side is one multiplicative term, which makes the chain group from the
            // left: "10 - 4 - 3" is (10 - 4) - 3, not 10 - (4 - 3).
            left = binary(std::move(op), std::move(left), multiplicative());
        }
        return left;
    }
    ExprPtr multiplicative() {
        ExprPtr left = unary();
        while (in_.isOp("*") || in_.isOp("/") || in_.isWord("mod")) {
            const Token& t = in_.take();
            // mod is a word, so its lower-case key is used; the symbols have an empty key and use
            // their text.
            std::string op = t.kind == TokenKind::word ? t.key : t.text;
            left = binary(std::move(op), std::move(left), unary());
        }
        return left;
    }
    ExprPtr unary() {
        // This method calls itself for each prefix, so "not not not x" goes deeper without passing
        // through logical(); it needs its own guard.
        Deeper guard(depth_);
        if (in_.isOp("-")) {
            in_.take();
            // The one integer whose digits do not fit alone: -2147483648.
            const Token& t = in_.peek();
            // The tokenizer has already turned 2147483648 into a float, as it exceeds 2147483647,
            // so the text is compared instead. In "5 - 2147483648" the minus is consumed by
            // additive() and the number stays a float.
            if (t.kind == TokenKind::number && t.text == "2147483648") {
                in_.take();
                auto e = makeExpr(ExprKind::integer);
                e->integer = std::numeric_limits<int32_t>::min();
                return postfixOn(std::move(e));
            }
            // The sign is not folded into the literal: -5 is a unary node over 5. Indexing binds
            // tighter, so -x[1] negates the element x[1].
            return negated("-", unary());
        }
        if (in_.isWord("not")) {
            in_.take();
            // The operand is a unary, not a comparison, so "not a = b" is read as (not a) = b.
            return negated("not", unary());
        }
        return postfixOn(primary());
    }
    static ExprPtr negated(const char* op, ExprPtr operand) {
        auto e = makeExpr(ExprKind::unary);
        e->op = op;
        e->operands.push_back(std::move(operand));
        return e;
    }
    ExprPtr postfixOn(ExprPtr e) {
        // Each round wraps what came before, so x[1][2] is an index node whose container is the
        // index node x[1]. The position is a full expression and shares the depth count.
        while (in_.takeOp("[")) {
            auto index = makeExpr(ExprKind::index);
            index->operands.push_back(std::move(e));
            index->operands.push_back(expression());
            in_.expectOp("]");
            e = std::move(index);
        }
        return e;
    }
    ExprPtr primary() {
        Deeper guard(depth_);
        // A peek, not a take: when no case fits, nothing has been consumed and the message at the
        // bottom names this very token.
        const Token& t = in_.peek();
        switch (t.kind) {
            case TokenKind::integer: {
                auto e = makeExpr(ExprKind::integer);
                e->integer = in_.take().integer;
                return e;
            }
            case TokenKind::number: {
                auto e = makeExpr(ExprKind::number);
                e->number = in_.take().number;
                return e;
            }
            case TokenKind::text: {
                auto e = makeExpr(ExprKind::text);
                e->text = in_.take().text;
                return e;
            }
            case TokenKind::symbol: {
                auto e = makeExpr(ExprKind::symbol);
                e->text = in_.take().text;
                return e;
            }
            case TokenKind::word:
                return word();
            case TokenKind::op:
                if (in_.takeOp("(")) {
                    // Parentheses leave no node of their own; they show in the tree only through
                    // the grouping they cause.
                    ExprPtr inner = expression();
                    in_.expectOp(")");
                    return inner;
                }
                if (in_.takeOp("[")) return listLiteral();
                break;
            case TokenKind::end:
                break;
        }
        throw SyntaxError{"expected a value, found " + describe(t)};
    }
    ExprPtr word() {
        const Token& t = in_.take();
        if (isConstant(t.key)) {
            auto e = makeExpr(ExprKind::constant);
            e->text = t.text;
            e->key = t.key;
            return e;
        }
        // Stops an expression from swallowing statement words: "put then" is an error here instead
        // of a variable called then.
        if (isKeyword(t.key)) throw SyntaxError{"expected a value, found " + describe(t)};
        auto e = makeExpr(ExprKind::name);
        e->text = t.text;
        e->key = t.key;
        // Tokens do not record spacing, so "foo (1)" is the same call as "foo(1)". Without a
        // parenthesis the node stays a plain name.
        if (in_.takeOp("(")) {
            e->kind = ExprKind::call;
            if (!in_.takeOp(")")) {
                do {
                    // A value must follow each comma, so "f(1,)" fails with "expected a value,
                    // found ')'". The empty "f()" is handled by the test before the loop.
                    e->operands.push_back(expression());
                } while (in_.takeOp(","));
                in_.expectOp(")");
            }
        }
        return e;
    }
    // After "[": [], [1, 2], [:], [#a: 1, "b": 2].
    ExprPtr listLiteral() {
        // "[:]" has no item to show that it is a property list, so it is recognised before any
        // item is read.
        if (in_.takeOp(":")) {
            in_.expectOp("]");
            return makeExpr(ExprKind::propertyList);
        }
        auto e = makeExpr(ExprKind::list);
        if (in_.takeOp("]")) return e;
        do {
            ExprPtr item = expression();
            const bool pair = in_.takeOp(":");
            // The first item fixes the kind and later ones must agree: in "[1, #a: 2]" the kind is
            // already list when the pair arrives, so the line fails.
            if (e->operands.empty()) {
                if (pair) e->kind = ExprKind::propertyList;
            } else if (pair != (e->kind == ExprKind::propertyList)) {
                throw SyntaxError{"a list mixes plain values with name: value pairs"};
            }
            e->operands.push_back(std::move(item));
            // Name and value go in side by side, so a property list holds an even number of
            // operands: [#a: 1, #b: 2] has four.
            if (pair) e->operands.push_back(expression());
        } while (in_.takeOp(","));
        in_.expectOp("]");
        return e;
    }

    Cursor& in_;
    int depth_ = 0;
};

// Why block() stopped. The two end lines have been consumed by then; an else line has not, and
// whoever receives elseClause must step over it.
enum class BlockEnd { endOfText, endIf, endRepeat, elseClause };

class Parser {
public:
    Parser(std::string_view source, int firstLine, Program& program) : program_(program) {
        int number = firstLine;
        size_t i = 0;
        // All lines are tokenized before any statement is parsed. The "<=" admits an empty text
        // and the empty line after a final line end; the break below ends the loop once the text
        // is used up.
        while (i <= source.size()) {
            size_t stop = source.find_first_of("\r\n", i);
            if (stop == std::string_view::npos) stop = source.size();
            try {
                Line line{number, tokenize(source.substr(i, stop - i))};
                // Blank and comment lines are not stored but still advance the number, so each
                // Line carries its own number instead of relying on its index.
                if (!line.tokens.empty()) lines_.push_back(std::move(line));
            } catch (const SyntaxError& e) {
                error(number, e.message);
            }
            if (stop == source.size()) break;
            // One line end: CR LF, CR or LF.
            i = stop + ((source[stop] == '\r' && stop + 1 < source.size() && source[stop + 1] == '\n') ? 2 : 1);
            ++number;
        }
    }

    void parse() {
        for (;;) {
            // block() sets this on each of its return paths, so it is never read unset.
            BlockEnd end;
            auto statements = block(0, 0, end);
            for (auto& s : statements) program_.statements.push_back(std::move(s));
            if (end == BlockEnd::endOfText) return;
            if (end == BlockEnd::elseClause) {
                error(lines_[cursor_].number, "'else' without 'if'");
                // The else line is still unread; without this step block() would return at the
                // same line again and the loop would not end. Anything else on that line is
                // dropped with it.
                ++cursor_;
            } else {
                // A stray end line has already been read, so reporting it is enough, and the next
                // round continues after it.
                error(endLine_, end == BlockEnd::endIf ? "'end if' without 'if'" : "'end repeat' without 'repeat'");
            }
        }
    }

private:
    void error(int line, std::string message) { program_.errors.push_back({line, std::move(message)}); }

    // Reads statements up to an "else" line (left unread), an "end" line
    // (read) or the end of the text.
    std::vector<Stmt> block(int depth, int loops, BlockEnd& end) {
        std::vector<Stmt> out;
        while (cursor_ < lines_.size()) {
            const Line& line = lines_[cursor_];
            Cursor in(line);
            if (in.isWord("else")) {
                end = BlockEnd::elseClause;
                return out;
            }
            // Moved on before the statement is parsed, because an if or repeat calls block() again
            // and its body must start at the following line.
            ++cursor_;
            if (in.takeWord("end")) {
                const bool endIf = in.takeWord("if");
                const bool endRepeat = !endIf && in.takeWord("repeat");
                if ((endIf || endRepeat) && in.atEnd()) {
                    endLine_ = line.number;
                    end = endIf ? BlockEnd::endIf : BlockEnd::endRepeat;
                    return out;
                }
                error(line.number, "expected 'end if' or 'end repeat'");
                // A malformed end, such as a bare "end" or "end if x", closes nothing; the block
                // stays open and waits for a proper one.
                continue;
            }
            statementLine(line, in, depth, loops, out);
        }
        end = BlockEnd::endOfText;
        return out;
    }

    void statementLine(const Line& line, Cursor& in, int depth, int loops, std::vector<Stmt>& out) {
        // Decided from the raw tokens before parsing, since a header that fails cannot tell
        // whether it had a block. "if a then" opens one; "if a then b = 1" does not.
        const bool opensBlock = in.isWord("repeat") || (in.isWord("if") && line.tokens.back().kind == TokenKind::word &&
                                                        line.tokens.back().key == "then");
        try {
            if (depth >= maxBlockDepth && opensBlock) throw SyntaxError{"blocks are nested too deeply"};
            statement(line, in, depth, loops, out, false);
        } catch (const SyntaxError& e) {
            error(line.number, e.message);
            // A bad header still owns its block: skip to its end.
            if (opensBlock) skipBlock();
        }
    }

    void skipBlock() {
        // Counts the bad header itself, then balances openings against ends of either kind. With a
        // nested if inside a bad repeat, it goes 1, 2, 1, 0 and stops just past the outer end.
        // Skipped lines are not parsed and report no errors of their own.
        int open = 1;
        while (cursor_ < lines_.size() && open > 0) {
            const Line& line = lines_[cursor_++];
            Cursor in(line);
            if (in.isWord("end") && (in.isWord("if", 1) || in.isWord("repeat", 1)))
                --open;
            else if (in.isWord("repeat"))
                ++open;
            else if (in.isWord("if") && line.tokens.back().kind == TokenKind::word && line.tokens.back().key == "then")
                ++open;
        }
        // The text ran out before the matching end, so more lines could still complete the block.
        if (open > 0) program_.incomplete = true;
    }

    // One statement from the cursor to the end of the line. `inlineOnly`: it
    // follows "then" or "else" on the same line, so it cannot open a block.
    void statement(const Line& line, Cursor& in, int depth, int loops, std::vector<Stmt>& out, bool inlineOnly) {
        Stmt s;
        // The statement is built here and added to `out` only at the very end, so a line that
        // throws leaves nothing behind.
        s.line = line.number;
        if (in.takeWord("put")) {
            s.kind = StmtKind::put;
            s.value = expression(in);
        } else if (in.takeWord("set")) {
            s.kind = StmtKind::assign;
            s.name = variableName(in);
            if (!in.takeOp("=")) in.expectWord("to");
            s.value = expression(in);
        } else if (in.takeWord("if")) {
            ifStatement(line, in, depth, loops, out, inlineOnly);
            return;
        } else if (in.isWord("repeat")) {
            if (inlineOnly) throw SyntaxError{"'repeat' must start its own line"};
            in.take();
            repeatStatement(line, in, depth, loops, out);
            return;
        } else if (in.isWord("exit") || in.isWord("next")) {
            s.kind = in.take().key == "exit" ? StmtKind::exitRepeat : StmtKind::nextRepeat;
            in.expectWord("repeat");
            // `loops` counts the repeats around this line and passes unchanged through if blocks,
            // so an exit inside an if inside a repeat is accepted.
            if (loops == 0)
                throw SyntaxError{std::string(s.kind == StmtKind::exitRepeat ? "'exit" : "'next") +
                                  " repeat' outside a repeat"};
        } else if (in.peek().kind == TokenKind::word && in.isOp("=", 1)) {
            s.kind = StmtKind::assign;
            // A keyword can get this far: "to = 5" is refused by variableName with "'to' cannot be
            // a variable name".
            s.name = variableName(in);
            in.take();
            s.value = expression(in);
        } else if (in.peek().kind == TokenKind::word && !isKeyword(in.peek().key)) {
            s.kind = StmtKind::call;
            if (in.isOp("(", 1)) {
                s.value = expression(in);
                // The whole expression must be the call itself. "foo(1) + 2" parses as a binary
                // node and "foo(1)[2]" as an index node, and both are refused.
                if (s.value->kind != ExprKind::call)
                    throw SyntaxError{"expected a statement; a value alone does nothing"};
            } else {
                // The command form: NAME ARG, ARG...
                s.value = makeExpr(ExprKind::call);
                const Token& name = in.take();
                s.value->text = name.text;
                s.value->key = name.key;
                if (!in.atEnd()) {
                    do {
                        s.value->operands.push_back(expression(in));
                    } while (in.takeOp(","));
                }
            }
        } else {
            throw SyntaxError{"expected a statement, found " + describe(in.peek())};
        }
        // After "then", an "else" on the same line ends the statement.
        if (!(inlineOnly && in.isWord("else"))) in.expectEnd();
        out.push_back(std::move(s));
    }

    std::string variableName(Cursor& in) {
        const Token& t = in.take();
        if (t.kind != TokenKind::word) throw SyntaxError{"expected a variable name, found " + describe(t)};
        if (isKeyword(t.key)) throw SyntaxError{"'" + t.text + "' cannot be a variable name"};
        return t.key;
    }

    ExprPtr expression(Cursor& in) {
        // A fresh parser per expression starts its depth at 0. It moves the caller's cursor,
        // leaving it at the first token that cannot continue the expression, such as then, to or a
        // comma.
        ExpressionParser parser(in);
        return parser.expression();
    }

    void ifStatement(const Line& line, Cursor& in, int depth, int loops, std::vector<Stmt>& out, bool inlineOnly) {
        Stmt s;
        s.kind = StmtKind::ifThen;
        s.line = line.number;
        s.value = expression(in);
        in.expectWord("then");
        if (!in.atEnd()) {
            // if EXPR then STATEMENT [else STATEMENT], all on one line.
            statement(line, in, depth, loops, s.body, true);
            // An else goes to the nearest if: in "if a then if b then x = 1 else x = 2" the inner
            // call reaches this line first and takes it.
            if (in.takeWord("else")) {
                if (in.atEnd()) throw SyntaxError{"expected a statement after 'else'"};
                statement(line, in, depth, loops, s.orElse, true);
            }
            in.expectEnd();
            out.push_back(std::move(s));
            return;
        }
        if (inlineOnly) throw SyntaxError{"a block 'if' must start its own line"};
        BlockEnd end;
        s.body = block(depth + 1, loops, end);
        // The if that the next else belongs to. Each "else if" becomes a nested if inside the
        // orElse of the one before, and tail moves down to it. The pointer holds because that
        // orElse vector gets no further elements afterwards.
        Stmt* tail = &s;
        bool finalElse = false;
        while (end == BlockEnd::elseClause) {
            const Line& elseLine = lines_[cursor_++];
            Cursor rest(elseLine, 1);
            std::vector<Stmt>* target = &tail->orElse;
            try {
                // Still inside the try, so a second plain else is reported but the lines under it
                // are read all the same, which keeps the search for "end if" in step.
                if (finalElse) throw SyntaxError{"'else' after the last 'else'"};
                if (rest.takeWord("if")) {
                    Stmt nested;
                    nested.kind = StmtKind::ifThen;
                    nested.line = elseLine.number;
                    nested.value = expression(rest);
                    rest.expectWord("then");
                    if (!rest.atEnd()) statement(elseLine, rest, depth, loops, nested.body, true);
                    rest.expectEnd();
                    tail->orElse.push_back(std::move(nested));
                    tail = &tail->orElse.back();
                    target = &tail->body;
                } else {
                    finalElse = true;
                    // A statement may share the line with else; the lines below are then added
                    // after it in the same orElse.
                    if (!rest.atEnd()) statement(elseLine, rest, depth, loops, tail->orElse, true);
                    rest.expectEnd();
                }
            } catch (const SyntaxError& e) {
                error(elseLine.number, e.message);
            }
            // This call overwrites `end`, which decides whether the loop sees another else.
            // `target` was chosen above, so the lines land in the right branch.
            for (auto& more : block(depth + 1, loops, end)) target->push_back(std::move(more));
        }
        // A wrong end line has been consumed and still closes this if, and the statement is kept
        // in the tree with what was read.
        if (end != BlockEnd::endIf) closeError(line, end, "'if' without 'end if'");
        out.push_back(std::move(s));
    }

    void repeatStatement(const Line& line, Cursor& in, int depth, int loops, std::vector<Stmt>& out) {
        Stmt s;
        s.line = line.number;
        if (in.takeWord("with")) {
            s.kind = StmtKind::repeatWith;
            s.name = variableName(in);
            in.expectOp("=");
            // down and to are not operators, so the start value ends before them: "repeat with i =
            // 10 down to 1" gives value 10, down true, limit 1.
            s.value = expression(in);
            s.down = in.takeWord("down");
            in.expectWord("to");
            s.limit = expression(in);
        } else if (in.takeWord("while")) {
            s.kind = StmtKind::repeatWhile;
            s.value = expression(in);
        } else {
            throw SyntaxError{"expected 'repeat with' or 'repeat while'"};
        }
        // Checked before the body is read, so that a failure leaves the body for skipBlock().
        in.expectEnd();
        BlockEnd end;
        s.body = block(depth + 1, loops + 1, end);
        if (end == BlockEnd::elseClause) {
            // An else here belongs to no if; report it and read on to the end.
            while (end == BlockEnd::elseClause) {
                // Steps over the unread else line, then adds what follows to the same body, so the
                // statements after the stray else still belong to the repeat.
                error(lines_[cursor_++].number, "'else' without 'if'");
                for (auto& more : block(depth + 1, loops + 1, end)) s.body.push_back(std::move(more));
            }
        }
        if (end != BlockEnd::endRepeat) closeError(line, end, "'repeat' without 'end repeat'");
        out.push_back(std::move(s));
    }

    void closeError(const Line& opening, BlockEnd end, const char* message) {
        // At the end of the text there is no end line to point at, so the opening line is blamed.
        // Otherwise the offending end line is, and its kind alone tells which one was expected.
        if (end == BlockEnd::endOfText) {
            program_.incomplete = true;
            error(opening.number, message);
        } else {
            error(endLine_, end == BlockEnd::endIf ? "'end if' where 'end repeat' was expected"
                                                   : "'end repeat' where 'end if' was expected");
        }
    }

    Program& program_;
    // Filled in the constructor and not changed afterwards. The Line references and cursors held
    // across nested block() calls depend on that, since growing the vector could move its
    // elements.
    std::vector<Line> lines_;
    // The next unread line, shared by all nested block() calls; this is how a body read deep down
    // moves the outer blocks past it.
    size_t cursor_ = 0;
    // Line of the last proper end line; meaningful only after block() returned endIf or endRepeat.
    int endLine_ = 0;
};

}  // namespace

Program parseScript(std::string_view source, int firstLine) {
    Program program;
    Parser parser(source, firstLine, program);
    parser.parse();
    std::stable_sort(program.errors.begin(), program.errors.end(),
                     [](const ParseError& a, const ParseError& b) { return a.line < b.line; });
    return program;
}

}  // namespace tarvex::script
