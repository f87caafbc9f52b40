// The parser: each line is cut into tokens as it is come to, then read as a
// statement, its expressions by the expression parser, into the script's
// tree. A syntax error drops its line (or the whole block a bad header opens)
// and parsing goes on: what the line added to the tree is taken back. Runs of
// `else if` are read in a loop into one node; only nesting recurses, and
// nesting is bounded.
#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <unordered_map>

#include "expression_parser.h"
#include "lexer.h"
#include "properties.h"
#include "syntax.h"

namespace tarvex::lingo {

namespace parsing {
namespace {

constexpr const char* notSupported = "tarvex runs the file-handling part of Lingo (see docs/lingo.md)";

// Statements of the host's language that this workbench does not run.
bool isUnsupportedStatement(std::string_view word) {
    static const char* const words[] = {"tell",  "property", "go",     "play",    "sprite",     "member",
                                        "field", "window",   "menu",   "castlib", "pass",       "open",
                                        "close", "do",       "hilite", "new",     "updatestage"};
    return std::any_of(std::begin(words), std::end(words), [&](const char* k) { return word == k; });
}

enum class BlockEnd { endOfText, endIf, endRepeat, endCase, endHandler, elseClause, onLine };

struct Context {
    int depth = 0;
    int loops = 0;
    bool inHandler = false;
    int ifBlocks = 0;  // the ifs open around, which an `end if` line may close
    Context deeper(bool loop = false, bool ifBlock = false) const {
        return {depth + 1, loops + (loop ? 1 : 0), inHandler, ifBlocks + (ifBlock ? 1 : 0)};
    }
};

bool opensBlock(const Line& line) {
    if (line.tokens.empty()) return false;
    const Token& first = line.tokens.front();
    const Token& last = line.tokens.back();
    if (first.kind != TokenKind::word) return false;
    if (first.key == "repeat") return true;
    if (first.key == "if") return last.kind == TokenKind::word && last.key == "then";
    if (first.key == "case") return last.kind == TokenKind::word && last.key == "of";
    return false;
}

// A case label line: values (or otherwise) and a colon outside any brackets.
bool isCaseLabel(const Line& line) {
    if (!line.tokens.empty() && line.tokens.front().kind == TokenKind::word && line.tokens.front().key == "otherwise")
        return true;
    int depth = 0;
    for (const Token& t : line.tokens) {
        if (t.kind != TokenKind::op) continue;
        if (t.text == "(" || t.text == "[") ++depth;
        if (t.text == ")" || t.text == "]") --depth;
        if (t.text == ":" && depth == 0) return true;
    }
    return false;
}

class Parser {
public:
    // Lines are cut into tokens as the parser comes to them, and let go once
    // read, so a long script is never held as tokens.
    Parser(int firstLine, Charset literals, Program& program)
        : program_(program),
          tree_(*program.tree),
          build_(*program.tree),
          source_(program.source),
          literals_(literals),
          nextNumber_(firstLine) {
        program_.firstLine = firstLine;
    }

    void parse() {
        for (;;) {
            const BlockEnd end = block(Context{}, true);
            if (end == BlockEnd::endOfText) break;
            if (end == BlockEnd::onLine) {
                handler();
            } else if (end == BlockEnd::elseClause) {
                error(at(cursor_).number, "'else' without 'if'");
                ++cursor_;
            } else {
                strayEnd(end);
            }
        }
        // The global lines outside the handlers declare their names in every handler.
        for (uint32_t i = 0; i < tree_.statements.size(); i = tree_.statements[i].end) {
            const Stmt& s = tree_.statements[i];
            if (s.kind != StmtKind::global) continue;
            for (uint32_t k = 0; k < tree_.countOf(s.target); ++k)
                tree_.scriptGlobals.emplace_back(tree_.names[tree_.item(s.target, k)].key);
        }
        for (auto& h : handlers_) program_.handlers.push_back(std::move(h));
        // A handler of the script stands in for a name the workbench refuses.
        auto standsIn = [&](const ParseError& e) {
            return !e.standIn.empty() && std::any_of(program_.handlers.begin(), program_.handlers.end(),
                                                     [&](const auto& h) { return h->key == e.standIn; });
        };
        program_.errors.erase(std::remove_if(program_.errors.begin(), program_.errors.end(), standsIn),
                              program_.errors.end());
    }

private:
    // Reads the next line that holds tokens, with the lines a continuation
    // joins to it, into the window; false at the end of the text. A line that
    // cannot be cut into tokens is reported and left out.
    bool loadLine() {
        Line line;
        bool have = false;
        while (!sourceDone_) {
            size_t stop = source_.find_first_of("\r\n", next_);
            if (stop == std::string_view::npos) stop = source_.size();
            const int number = nextNumber_++;
            bool goesOn = false;
            try {
                std::vector<Token> tokens = tokenize(source_.substr(next_, stop - next_), literals_);
                goesOn = !tokens.empty() && tokens.back().kind == TokenKind::op && tokens.back().text == continuation;
                if (goesOn) tokens.pop_back();
                if (have) {
                    line.tokens.insert(line.tokens.end(), std::make_move_iterator(tokens.begin()),
                                       std::make_move_iterator(tokens.end()));
                    line.lastNumber = number;
                } else if (!tokens.empty() || goesOn) {
                    line = Line{number, std::move(tokens), number};
                    have = true;
                }
            } catch (const SyntaxError& e) {
                error(number, e.message);
                goesOn = false;
            }
            if (stop == source_.size()) {
                sourceDone_ = true;
            } else {
                // One line end: CR LF, CR or LF.
                const bool pair = source_[stop] == '\r' && stop + 1 < source_.size() && source_[stop + 1] == '\n';
                next_ = stop + (pair ? 2 : 1);
            }
            if (have && !goesOn) break;
        }
        if (have) window_.push_back(std::move(line));
        return have;
    }
    // Whether the script has a line at `index` (counting lines with tokens).
    bool has(size_t index) {
        while (windowBase_ + window_.size() <= index)
            if (!loadLine()) return false;
        return true;
    }
    // The line at `index`, which has() found.
    Line& at(size_t index) { return window_[index - windowBase_]; }

    void error(int line, std::string message, std::string standIn = {}) {
        program_.errors.push_back({line, std::move(message), std::move(standIn)});
    }

    // The properties a statement's own expressions read (not those of the
    // statements it holds) that the workbench lacks: each is refused, unless
    // a handler stands in. Their names go to `standIns`.
    void refuseProperties(const std::vector<std::pair<ExprRef, int>>& roots, std::vector<std::string>& standIns) {
        std::vector<std::pair<ExprRef, int>> pending;
        for (const auto& root : roots)
            if (root.first != noExpr) pending.push_back(root);
        while (!pending.empty()) {
            const auto [r, line] = pending.back();
            pending.pop_back();
            if (isInline(r)) continue;
            const Expr& e = tree_.expr(r);
            if (e.kind == ExprKind::theProperty) {
                const Name& name = tree_.nameOf(e);
                if (!isProperty(std::string(name.key))) {
                    error(line, "'the " + std::string(name.text) + "' is not supported: " + notSupported,
                          std::string(name.key));
                    standIns.emplace_back(name.key);
                }
            }
            tree_.forEachOperand(e, [&, line = line](ExprRef operand) { pending.emplace_back(operand, line); });
        }
    }

    // Writes a statement at its index, which it reserved before the statements
    // inside it, and notes what it needs noted.
    void place(uint32_t index, Stmt s, int lastLine, std::vector<std::string> standIns) {
        s.end = tree_.statements.size();
        if (lastLine != s.line || !standIns.empty()) {
            s.flags |= hasNotes;
            tree_.notes.push_back(Notes{index, lastLine, std::move(standIns)});
        }
        tree_.statements[index] = s;
    }
    uint32_t reserve() { return tree_.statements.push(Stmt{}); }
    static Stmt statementAt(StmtKind kind, int line) { return Stmt{kind, 0, 0, line, 0, noExpr, noExpr}; }

    // The lines before the cursor are read for good (nothing goes back to a
    // line): they go. Only what was taken from a line outlives this, never a
    // reference to it.
    void releaseRead() {
        for (; windowBase_ < cursor_ && !window_.empty(); ++windowBase_) window_.pop_front();
    }

    void strayEnd(BlockEnd end) {
        const char* message = end == BlockEnd::endIf       ? "'end if' without 'if'"
                              : end == BlockEnd::endRepeat ? "'end repeat' without 'repeat'"
                              : end == BlockEnd::endCase   ? "'end case' without 'case'"
                                                           : "'end' without 'on'";
        error(endLine_, message);
    }

    // Reads statements up to an "else" or "on" line (left unread), an "end"
    // line (read) or the end of the text. Without `keep`, what they add is
    // taken back: they are read for their errors alone.
    BlockEnd block(const Context& context, bool keep) {
        while (has(cursor_)) {
            releaseRead();
            const Line& line = at(cursor_);
            Cursor in(line);
            if (in.isWord("else")) return BlockEnd::elseClause;
            if (in.isWord("on")) return BlockEnd::onLine;
            ++cursor_;
            if (in.takeWord("end")) {
                endLine_ = line.number;
                BlockEnd end = BlockEnd::endHandler;
                if (in.takeWord("if"))
                    end = BlockEnd::endIf;
                else if (in.takeWord("repeat"))
                    end = BlockEnd::endRepeat;
                else if (in.takeWord("case"))
                    end = BlockEnd::endCase;
                else if (in.peek().kind == TokenKind::word)
                    in.take();  // end HANDLERNAME
                if (in.atEnd()) return end;
                error(line.number,
                      "expected 'end', 'end if', 'end repeat' or 'end case', found " + describe(in.peek()));
                continue;
            }
            statementLine(line, in, context, keep);
        }
        return BlockEnd::endOfText;
    }

    // on NAME [PARAMETER, ...] ... end [NAME]: the handler's statements follow
    // a statement that marks its place among the top level's.
    void handler() {
        const Line& line = at(cursor_++);
        Cursor in(line, 1);
        auto h = std::make_shared<Handler>();
        h->tree = program_.tree;
        h->line = line.number;
        bool good = true;
        try {
            const Token& name = in.take();
            if (name.kind != TokenKind::word) throw SyntaxError{"expected a handler name, found " + describe(name)};
            if (isKeyword(name.key)) throw SyntaxError{"'" + name.text + "' cannot be a handler name"};
            h->name = name.text;
            h->key = name.key;
            const bool parenthesised = in.takeOp("(");
            if (!in.atEnd() && !in.isOp(")")) {
                // A comma may close the list, as Director allows.
                do {
                    h->parameters.push_back(variableName(in));
                } while (in.takeOp(",") && !in.atEnd() && !in.isOp(")"));
            }
            if (parenthesised) in.expectOp(")");
            in.expectEnd();
            const auto first = handlerLines_.find(h->key);
            if (first != handlerLines_.end())
                throw SyntaxError{"a second handler '" + h->name + "' (the first is on line " +
                                  std::to_string(first->second) + ")"};
        } catch (const SyntaxError& e) {
            error(line.number, e.message);
            good = false;
        }
        const uint32_t index = reserve();
        h->begin = tree_.statements.size();
        // A handler that is not defined is read for its errors alone.
        const Context context{0, 0, true, 0};
        for (;;) {
            const BlockEnd end = block(context, good);
            if (end == BlockEnd::endHandler) break;
            if (end == BlockEnd::endOfText || end == BlockEnd::onLine) {
                error(h->line, "'on " + h->name + "' without 'end'");
                if (end == BlockEnd::endOfText) program_.incomplete = true;
                break;
            }
            if (end == BlockEnd::elseClause) {
                error(at(cursor_++).number, "'else' without 'if'");
            } else {
                strayEnd(end);
            }
        }
        h->end = tree_.statements.size();
        Stmt s = statementAt(StmtKind::handler, h->line);
        s.value = static_cast<uint32_t>(good ? handlers_.size() : UINT32_MAX);
        place(index, s, h->line, {});
        if (good) {
            handlerLines_.emplace(h->key, h->line);
            handlers_.push_back(std::move(h));
        }
    }

    void statementLine(const Line& line, Cursor& in, const Context& context, bool keep) {
        const bool block = opensBlock(line);
        const TreeBuilder::Mark mark = build_.mark();
        try {
            if (context.depth >= maxBlockDepth && block) throw SyntaxError{"blocks are nested too deeply"};
            statement(line, in, context, false);
        } catch (const SyntaxError& e) {
            build_.rollBack(mark);
            error(line.number, valueAlone(line) ? hint(line) : e.message);
            // A bad header still owns its block: skip to its end.
            if (block) skipBlock();
        }
        if (!keep) build_.rollBack(mark);
    }

    // A line that is one expression and nothing else, as one typed to see a value.
    bool valueAlone(const Line& line) {
        const TreeBuilder::Mark mark = build_.mark();
        bool alone = false;
        try {
            Cursor whole(line);
            readExpression(whole, build_);
            alone = whole.atEnd();
        } catch (const SyntaxError&) {
        }
        build_.rollBack(mark);
        return alone;
    }
    std::string hint(const Line& line) const {
        std::string text = program_.sourceOf(line.number, line.lastNumber);
        std::replace(text.begin(), text.end(), '\n', ' ');
        const size_t first = text.find_first_not_of(" \t");
        text =
            first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") + 1 - first);
        return "a value alone is not a statement: use put to show a value (put " + text + ")";
    }

    void skipBlock() {
        int open = 1;
        while (has(cursor_) && open > 0) {
            releaseRead();
            const Line& line = at(cursor_);
            Cursor in(line);
            if (in.isWord("on")) return;
            if (in.isWord("end")) {
                if (!in.isWord("if", 1) && !in.isWord("repeat", 1) && !in.isWord("case", 1)) return;
                --open;
            } else if (opensBlock(line)) {
                ++open;
            }
            ++cursor_;
        }
        if (open > 0) program_.incomplete = true;
    }

    // One statement from the cursor to the end of the line. `inlineOnly`: it
    // follows "then", "else" or a case label on the same line, so it cannot
    // open a block.
    void statement(const Line& line, Cursor& in, const Context& context, bool inlineOnly) {
        Stmt s = statementAt(StmtKind::put, line.number);
        std::vector<std::string> standIns;
        const Token& first = in.peek();
        if (in.takeWord("put")) {
            s.value = expression(in);
            if (in.isWord("into") || in.isWord("after") || in.isWord("before")) {
                s.kind = StmtKind::putInto;
                const std::string op = in.take().key;
                s.flags = op == "after" ? putAfter : op == "before" ? putBefore : 0;
                s.target = expression(in);
                if (!isPutTarget(s.target))
                    throw SyntaxError{"put ... " + op + " needs a variable, or a chunk of one (char 2 of s)"};
            }
        } else if (in.takeWord("delete")) {
            s.kind = StmtKind::deleteChunk;
            s.target = expression(in);
            if (kindOf(s.target) == ExprKind::name || !isPutTarget(s.target))
                throw SyntaxError{"delete needs a chunk of a variable (char 1 of s, the last item of s)"};
        } else if (in.takeWord("set")) {
            s.kind = StmtKind::assign;
            if (in.peek().kind == TokenKind::word && isKeyword(in.peek().key) && in.peek().key != "the")
                throw SyntaxError{"'" + in.peek().text + "' cannot be a variable name"};
            s.target = postfix(in);
            if (!in.takeOp("=")) in.expectWord("to");
            checkTarget(s.target);
            s.value = expression(in);
        } else if (in.isWord("if")) {
            in.take();
            ifStatement(line, in, context, inlineOnly);
            return;
        } else if (in.isWord("repeat") || in.isWord("case")) {
            if (inlineOnly) throw SyntaxError{"'" + in.peek().text + "' must start its own line"};
            if (in.take().key == "repeat")
                repeatStatement(line, in, context);
            else
                caseStatement(line, in, context);
            return;
        } else if (in.isWord("exit") || in.isWord("next")) {
            const bool exit = in.take().key == "exit";
            if (exit && !in.isWord("repeat")) {
                s.kind = StmtKind::exitHandler;
            } else {
                s.kind = exit ? StmtKind::exitRepeat : StmtKind::nextRepeat;
                in.expectWord("repeat");
                if (context.loops == 0)
                    throw SyntaxError{std::string(exit ? "'exit" : "'next") + " repeat' outside a repeat"};
            }
        } else if (in.takeWord("return")) {
            s.kind = StmtKind::returnValue;
            if (!in.atEnd() && !(inlineOnly && in.isWord("else"))) s.value = expression(in);
        } else if (in.takeWord("quit")) {
            s.kind = StmtKind::quit;
        } else if (in.takeWord("global")) {
            s.kind = StmtKind::global;
            std::vector<uint32_t> names;
            do {
                names.push_back(build_.name(variableName(in)));
            } while (in.takeOp(",") && !in.atEnd());
            s.target = build_.list(names);
        } else if (first.kind == TokenKind::word && (first.key == "on" || first.key == "end")) {
            throw SyntaxError{"'" + first.text + "' must start its own line"};
        } else if (first.kind == TokenKind::word && isUnsupportedStatement(first.key) && !in.isOp("=", 1) &&
                   !in.isOp("(", 1)) {
            // Refused unless a handler of that name stands in: then it is
            // the command form of a call, where it reads as one.
            const std::string refusal = "'" + first.text + "' is not supported: " + notSupported;
            try {
                commandCall(in, s, inlineOnly);
                if (!(inlineOnly && in.isWord("else"))) in.expectEnd();
            } catch (const SyntaxError&) {
                throw SyntaxError{refusal};
            }
            const std::string key(tree_.nameOf(tree_.expr(s.value)).key);
            error(line.number, refusal, key);
            standIns.push_back(key);
            refuseProperties({{s.value, s.line}}, standIns);
            place(reserve(), s, line.lastNumber, std::move(standIns));
            return;
        } else if (first.kind == TokenKind::word && !isKeyword(first.key) && !in.isOp("=", 1) && !in.isOp("(", 1) &&
                   !in.isOp("[", 1) && !in.isOp(".", 1)) {
            commandCall(in, s, inlineOnly);
        } else if (first.kind == TokenKind::word && (!isKeyword(first.key) || first.key == "the")) {
            const ExprRef head = postfix(in);
            if (in.takeOp("=")) {
                checkTarget(head);
                s.kind = StmtKind::assign;
                s.target = head;
                s.value = expression(in);
            } else if (kindOf(head) == ExprKind::call || kindOf(head) == ExprKind::dotCall) {
                s.kind = StmtKind::call;
                s.value = head;
            } else {
                throw SyntaxError{"a value alone is not a statement: use put to show a value, or = to set it"};
            }
        } else {
            throw SyntaxError{"expected a statement, found " + describe(first)};
        }
        // After "then", an "else" on the same line ends the statement.
        if (!(inlineOnly && in.isWord("else"))) in.expectEnd();
        if (s.kind == StmtKind::assign && appendsToItself(s)) s.flags |= appends;
        refuseProperties({{s.value, s.line}, {s.kind == StmtKind::global ? noExpr : s.target, s.line}}, standIns);
        place(reserve(), s, line.lastNumber, std::move(standIns));
    }

    ExprKind kindOf(ExprRef r) const { return isInline(r) ? ExprKind::integer : tree_.expr(r).kind; }

    // Whether an assignment reads s = s & x ... with only & and &&.
    bool appendsToItself(const Stmt& s) const {
        if (kindOf(s.target) != ExprKind::name || kindOf(s.value) != ExprKind::chain) return false;
        const Expr& value = tree_.expr(s.value);
        const ExprRef first = tree_.item(value.b, 0);
        if (kindOf(first) != ExprKind::name ||
            tree_.nameOf(tree_.expr(first)).key != tree_.nameOf(tree_.expr(s.target)).key)
            return false;
        for (uint32_t i = 1; i < tree_.countOf(value.b); ++i) {
            const auto op = static_cast<Op>(tree_.lists[value.b + 2 * i]);
            if (op != Op::concat && op != Op::concatSpace) return false;
        }
        return true;
    }

    // The command form of a call: NAME [ARG, ARG...].
    void commandCall(Cursor& in, Stmt& s, bool inlineOnly) {
        s.kind = StmtKind::call;
        const Token& name = in.take();
        const uint32_t named = build_.name(name.text);
        std::vector<uint32_t> items;
        if (!in.atEnd() && !(inlineOnly && in.isWord("else"))) {
            do {
                items.push_back(expression(in));
            } while (in.takeOp(",") && !in.atEnd() && !(inlineOnly && in.isWord("else")));
        }
        s.value = build_.node(ExprKind::call, named, build_.list(items));
    }

    // A variable, or a chunk of a variable, or a chunk of such a chunk.
    bool isPutTarget(ExprRef target) const {
        ExprRef e = target;
        while (kindOf(e) == ExprKind::chunk || kindOf(e) == ExprKind::lastChunk) {
            const Expr& c = tree_.expr(e);
            e = c.kind == ExprKind::chunk ? c.c : c.a;
        }
        return kindOf(e) == ExprKind::name;
    }

    void checkTarget(ExprRef e) const {
        switch (kindOf(e)) {
            case ExprKind::name:
            case ExprKind::index:
            case ExprKind::dotName:
            case ExprKind::theProperty:
                return;
            default:
                throw SyntaxError{"only a variable, a list element (l[i], p[#k], p.k) or the itemDelimiter can be set"};
        }
    }

    std::string variableName(Cursor& in) {
        const Token& t = in.take();
        if (t.kind != TokenKind::word) throw SyntaxError{"expected a variable name, found " + describe(t)};
        if (isKeyword(t.key)) throw SyntaxError{"'" + t.text + "' cannot be a variable name"};
        return t.key;
    }

    ExprRef expression(Cursor& in) { return readExpression(in, build_); }
    ExprRef postfix(Cursor& in) { return readOperand(in, build_); }

    // An if, case or repeat as it is read: its clauses are added to the tree
    // together when it is done, after those of the blocks inside it.
    struct Building {
        uint32_t index;
        Stmt s;
        Block block;
        std::vector<Clause> clauses;
        std::vector<std::string> standIns;
        std::vector<std::pair<ExprRef, int>> roots;  // its own expressions, with their lines
    };
    // Where the statements a block reads go: a clause, the else (or
    // otherwise), or nowhere (after an error: read for their errors alone).
    enum class Into { nowhere, clause, orElse };
    Building open(StmtKind kind, const Line& line) {
        Building b{reserve(), statementAt(kind, line.number), Block{}, {}, {}, {}};
        b.block = Block{line.lastNumber, 0, 0, 0, 0, noExpr, noExpr};
        return b;
    }
    // A clause whose statements start here.
    static Clause clauseAt(int line, ExprRef condition, uint32_t begin) {
        return Clause{condition, 0, begin, begin, line};
    }
    void close(Building& b) {
        for (const Clause& c : b.clauses) {
            b.roots.emplace_back(c.condition, c.line);
            if (c.condition == noExpr)
                for (uint32_t k = 0; k < tree_.countOf(c.values); ++k)
                    b.roots.emplace_back(tree_.item(c.values, k), c.line);
        }
        refuseProperties(b.roots, b.standIns);
        b.block.clauses = static_cast<uint32_t>(tree_.clauses.size());
        b.block.clauseCount = static_cast<uint32_t>(b.clauses.size());
        tree_.clauses.insert(tree_.clauses.end(), b.clauses.begin(), b.clauses.end());
        tree_.blocks.push_back(b.block);
        b.s.target = static_cast<uint32_t>(tree_.blocks.size() - 1);
        place(b.index, b.s, b.s.line, std::move(b.standIns));
    }
    uint32_t here() const { return tree_.statements.size(); }

    // After "if".
    void ifStatement(const Line& line, Cursor& in, const Context& context, bool inlineOnly) {
        Building b = open(StmtKind::ifThen, line);
        const ExprRef condition = expression(in);
        in.expectWord("then");
        b.clauses.push_back(clauseAt(line.number, condition, here()));
        if (!in.atEnd()) {
            // if EXPR then STATEMENT [else if EXPR then STATEMENT]... [else STATEMENT], on one line.
            if (context.depth >= maxBlockDepth) throw SyntaxError{"blocks are nested too deeply"};
            const Context inner = context.deeper(false, true);
            statement(line, in, inner, true);
            b.clauses.back().end = here();
            b.block.elseBegin = b.block.elseEnd = here();
            while (in.takeWord("else")) {
                if (in.atEnd()) throw SyntaxError{"expected a statement after 'else'"};
                if (!in.takeWord("if")) {
                    b.block.elseBegin = here();
                    statement(line, in, inner, true);
                    b.block.elseEnd = here();
                    break;
                }
                const ExprRef more = expression(in);
                in.expectWord("then");
                if (in.atEnd()) throw SyntaxError{"expected a statement after 'then'"};
                b.clauses.push_back(clauseAt(line.number, more, here()));
                statement(line, in, inner, true);
                b.clauses.back().end = here();
                b.block.elseBegin = b.block.elseEnd = here();
            }
            if (!(inlineOnly && in.isWord("else"))) in.expectEnd();
            // An `end if` line may close the one-line form, where no if
            // around is open for it to close.
            if (!inlineOnly) {
                in.expectEnd();
                if (!elseLines(b, inner) && context.ifBlocks == 0 && has(cursor_)) {
                    const Line& next = at(cursor_);
                    if (next.tokens.size() == 2 && Cursor(next).isWord("end") && Cursor(next).isWord("if", 1)) {
                        b.block.lastLine = next.lastNumber;
                        ++cursor_;
                    }
                }
            }
            close(b);
            return;
        }
        if (inlineOnly) throw SyntaxError{"a block 'if' must start its own line"};
        const Context inner = context.deeper(false, true);
        const BlockEnd end = block(inner, true);
        b.clauses.back().end = here();
        b.block.elseBegin = b.block.elseEnd = here();
        finishBlockIf(b, b.s.line, inner, end, false);
        close(b);
    }

    // Lines starting with else go on with a one-line if above them; an else
    // with nothing after it (or an else if ending in then) opens a block
    // that runs to end if.
    // True when an else opened a block (which its end if closed).
    bool elseLines(Building& b, const Context& inner) {
        bool finalElse = b.block.elseEnd > b.block.elseBegin;
        while (has(cursor_) && Cursor(at(cursor_)).isWord("else")) {
            const Line& elseLine = at(cursor_++);
            b.block.lastLine = elseLine.lastNumber;
            Cursor rest(elseLine, 1);
            Into into = Into::nowhere;
            bool opensBlock = false;
            try {
                if (finalElse) throw SyntaxError{"'else' after the last 'else'"};
                if (rest.takeWord("if")) {
                    // A clause whose line has more after its statement is dropped whole.
                    const ExprRef condition = expression(rest);
                    rest.expectWord("then");
                    opensBlock = rest.atEnd();
                    Clause clause = clauseAt(elseLine.number, condition, here());
                    const TreeBuilder::Mark mark = build_.mark();
                    if (!opensBlock) inlineStatement(elseLine, rest, inner);
                    try {
                        rest.expectEnd();
                    } catch (const SyntaxError&) {
                        build_.rollBack(mark);
                        throw;
                    }
                    clause.end = here();
                    b.clauses.push_back(clause);
                    into = Into::clause;
                } else {
                    // An else keeps its statement, whatever follows it.
                    finalElse = true;
                    opensBlock = rest.atEnd();
                    b.block.elseBegin = here();
                    if (!opensBlock) inlineStatement(elseLine, rest, inner);
                    b.block.elseEnd = here();
                    rest.expectEnd();
                    into = Into::orElse;
                }
            } catch (const SyntaxError& e) {
                error(elseLine.number, e.message);
            }
            if (opensBlock) {
                const int opening = elseLine.number;
                const BlockEnd end = block(inner, into != Into::nowhere);
                intoEnds(b, into);
                finishBlockIf(b, opening, inner, end, finalElse);
                return true;
            }
        }
        return false;
    }
    // The statements a block just read end where the tree now ends.
    void intoEnds(Building& b, Into into) {
        if (into == Into::clause) b.clauses.back().end = here();
        if (into == Into::orElse) b.block.elseEnd = here();
    }
    // A statement after then, else or a case label; what it added is taken
    // back when it does not parse.
    void inlineStatement(const Line& line, Cursor& in, const Context& inner) {
        const TreeBuilder::Mark mark = build_.mark();
        try {
            statement(line, in, inner, true);
        } catch (const SyntaxError&) {
            build_.rollBack(mark);
            throw;
        }
    }

    // The rest of a block if after one of its parts: else and else if lines
    // and their blocks, up to end if.
    void finishBlockIf(Building& b, int opening, const Context& inner, BlockEnd end, bool finalElse) {
        while (end == BlockEnd::elseClause) {
            const Line& elseLine = at(cursor_++);
            Cursor rest(elseLine, 1);
            Into into = Into::nowhere;
            try {
                if (finalElse) throw SyntaxError{"'else' after the last 'else'"};
                if (rest.takeWord("if")) {
                    // A clause whose line has more after its statement is dropped whole.
                    const ExprRef condition = expression(rest);
                    rest.expectWord("then");
                    Clause clause = clauseAt(elseLine.number, condition, here());
                    const TreeBuilder::Mark mark = build_.mark();
                    if (!rest.atEnd()) inlineStatement(elseLine, rest, inner);
                    try {
                        rest.expectEnd();
                    } catch (const SyntaxError&) {
                        build_.rollBack(mark);
                        throw;
                    }
                    b.clauses.push_back(clause);
                    into = Into::clause;
                } else {
                    // An else keeps its statement, whatever follows it, and
                    // the lines up to end if go to it only when it parses whole.
                    finalElse = true;
                    b.block.elseBegin = here();
                    if (!rest.atEnd()) inlineStatement(elseLine, rest, inner);
                    b.block.elseEnd = here();
                    rest.expectEnd();
                    into = Into::orElse;
                }
            } catch (const SyntaxError& e) {
                error(elseLine.number, e.message);
            }
            end = block(inner, into != Into::nowhere);
            intoEnds(b, into);
        }
        if (end == BlockEnd::endIf)
            b.block.lastLine = endLine_;
        else
            closeError(opening, end, "'if' without 'end if'");
    }

    // After "repeat".
    void repeatStatement(const Line& line, Cursor& in, const Context& context) {
        Building b = open(StmtKind::repeatWith, line);
        if (in.takeWord("with")) {
            const std::string variable = variableName(in);
            b.block.variable = build_.node(ExprKind::name, build_.name(variable));
            if (in.takeWord("in")) {
                b.s.kind = StmtKind::repeatIn;
                b.s.value = expression(in);
            } else {
                in.expectOp("=");
                b.s.value = expression(in);
                if (in.takeWord("down")) b.s.flags |= repeatDown;
                in.expectWord("to");
                b.block.limit = expression(in);
            }
        } else if (in.takeWord("while")) {
            b.s.kind = StmtKind::repeatWhile;
            b.s.value = expression(in);
        } else {
            throw SyntaxError{"expected 'repeat with' or 'repeat while'"};
        }
        in.expectEnd();
        b.roots = {{b.s.value, line.number}, {b.block.limit, line.number}};
        const Context inner = context.deeper(true);
        BlockEnd end = block(inner, true);
        // An else here belongs to no if; report it and read on to the end.
        while (end == BlockEnd::elseClause) {
            error(at(cursor_++).number, "'else' without 'if'");
            end = block(inner, true);
        }
        if (end == BlockEnd::endRepeat)
            b.block.lastLine = endLine_;
        else
            closeError(b.s.line, end, "'repeat' without 'end repeat'");
        close(b);
    }

    // After "case": EXPR of / VALUE, VALUE: ... / otherwise: ... / end case.
    void caseStatement(const Line& line, Cursor& in, const Context& context) {
        Building b = open(StmtKind::caseOf, line);
        b.s.value = expression(in);
        in.expectWord("of");
        in.expectEnd();
        b.roots = {{b.s.value, line.number}};
        const Context inner = context.deeper();
        // Before the first label, statements have nowhere to go.
        bool labelled = false;
        Into into = Into::nowhere;
        auto ended = [&] { intoEnds(b, into); };
        bool otherwise = false;
        b.block.elseBegin = b.block.elseEnd = here();
        for (;;) {
            if (!has(cursor_)) {
                ended();
                closeError(b.s.line, BlockEnd::endOfText, "'case' without 'end case'");
                break;
            }
            releaseRead();
            const Line& current = at(cursor_);
            Cursor at(current);
            if (at.isWord("on")) {
                ended();
                closeError(b.s.line, BlockEnd::onLine, "'case' without 'end case'");
                break;
            }
            ++cursor_;
            if (at.takeWord("end")) {
                ended();
                endLine_ = current.number;
                if (at.takeWord("case") && at.atEnd()) {
                    b.block.lastLine = current.lastNumber;
                } else {
                    error(current.number, "expected 'end case'");
                }
                break;
            }
            if (at.isWord("else")) {
                error(current.number, "'else' without 'if' (a case uses 'otherwise')");
                continue;
            }
            if (!isCaseLabel(current)) {
                if (!labelled) {
                    error(current.number, "expected a value and ':' to start a branch of 'case'");
                    labelled = true;
                }
                statementLine(current, at, inner, into != Into::nowhere);
                continue;
            }
            ended();
            labelled = true;
            into = Into::nowhere;
            try {
                if (otherwise) throw SyntaxError{"a branch after 'otherwise'"};
                if (at.takeWord("otherwise")) {
                    otherwise = true;
                    at.takeOp(":");
                    b.block.elseBegin = b.block.elseEnd = here();
                    into = Into::orElse;
                } else {
                    std::vector<uint32_t> values;
                    do {
                        values.push_back(expression(at));
                    } while (at.takeOp(","));
                    at.expectOp(":");
                    Clause clause = clauseAt(current.number, noExpr, here());
                    clause.values = build_.list(values);
                    b.clauses.push_back(clause);
                    into = Into::clause;
                }
                if (!at.atEnd()) {
                    inlineStatement(current, at, inner);
                    at.expectEnd();
                }
            } catch (const SyntaxError& e) {
                // A label that was read keeps its branch.
                error(current.number, e.message);
            }
            ended();
        }
        close(b);
    }

    void closeError(int opening, BlockEnd end, const char* message) {
        if (end == BlockEnd::endOfText || end == BlockEnd::onLine) {
            if (end == BlockEnd::endOfText) program_.incomplete = true;
            error(opening, message);
            return;
        }
        const char* found = end == BlockEnd::endIf       ? "'end if'"
                            : end == BlockEnd::endRepeat ? "'end repeat'"
                            : end == BlockEnd::endCase   ? "'end case'"
                                                         : "'end'";
        const std::string expected = std::string(message).substr(std::string(message).find("without ") + 8);
        error(endLine_, std::string(found) + " where " + expected + " was expected");
    }

    Program& program_;
    Tree& tree_;
    TreeBuilder build_;
    std::string_view source_;
    Charset literals_;
    size_t next_ = 0;  // where the next line to read starts
    int nextNumber_;
    bool sourceDone_ = false;
    std::deque<Line> window_;  // the lines read and not yet let go, from windowBase_
    size_t windowBase_ = 0;
    std::vector<std::shared_ptr<Handler>> handlers_;
    std::unordered_map<std::string, int> handlerLines_;  // each handler's name, with its line
    size_t cursor_ = 0;
    int endLine_ = 0;
};

}  // namespace
}  // namespace parsing

std::string_view CharArena::copy(std::string_view text) {
    constexpr size_t chunkBytes = size_t{16} << 10;
    if (text.empty()) return {};
    char* at = nullptr;
    if (text.size() > chunkBytes / 4) {
        // A long text takes a chunk of its own, before the one being filled.
        chunks_.insert(chunks_.end() - (chunks_.empty() ? 0 : 1), std::make_unique_for_overwrite<char[]>(text.size()));
        at = (chunks_.size() > 1 ? chunks_.end() - 2 : chunks_.end() - 1)->get();
    } else {
        if (text.size() > freeBytes_) {
            chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunkBytes));
            free_ = chunks_.back().get();
            freeBytes_ = chunkBytes;
        }
        at = free_;
        free_ += text.size();
        freeBytes_ -= text.size();
    }
    std::memcpy(at, text.data(), text.size());
    return {at, text.size()};
}

int32_t Tree::lastLine(uint32_t statement) const {
    const Stmt& s = statements[statement];
    if (s.kind == StmtKind::ifThen || s.kind == StmtKind::caseOf || s.kind == StmtKind::repeatWith ||
        s.kind == StmtKind::repeatIn || s.kind == StmtKind::repeatWhile)
        return blocks[s.target].lastLine;
    const Notes* n = notesOf(statement);
    return n ? n->lastLine : s.line;
}

const Notes* Tree::notesOf(uint32_t statement) const {
    if (!(statements[statement].flags & hasNotes)) return nullptr;
    const auto found = std::lower_bound(notes.begin(), notes.end(), statement,
                                        [](const Notes& n, uint32_t s) { return n.statement < s; });
    return found != notes.end() && found->statement == statement ? &*found : nullptr;
}

std::string Program::sourceOf(int from, int to) const {
    // Where each line lies is found once, when first asked.
    if (lines.empty()) {
        size_t i = 0;
        for (;;) {
            size_t stop = source.find_first_of("\r\n", i);
            if (stop == std::string::npos) stop = source.size();
            lines.emplace_back(i, stop - i);
            if (stop == source.size()) break;
            i = stop + ((source[stop] == '\r' && stop + 1 < source.size() && source[stop + 1] == '\n') ? 2 : 1);
        }
    }
    std::string text;
    for (int n = from; n <= to; ++n) {
        const int at = n - firstLine;
        if (at < 0 || at >= static_cast<int>(lines.size())) continue;
        const auto& line = lines[static_cast<size_t>(at)];
        text.append(source, line.first, line.second);
        text += '\n';
    }
    return text;
}

Program parseScript(std::string source, int firstLine, Charset literals) {
    Program program;
    program.tree = std::make_shared<Tree>();
    // A UTF-8 byte-order mark is no part of the script.
    if (source.compare(0, 3, "\xEF\xBB\xBF") == 0) source.erase(0, 3);
    program.source = std::move(source);
    parsing::Parser parser(firstLine, literals, program);
    parser.parse();
    std::stable_sort(program.errors.begin(), program.errors.end(),
                     [](const ParseError& a, const ParseError& b) { return a.line < b.line; });
    return program;
}

}  // namespace tarvex::lingo
