// The expression parser: expressions read by precedence, runs of operators
// of one level in a loop into one node; only nesting recurses, and nesting is
// bounded.
#include "expression_parser.h"

#include <algorithm>
#include <limits>

namespace tarvex::lingo {

namespace parsing {

namespace {

const struct {
    const char* key;
    Constant constant;
} constants[] = {{"void", Constant::voidValue}, {"empty", Constant::empty},      {"return", Constant::returnChar},
                 {"quote", Constant::quote},    {"tab", Constant::tab},          {"space", Constant::space},
                 {"true", Constant::trueValue}, {"false", Constant::falseValue}, {"backspace", Constant::backspace},
                 {"enter", Constant::enter}};

bool isConstant(const std::string& word) {
    return std::any_of(std::begin(constants), std::end(constants), [&](const auto& c) { return word == c.key; });
}

Constant constantNamed(const std::string& word) {
    for (const auto& c : constants)
        if (word == c.key) return c.constant;
    return Constant::voidValue;
}

// The chunk kinds, singular, from a word written either way.
std::string chunkKind(const std::string& word) {
    static const char* const kinds[] = {"char", "word", "item", "line"};
    for (const char* k : kinds) {
        const std::string kind = k;
        if (word == kind || word == kind + "s") return kind;
    }
    return {};
}

// Expressions, from the loosest operators to the tightest, as Director
// ranks them (with and and or loosest, as scripts use them):
//   and or  <  = <> < > <= >= contains starts  <  & &&  <  + -  <  * / mod
//   <  unary - not  <  x[i] x.name x.name(...)
class ExpressionParser {
public:
    explicit ExpressionParser(Cursor& cursor) : in_(cursor) {}

    ExprPtr expression() { return logical(); }
    // An expression without the looser operators: a chunk's source.
    ExprPtr operand() { return unary(); }

private:
    // One level of nesting, taken where a construct holds an expression of
    // its own (parentheses, a list, arguments, an index, a prefix operator, a
    // chunk's source), so that maxExpressionDepth counts such constructs.
    struct Deeper {
        explicit Deeper(int& depth) : depth_(depth) {
            if (++depth_ > maxExpressionDepth) throw SyntaxError{"the expression is nested too deeply"};
        }
        ~Deeper() { --depth_; }
        int& depth_;
    };

    // A run of operators of one level, read in a loop into one node.
    template <typename IsOp, typename Next>
    ExprPtr chainOf(IsOp isOp, Next next) {
        ExprPtr first = (this->*next)();
        std::string op = isOp();
        if (op.empty()) return first;
        auto e = makeExpr(ExprKind::chain);
        e->operands.push_back(std::move(first));
        while (!op.empty()) {
            in_.take();
            e->ops.push_back(operatorNamed(op));
            e->operands.push_back((this->*next)());
            op = isOp();
        }
        return e;
    }

    ExprPtr logical() {
        return chainOf(
            [&]() -> std::string { return in_.isWord("and") || in_.isWord("or") ? in_.peek().key : std::string(); },
            &ExpressionParser::comparison);
    }
    ExprPtr comparison() {
        return chainOf(
            [&]() -> std::string {
                static const char* const ops[] = {"=", "<>", "<", ">", "<=", ">="};
                for (const char* op : ops)
                    if (in_.isOp(op)) return op;
                if (in_.isWord("contains") || in_.isWord("starts")) return in_.peek().key;
                return {};
            },
            &ExpressionParser::concatenation);
    }
    ExprPtr concatenation() {
        return chainOf(
            [&]() -> std::string { return in_.isOp("&") || in_.isOp("&&") ? in_.peek().text : std::string(); },
            &ExpressionParser::additive);
    }
    ExprPtr additive() {
        return chainOf(
            [&]() -> std::string { return in_.isOp("+") || in_.isOp("-") ? in_.peek().text : std::string(); },
            &ExpressionParser::multiplicative);
    }
    ExprPtr multiplicative() {
        return chainOf(
            [&]() -> std::string {
                if (in_.isOp("*") || in_.isOp("/")) return in_.peek().text;
                return in_.isWord("mod") ? "mod" : std::string();
            },
            &ExpressionParser::unary);
    }
    ExprPtr unary() {
        if (in_.isOp("-")) {
            in_.take();
            // The one integer whose digits do not fit alone: -2147483648.
            const Token& t = in_.peek();
            if (t.kind == TokenKind::number && t.text == "2147483648") {
                in_.take();
                auto e = makeExpr(ExprKind::integer);
                e->integer = std::numeric_limits<int32_t>::min();
                return postfixOn(std::move(e));
            }
            Deeper guard(depth_);
            return negated(Op::negate, unary());
        }
        if (in_.isWord("not")) {
            in_.take();
            Deeper guard(depth_);
            return negated(Op::logicalNot, unary());
        }
        return postfixOn(primary());
    }
    static ExprPtr negated(Op op, ExprPtr operand) {
        auto e = makeExpr(ExprKind::unary);
        e->op = op;
        e->operands.push_back(std::move(operand));
        return e;
    }
    ExprPtr postfixOn(ExprPtr e) {
        int postfixes = 0;
        // A number takes no index: in 3[4] the number stands alone.
        const bool number = e->kind == ExprKind::integer || e->kind == ExprKind::number;
        for (;;) {
            const bool bracket = in_.isOp("[") && !number;
            const bool dot = in_.isOp(".");
            if (!bracket && !dot) return e;
            if (++postfixes > maxExpressionDepth) throw SyntaxError{"too many [ ] and . in a row"};
            in_.take();
            if (bracket) {
                auto index = makeExpr(ExprKind::index);
                index->operands.push_back(std::move(e));
                Deeper guard(depth_);
                index->operands.push_back(expression());
                in_.expectOp("]");
                e = std::move(index);
                continue;
            }
            const Token& name = in_.take();
            if (name.kind != TokenKind::word) throw SyntaxError{"expected a name after '.', found " + describe(name)};
            auto access = makeExpr(ExprKind::dotName);
            access->text = name.text;
            access->key = name.key;
            access->operands.push_back(std::move(e));
            if (in_.takeOp("(")) {
                access->kind = ExprKind::dotCall;
                arguments(*access);
            }
            e = std::move(access);
        }
    }
    // After "(": arguments up to ")".
    void arguments(Expr& call) {
        if (in_.takeOp(")")) return;
        Deeper guard(depth_);
        // A comma may close the arguments, as Director allows.
        do {
            call.operands.push_back(expression());
        } while (in_.takeOp(",") && !in_.isOp(")"));
        in_.expectOp(")");
    }
    ExprPtr primary() {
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
                    Deeper guard(depth_);
                    ExprPtr inner = expression();
                    in_.expectOp(")");
                    return inner;
                }
                if (in_.takeOp("[")) {
                    Deeper guard(depth_);
                    return listLiteral();
                }
                break;
            case TokenKind::end:
                break;
        }
        throw SyntaxError{"expected a value, found " + describe(t)};
    }
    // Whether a token can start a value: then char, word, item and line
    // before it are a chunk expression rather than a variable.
    static bool startsValue(const Token& t) {
        switch (t.kind) {
            case TokenKind::integer:
            case TokenKind::number:
            case TokenKind::text:
            case TokenKind::symbol:
                return true;
            case TokenKind::word:
                return !isKeyword(t.key) || isConstant(t.key) || t.key == "the" || t.key == "not";
            case TokenKind::op:
                return t.text == "(" || t.text == "-";
            case TokenKind::end:
                return false;
        }
        return false;
    }
    ExprPtr word() {
        const Token& t = in_.take();
        if (isConstant(t.key)) {
            auto e = makeExpr(ExprKind::constant);
            e->text = t.text;
            e->key = t.key;
            e->integer = static_cast<int32_t>(constantNamed(t.key));
            return e;
        }
        if (t.key == "the") return theExpression();
        const std::string kind = chunkKind(t.key);
        if (!kind.empty() && kind == t.key && startsValue(in_.peek())) return chunk(kind);
        if (isKeyword(t.key)) throw SyntaxError{"expected a value, found " + describe(t)};
        auto e = makeExpr(ExprKind::name);
        e->text = t.text;
        e->key = t.key;
        if (in_.takeOp("(")) {
            e->kind = ExprKind::call;
            arguments(*e);
        }
        return e;
    }
    // After a chunk word: FIRST [to LAST] of SOURCE.
    ExprPtr chunk(const std::string& kind) {
        Deeper guard(depth_);
        auto e = makeExpr(ExprKind::chunk);
        e->key = kind;
        e->operands.push_back(additive());
        e->operands.push_back(in_.takeWord("to") ? additive() : nullptr);
        if (!in_.takeWord("of"))
            throw SyntaxError{"expected 'of' in '" + kind + " ... of', found " + describe(in_.peek())};
        e->operands.push_back(unary());
        return e;
    }
    // After "the": the number of chars in X, the last word of X, the itemDelimiter.
    ExprPtr theExpression() {
        const Token& t = in_.take();
        if (t.kind == TokenKind::word && (t.key == "number" || t.key == "last")) {
            const bool count = t.key == "number";
            if (count) in_.expectWord("of");
            const Token& unit = in_.take();
            const std::string kind = unit.kind == TokenKind::word ? chunkKind(unit.key) : std::string();
            if (kind.empty())
                throw SyntaxError{std::string("expected chars, words, items or lines after 'the ") +
                                  (count ? "number of" : "last") + "', found " + describe(unit)};
            if (!in_.takeWord("in") && !in_.takeWord("of"))
                throw SyntaxError{"expected 'in' or 'of', found " + describe(in_.peek())};
            auto e = makeExpr(count ? ExprKind::chunkCount : ExprKind::lastChunk);
            e->key = kind;
            Deeper guard(depth_);
            e->operands.push_back(unary());
            return e;
        }
        if (t.kind != TokenKind::word || isKeyword(t.key))
            throw SyntaxError{"expected a property name after 'the', found " + describe(t)};
        // the long date, the abbr time: a form and its property.
        static const char* const forms[] = {"long", "short", "abbr", "abbrev", "abbreviated"};
        for (const char* form : forms) {
            if (t.key != form || !(in_.isWord("date") || in_.isWord("time"))) continue;
            auto e = makeExpr(ExprKind::theProperty);
            const Token& what = in_.take();
            e->key = (t.key.rfind("abbr", 0) == 0 ? std::string("abbr") : t.key) + " " + what.key;
            e->text = t.text + " " + what.text;
            return e;
        }
        // the sqrt of 9: a function of one argument.
        if (in_.takeWord("of")) {
            auto e = makeExpr(ExprKind::call);
            e->text = t.text;
            e->key = t.key;
            e->operands.push_back(unary());
            return e;
        }
        // Any other name is a property; one the workbench lacks is refused
        // when the script is read, unless a handler of the script stands in.
        auto e = makeExpr(ExprKind::theProperty);
        e->key = t.key;
        e->text = t.text;
        return e;
    }
    // After "[": [], [1, 2], [:], [#a: 1, "b": 2].
    ExprPtr listLiteral() {
        if (in_.takeOp(":")) {
            in_.expectOp("]");
            return makeExpr(ExprKind::propertyList);
        }
        auto e = makeExpr(ExprKind::list);
        if (in_.takeOp("]")) return e;
        do {
            ExprPtr item = expression();
            const bool pair = in_.takeOp(":");
            if (e->operands.empty()) {
                if (pair) e->kind = ExprKind::propertyList;
            } else if (pair != (e->kind == ExprKind::propertyList)) {
                throw SyntaxError{"a list mixes plain values with name: value pairs"};
            }
            e->operands.push_back(std::move(item));
            if (pair) e->operands.push_back(expression());
        } while (in_.takeOp(","));
        in_.expectOp("]");
        return e;
    }

    Cursor& in_;
    int depth_ = 0;
};

}  // namespace

bool isKeyword(const std::string& word) {
    static const char* const keywords[] = {
        "put",    "set",      "to",     "if",  "then",   "else", "end",       "repeat",    "with",   "while", "exit",
        "next",   "down",     "and",    "or",  "not",    "mod",  "void",      "empty",     "return", "quote", "tab",
        "space",  "true",     "false",  "on",  "global", "case", "of",        "otherwise", "in",     "into",  "after",
        "before", "contains", "starts", "the", "delete", "quit", "backspace", "enter"};
    return std::any_of(std::begin(keywords), std::end(keywords), [&](const char* k) { return word == k; });
}

ExprPtr readExpression(Cursor& in) {
    ExpressionParser parser(in);
    return parser.expression();
}

ExprPtr readOperand(Cursor& in) {
    ExpressionParser parser(in);
    return parser.operand();
}

}  // namespace parsing

Op operatorNamed(std::string_view text) {
    static const struct {
        const char* text;
        Op op;
    } names[] = {{"and", Op::logicalAnd},  {"or", Op::logicalOr},      {"&", Op::concat},
                 {"&&", Op::concatSpace},  {"=", Op::equal},           {"<>", Op::notEqual},
                 {"<", Op::less},          {">", Op::greater},         {"<=", Op::lessEqual},
                 {">=", Op::greaterEqual}, {"contains", Op::contains}, {"starts", Op::starts},
                 {"+", Op::add},           {"-", Op::subtract},        {"*", Op::multiply},
                 {"/", Op::divide},        {"mod", Op::mod},           {"not", Op::logicalNot}};
    for (const auto& n : names)
        if (text == n.text) return n.op;
    return Op::none;
}

const char* operatorText(Op op) {
    switch (op) {
        case Op::logicalAnd:
            return "and";
        case Op::logicalOr:
            return "or";
        case Op::concat:
            return "&";
        case Op::concatSpace:
            return "&&";
        case Op::equal:
            return "=";
        case Op::notEqual:
            return "<>";
        case Op::less:
            return "<";
        case Op::greater:
            return ">";
        case Op::lessEqual:
            return "<=";
        case Op::greaterEqual:
            return ">=";
        case Op::contains:
            return "contains";
        case Op::starts:
            return "starts";
        case Op::add:
            return "+";
        case Op::subtract:
        case Op::negate:
            return "-";
        case Op::multiply:
            return "*";
        case Op::divide:
            return "/";
        case Op::mod:
            return "mod";
        case Op::logicalNot:
            return "not";
        case Op::none:
            break;
    }
    return "";
}

ExprPtr parseLeadingExpression(std::string_view text) {
    parsing::Line line{1, tokenizeLeading(text)};
    // The tokens up to where a parse failed, then one fewer each time: the
    // longest leading part that parses is usually found at once.
    for (int attempt = 0; attempt < 64 && !line.tokens.empty(); ++attempt) {
        parsing::Cursor in(line);
        try {
            return parsing::readExpression(in);
        } catch (const SyntaxError&) {
            const size_t stop = std::min(in.position(), line.tokens.size() - 1);
            line.tokens.resize(stop == 0 ? 0 : stop);
            if (stop == 0) break;
        }
    }
    return nullptr;
}

ExprPtr parseExpression(std::string_view text) {
    try {
        parsing::Line line{1, tokenize(text)};
        parsing::Cursor in(line);
        ExprPtr e = parsing::readExpression(in);
        if (!in.atEnd()) return nullptr;
        return e;
    } catch (const SyntaxError&) {
        return nullptr;
    }
}

}  // namespace tarvex::lingo
