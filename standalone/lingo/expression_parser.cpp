// The expression parser: expressions read by precedence, runs of operators
// of one level in a loop into one node; only nesting recurses, and nesting is
// bounded.
#include "expression_parser.h"

#include <algorithm>
#include <limits>

namespace tarvex::lingo {

namespace parsing {

namespace {

// These words also stand in isKeyword's table, so word() must ask constantNamed before it refuses
// keywords; otherwise "return" or "true" would be rejected as a value.
const struct {
    const char* key;
    Constant constant;
} constants[] = {{"void", Constant::voidValue}, {"empty", Constant::empty},      {"return", Constant::returnChar},
                 {"quote", Constant::quote},    {"tab", Constant::tab},          {"space", Constant::space},
                 {"true", Constant::trueValue}, {"false", Constant::falseValue}, {"backspace", Constant::backspace},
                 {"enter", Constant::enter}};

// The constant a word names; false when it names none.
bool constantNamed(std::string_view word, Constant& constant) {
    // The match is exact, so callers pass a token's key rather than its text. On a miss `constant`
    // is left unset and must not be read.
    for (const auto& c : constants) {
        if (word == c.key) {
            constant = c.constant;
            return true;
        }
    }
    return false;
}

// The chunk kind a word names, singular or plural ('c', 'w', 'i' or 'l'), or 0.
char chunkKind(std::string_view word, bool& plural) {
    // A plural is one letter longer than its kind and ends in s: "words" has 5 letters against 4,
    // and its first four match "word", giving 'w' with `plural` true.
    static const char* const kinds[] = {"char", "word", "item", "line"};
    for (const char* k : kinds) {
        const std::string_view kind = k;
        plural = word.size() == kind.size() + 1 && word.back() == 's';
        if (word == kind || (plural && word.substr(0, kind.size()) == kind)) return kind[0];
    }
    // The loop can leave `plural` true for a word that matched nothing: a five-letter name such as
    // "boxes" passes the length and s test. So it is cleared before the miss is reported.
    plural = false;
    return 0;
}

// Expressions, from the loosest operators to the tightest, as Director
// ranks them (with and and or loosest, as scripts use them):
//   and or  <  = <> < > <= >= contains starts  <  & &&  <  + -  <  * / mod
//   <  unary - not  <  x[i] x.name x.name(...)
class ExpressionParser {
public:
    // The depth count belongs to this object and starts at 0, so each readExpression or
    // readOperand call has the full nesting allowance to itself.
    ExpressionParser(Cursor& cursor, TreeBuilder& tree) : in_(cursor), tree_(tree) {}

    ExprRef expression() { return logical(); }
    // An expression without the looser operators: a chunk's source.
    ExprRef operand() { return unary(); }

private:
    // One level of nesting, taken where a construct holds an expression of
    // its own (parentheses, a list, arguments, an index, a prefix operator, a
    // chunk's source), so that maxExpressionDepth counts such constructs.
    struct Deeper {
        // When this throws, the destructor does not run and the count stays one too high. That
        // does no harm, because the error leaves the parser altogether and the next read builds a
        // new one.
        explicit Deeper(int& depth) : depth_(depth) {
            if (++depth_ > maxExpressionDepth) throw SyntaxError{"the expression is nested too deeply"};
        }
        ~Deeper() { --depth_; }
        int& depth_;
    };

    // The operator of a level at the cursor, or Op::none.
    Op logicalOp() const {
        if (in_.isWord("and")) return Op::logicalAnd;
        if (in_.isWord("or")) return Op::logicalOr;
        return Op::none;
    }
    Op comparisonOp() const {
        const Token& t = in_.peek();
        if (t.kind == TokenKind::op) {
            const Op op = t.text.size() <= 2 ? operatorNamed(t.text) : Op::none;
            // This range test relies on Op declaring the symbol comparisons side by side, from
            // equal to greaterEqual. An operator inserted between them would be read as a
            // comparison; contains and starts are words and are matched separately below.
            return op >= Op::equal && op <= Op::greaterEqual ? op : Op::none;
        }
        if (in_.isWord("contains")) return Op::contains;
        if (in_.isWord("starts")) return Op::starts;
        return Op::none;
    }
    Op concatenationOp() const {
        if (in_.isOp("&")) return Op::concat;
        if (in_.isOp("&&")) return Op::concatSpace;
        return Op::none;
    }
    Op additiveOp() const {
        if (in_.isOp("+")) return Op::add;
        if (in_.isOp("-")) return Op::subtract;
        return Op::none;
    }
    Op multiplicativeOp() const {
        if (in_.isOp("*")) return Op::multiply;
        if (in_.isOp("/")) return Op::divide;
        if (in_.isWord("mod")) return Op::mod;
        return Op::none;
    }

    // A run of operators of one level, read in a loop into one node.
    ExprRef chainOf(Op (ExpressionParser::*isOp)() const, ExprRef (ExpressionParser::*next)()) {
        // Operands and operators alternate in `items`: 1 - 2 + 3 gives 1, subtract, 2, add, 3.
        // With no operator the operand itself is returned, so a plain value passes through the
        // five levels without gaining a node.
        const ExprRef first = (this->*next)();
        Op op = (this->*isOp)();
        if (op == Op::none) return first;
        std::vector<uint32_t> items{first};
        while (op != Op::none) {
            in_.take();
            items.push_back(static_cast<uint32_t>(op));
            items.push_back((this->*next)());
            op = (this->*isOp)();
        }
        // The list counts the operands.
        const uint32_t list = tree_.list(items);
        // TreeBuilder::list wrote the number of entries, which is replaced here by the number of
        // operands: 5 entries give 5 / 2 + 1 = 3. Whoever walks a chain must therefore step over
        // 2n - 1 entries for a count of n, unlike in other lists.
        tree_.tree().lists[list] = static_cast<uint32_t>(items.size() / 2 + 1);
        return tree_.node(ExprKind::chain, 0, list);
    }

    // Each level names its own operator test and the next tighter level as its operand reader. In
    // a + b * c, additive() gets b * c back from multiplicative() as one finished operand. A new
    // level is added by linking it between two of these.
    ExprRef logical() { return chainOf(&ExpressionParser::logicalOp, &ExpressionParser::comparison); }
    ExprRef comparison() { return chainOf(&ExpressionParser::comparisonOp, &ExpressionParser::concatenation); }
    ExprRef concatenation() { return chainOf(&ExpressionParser::concatenationOp, &ExpressionParser::additive); }
    ExprRef additive() { return chainOf(&ExpressionParser::additiveOp, &ExpressionParser::multiplicative); }
    ExprRef multiplicative() { return chainOf(&ExpressionParser::multiplicativeOp, &ExpressionParser::unary); }
    ExprRef unary() {
        if (in_.isOp("-")) {
            in_.take();
            // The one integer whose digits do not fit alone: -2147483648.
            const Token& t = in_.peek();
            // The largest 32-bit integer is 2147483647, so these digits arrive as a number token.
            // Joining them with the sign here keeps the value an integer instead of a negated
            // float.
            if (t.kind == TokenKind::number && t.text == "2147483648") {
                in_.take();
                return postfixOn(tree_.integer(std::numeric_limits<int32_t>::min()));
            }
            // The operand is read by unary() again, so - - x nests and each sign takes a level.
            // Postfixes bind tighter than the sign: -x[1] negates x[1].
            Deeper guard(depth_);
            return negated(Op::negate, unary());
        }
        if (in_.isWord("not")) {
            in_.take();
            Deeper guard(depth_);
            // The operand is a unary one, so not a = b reads as (not a) = b. Scripts that mean to
            // negate the comparison need parentheses.
            return negated(Op::logicalNot, unary());
        }
        return postfixOn(primary());
    }
    ExprRef negated(Op op, ExprRef operand) {
        const ExprRef e = tree_.node(ExprKind::unary, operand);
        tree_.at(e).op = op;
        return e;
    }
    ExprRef postfixOn(ExprRef e) {
        // Postfixes are read in a loop and do not add to depth_, yet each one wraps the expression
        // so far in a further node. This separate count keeps a long a.b.c.d from building a tree
        // deeper than the limit.
        int postfixes = 0;
        // A number takes no index: in 3[4] the number stands alone.
        const bool number =
            isInline(e) || tree_.at(e).kind == ExprKind::integer || tree_.at(e).kind == ExprKind::number;
        for (;;) {
            const bool bracket = in_.isOp("[") && !number;
            const bool dot = in_.isOp(".");
            if (!bracket && !dot) return e;
            if (++postfixes > maxExpressionDepth) throw SyntaxError{"too many [ ] and . in a row"};
            in_.take();
            if (bracket) {
                Deeper guard(depth_);
                const ExprRef position = expression();
                in_.expectOp("]");
                // The expression so far becomes the child of the new node, so a[1].b is the name b
                // applied to the index of a.
                e = tree_.node(ExprKind::index, e, position);
                continue;
            }
            const Token& name = in_.take();
            // Only the token's kind is tested, not isKeyword, so a keyword such as "end" is
            // accepted as a name after a dot.
            if (name.kind != TokenKind::word) throw SyntaxError{"expected a name after '.', found " + describe(name)};
            const uint32_t named = tree_.name(name.text);
            if (in_.takeOp("(")) {
                // The receiver goes in as the first item, ahead of the arguments: x.f(1, 2) makes
                // a list of three, x, 1 and 2. Code that reads a dotCall must not count it as an
                // argument, while a plain call has no such entry.
                std::vector<uint32_t> items{e};
                arguments(items);
                e = tree_.node(ExprKind::dotCall, named, tree_.list(items));
            } else {
                const bool counts = name.key == "count" || name.key == "length" || name.key == "ilk";
                e = tree_.node(ExprKind::dotName, named, e);
                if (counts) tree_.at(e).flags = countLike;
            }
        }
    }
    // After "(": arguments up to ")", added to `items`.
    void arguments(std::vector<uint32_t>& items) {
        if (in_.takeOp(")")) return;
        Deeper guard(depth_);
        // A comma may close the arguments, as Director allows.
        do {
            // After a comma the loop goes on unless ")" follows, so f(1,) has one argument. A
            // comma with nothing before it, as in f(,), still fails, because expression() finds no
            // value there.
            items.push_back(expression());
        } while (in_.takeOp(",") && !in_.isOp(")"));
        in_.expectOp(")");
    }
    ExprRef primary() {
        // The token is only peeked at, so a token that starts no value is still at the cursor when
        // the error is thrown. parseLeadingExpression cuts the line at that position.
        const Token& t = in_.peek();
        switch (t.kind) {
            case TokenKind::integer:
                return tree_.integer(in_.take().integer);
            case TokenKind::number:
                return tree_.node(ExprKind::number, tree_.number(in_.take().number));
            case TokenKind::text:
                return tree_.node(ExprKind::text, tree_.text(in_.take().text));
            case TokenKind::symbol:
                return tree_.node(ExprKind::symbol, tree_.name(in_.take().text));
            case TokenKind::word:
                return word();
            case TokenKind::op:
                if (in_.takeOp("(")) {
                    Deeper guard(depth_);
                    // Parentheses leave no node of their own; the grouping shows only in the shape
                    // of the tree.
                    const ExprRef inner = expression();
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
            case TokenKind::word: {
                Constant constant;
                // Keywords such as "of", "to" and "then" cannot begin a value, so "if word then"
                // keeps word as a variable. Constants, "the" and "not" are the keywords that can.
                return !isKeyword(t.key) || constantNamed(t.key, constant) || t.key == "the" || t.key == "not";
            }
            case TokenKind::op:
                // "[" is left out, so item[2] indexes a variable named item. "(" is included, so
                // word (2) of x is a chunk and not a call.
                return t.text == "(" || t.text == "-";
            case TokenKind::end:
                return false;
        }
        return false;
    }
    ExprRef word() {
        // The order of the tests matters: constants and "the" are keywords with a meaning here,
        // chunk words are not keywords and may fall through to being names, and what isKeyword
        // still catches after that cannot be a value.
        const Token& t = in_.take();
        Constant constant;
        if (constantNamed(t.key, constant)) return tree_.node(ExprKind::constant, static_cast<uint32_t>(constant));
        if (t.key == "the") return theExpression();
        bool plural = false;
        const char kind = chunkKind(t.key, plural);
        // Only the singular opens a chunk expression; "words" or "lines" here is an ordinary name.
        // The plurals count as chunk kinds after "the number of" and "the last".
        if (kind != 0 && !plural && startsValue(in_.peek())) return chunk(kind);
        if (isKeyword(t.key)) throw SyntaxError{"expected a value, found " + describe(t)};
        const uint32_t named = tree_.name(t.text);
        if (in_.takeOp("(")) {
            std::vector<uint32_t> items;
            arguments(items);
            return tree_.node(ExprKind::call, named, tree_.list(items));
        }
        return tree_.node(ExprKind::name, named);
    }
    // After a chunk word: FIRST [to LAST] of SOURCE.
    ExprRef chunk(char kind) {
        Deeper guard(depth_);
        // The bounds are read at the additive level, so char i + 1 to n - 1 of s needs no
        // parentheses. Looser operators such as & in a bound do.
        const ExprRef first = additive();
        // noExpr marks a chunk without "to", which keeps word 2 of x apart from a range whose last
        // bound was written out.
        const ExprRef last = in_.takeWord("to") ? additive() : noExpr;
        if (!in_.takeWord("of"))
            throw SyntaxError{"expected 'of' in '" + std::string(chunkWord(kind)) + " ... of', found " +
                              describe(in_.peek())};
        // The source is a single operand, so char 1 of a & b joins b to the first char of a. A
        // source may itself be a chunk: in char 1 of word 2 of x, the word is found in x first and
        // the char in that word.
        const ExprRef source = unary();
        const ExprRef e = tree_.node(ExprKind::chunk, first, last, source);
        tree_.at(e).chunk = kind;
        return e;
    }
    static const char* chunkWord(char kind) {
        return kind == 'c' ? "char" : kind == 'w' ? "word" : kind == 'i' ? "item" : "line";
    }
    // After "the": the number of chars in X, the last word of X, the itemDelimiter.
    ExprRef theExpression() {
        const Token& t = in_.take();
        if (t.kind == TokenKind::word && (t.key == "number" || t.key == "last")) {
            // "number" and "last" after "the" commit to the chunk forms; neither can be read as a
            // plain property name from here on.
            const bool count = t.key == "number";
            if (count) in_.expectWord("of");
            const Token& unit = in_.take();
            bool plural = false;
            // `plural` is filled in but not looked at, so "the number of word in x" and "the last
            // words of x" are accepted as well.
            const char kind = unit.kind == TokenKind::word ? chunkKind(unit.key, plural) : 0;
            if (kind == 0)
                throw SyntaxError{std::string("expected chars, words, items or lines after 'the ") +
                                  (count ? "number of" : "last") + "', found " + describe(unit)};
            if (!in_.takeWord("in") && !in_.takeWord("of"))
                throw SyntaxError{"expected 'in' or 'of', found " + describe(in_.peek())};
            Deeper guard(depth_);
            // The text is one operand here too: the number of words in a & b counts the words of a
            // and then joins b.
            const ExprRef e = tree_.node(count ? ExprKind::chunkCount : ExprKind::lastChunk, unary());
            tree_.at(e).chunk = kind;
            return e;
        }
        if (t.kind != TokenKind::word || isKeyword(t.key))
            throw SyntaxError{"expected a property name after 'the', found " + describe(t)};
        // the long date, the abbr time: a form and its property.
        static const char* const forms[] = {"long", "short", "abbr", "abbrev", "abbreviated"};
        for (const char* form : forms) {
            // A form word counts as one only when date or time follows; otherwise the loop passes
            // on and "the short" ends up as an ordinary property name.
            if (t.key != form || !(in_.isWord("date") || in_.isWord("time"))) continue;
            const Token& what = in_.take();
            // The three spellings that begin with "abbr" share one key: "the abbreviated time"
            // gets the key "abbr time", while its text keeps the words as written.
            const std::string key = (t.key.rfind("abbr", 0) == 0 ? std::string("abbr") : t.key) + " " + what.key;
            return tree_.node(ExprKind::theProperty, tree_.name(key, t.text + " " + what.text));
        }
        // the sqrt of 9: a function of one argument.
        if (in_.takeWord("of")) {
            const uint32_t named = tree_.name(t.text);
            std::vector<uint32_t> items{unary()};
            return tree_.node(ExprKind::call, named, tree_.list(items));
        }
        // Any other name is a property; one the workbench lacks is refused
        // when the script is read, unless a handler of the script stands in.
        return tree_.node(ExprKind::theProperty, tree_.name(t.text));
    }
    // After "[": [], [1, 2], [:], [#a: 1, "b": 2].
    ExprRef listLiteral() {
        std::vector<uint32_t> items;
        // [:] must be caught before items are read, since ":" starts no value. It differs from []
        // by the node's kind alone; both carry an empty list.
        if (in_.takeOp(":")) {
            in_.expectOp("]");
            return tree_.node(ExprKind::propertyList, 0, tree_.list(items));
        }
        if (in_.takeOp("]")) return tree_.node(ExprKind::list, 0, tree_.list(items));
        bool pairs = false;
        do {
            const ExprRef item = expression();
            const bool pair = in_.takeOp(":");
            // `items` is empty only at the first element, which settles whether the list holds
            // pairs. Later elements must agree, so [1, #a: 2] is refused.
            if (items.empty()) {
                pairs = pair;
            } else if (pair != pairs) {
                throw SyntaxError{"a list mixes plain values with name: value pairs"};
            }
            items.push_back(item);
            // Names and values alternate, and the list's count covers both: [#a: 1, #b: 2] stores
            // 4 entries for 2 pairs. Unlike in arguments(), a comma before the closing bracket is
            // an error, because another element must follow.
            if (pair) items.push_back(expression());
        } while (in_.takeOp(","));
        in_.expectOp("]");
        return tree_.node(pairs ? ExprKind::propertyList : ExprKind::list, 0, tree_.list(items));
    }

    Cursor& in_;
    TreeBuilder& tree_;
    int depth_ = 0;
};

}  // namespace

// The words are compared exactly, so callers pass a key in lower case. A keyword added here that
// is longer than the size limit below would not be found until that limit is raised. The chunk
// words are absent on purpose of use: they may also name variables.
bool isKeyword(std::string_view word) {
    static constexpr std::string_view keywords[] = {
        "put",    "set",      "to",     "if",  "then",   "else", "end",       "repeat",    "with",   "while", "exit",
        "next",   "down",     "and",    "or",  "not",    "mod",  "void",      "empty",     "return", "quote", "tab",
        "space",  "true",     "false",  "on",  "global", "case", "of",        "otherwise", "in",     "into",  "after",
        "before", "contains", "starts", "the", "delete", "quit", "backspace", "enter"};
    // No keyword is longer than nine letters.
    if (word.size() > 9) return false;
    return std::any_of(std::begin(keywords), std::end(keywords), [&](std::string_view k) { return word == k; });
}

// Names are shared by exact spelling: Foo and foo get two entries whose keys are both "foo". The
// lower-case key is worked out only for a spelling not met before.
uint32_t TreeBuilder::name(std::string_view text) {
    const auto found = names_.find(text);
    if (found != names_.end()) return found->second;
    const std::string key = lowered(text);
    return name(key, text);
}

uint32_t TreeBuilder::name(std::string_view key, std::string_view text) {
    // The lookup goes by `text` alone; for a spelling already known, `key` is ignored and the
    // first entry's key stands. Each spelling must therefore come with the same key every time.
    const auto found = names_.find(text);
    if (found != names_.end()) return found->second;
    // `text` may be a temporary, as with the joined "long date", so the entry and the map's key
    // both view the tree's own copy. When key and text are equal they share one copy.
    const std::string_view kept = tree_.bytes.copy(text);
    const std::string_view keptKey = key == text ? kept : tree_.bytes.copy(key);
    tree_.names.push_back(Name{kept, keptKey});
    const auto index = static_cast<uint32_t>(tree_.names.size() - 1);
    names_.emplace(kept, index);
    return index;
}

uint32_t TreeBuilder::text(std::string_view bytes) {
    // Text literals are not shared: the same text written twice gets two entries. The bytes are
    // copied so that the tree does not depend on the source text.
    tree_.texts.push_back(tree_.bytes.copy(bytes));
    return static_cast<uint32_t>(tree_.texts.size() - 1);
}

uint32_t TreeBuilder::number(double n) {
    tree_.numbers.push_back(n);
    return static_cast<uint32_t>(tree_.numbers.size() - 1);
}

uint32_t TreeBuilder::list(const std::vector<uint32_t>& items) {
    // The count comes first and the items follow directly: two items written at 10 fill 10 to 12,
    // and 10 is returned. Callers gather `items` fully before calling, because nested expressions
    // push lists of their own and would otherwise land in the middle.
    const uint32_t at = tree_.lists.push(static_cast<uint32_t>(items.size()));
    for (const uint32_t item : items) tree_.lists.push(item);
    return at;
}

// Names and copied bytes are not part of a mark. The values must stay in the order of Mark's
// fields, since they are matched by position.
TreeBuilder::Mark TreeBuilder::mark() const {
    return {tree_.statements.size(), tree_.expressions.size(), tree_.lists.size(),   tree_.numbers.size(),
            tree_.texts.size(),      tree_.blocks.size(),      tree_.clauses.size(), tree_.notes.size()};
}

void TreeBuilder::rollBack(const Mark& m) {
    // References and list positions handed out since the mark are void after this. Names stay in
    // the tree, so the indexes held in names_ remain right and a later attempt can reuse them.
    tree_.statements.truncate(m.statements);
    tree_.expressions.truncate(m.expressions);
    tree_.lists.truncate(m.lists);
    tree_.numbers.resize(m.numbers);
    tree_.texts.resize(m.texts);
    tree_.blocks.resize(m.blocks);
    tree_.clauses.resize(m.clauses);
    tree_.notes.resize(m.notes);
}

ExprRef readExpression(Cursor& in, TreeBuilder& tree) {
    // Reading stops at the first token that cannot continue the expression, without an error; what
    // may follow is for the caller to check through the same cursor.
    ExpressionParser parser(in, tree);
    return parser.expression();
}

ExprRef readOperand(Cursor& in, TreeBuilder& tree) {
    ExpressionParser parser(in, tree);
    return parser.operand();
}

}  // namespace parsing

// "-" gives subtract; the parser chooses negate itself from where the sign stands. An unknown text
// gives Op::none, which comparisonOp relies on.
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

// negate and subtract both print as "-", so turning an operator into text and back does not
// restore negate. Op::none gives an empty text.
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

// An expression that parses is returned even when tokens are left after it. With the tokens a + *
// b, the first attempt fails at position 2 and leaves a +; the second fails at the end and leaves
// a, which parses. When nothing parses, the result is empty.
ParsedExpression parseLeadingExpression(std::string_view text) {
    parsing::Line line{1, tokenizeLeading(text)};
    auto tree = std::make_shared<Tree>();
    parsing::TreeBuilder builder(*tree);
    // The tokens up to where a parse failed, then one fewer each time: the
    // longest leading part that parses is usually found at once.
    for (int attempt = 0; attempt < 64 && !line.tokens.empty(); ++attempt) {
        parsing::Cursor in(line);
        // The mark is taken anew for each attempt, so the nodes of a failed one are dropped and do
        // not pile up in the tree that is returned.
        const parsing::TreeBuilder::Mark mark = builder.mark();
        try {
            const ExprRef root = parsing::readExpression(in, builder);
            // The builder refers to the Tree itself, which stays where it is; only the shared
            // pointer to it is moved into the result.
            return {std::move(tree), root};
        } catch (const SyntaxError&) {
            builder.rollBack(mark);
            // A parse that failed at the end of the tokens would otherwise be repeated unchanged.
            // Capping the new length at one less than the old makes every attempt shorter, and a
            // stop at 0 means that no leading part is left to try.
            const size_t stop = std::min(in.position(), line.tokens.size() - 1);
            line.tokens.resize(stop == 0 ? 0 : stop);
            if (stop == 0) break;
        }
    }
    return {};
}

}  // namespace tarvex::lingo
