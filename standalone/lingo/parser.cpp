// The parser: each line is cut into tokens, then statements are read line by
// line, and expressions by the expression parser. A syntax error drops its
// line (or the whole block a bad header opens) and parsing goes on. Runs of
// `else if` are read in a loop into one node; only nesting recurses, and
// nesting is bounded.
#include <algorithm>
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
bool isUnsupportedStatement(const std::string& word) {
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
        : program_(program), source_(program.source), literals_(literals), nextNumber_(firstLine) {
        program_.firstLine = firstLine;
    }

    void parse() {
        std::vector<std::string> scriptGlobals;
        for (;;) {
            const BlockEnd end = block(Context{}, program_.statements);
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
        for (const Stmt& s : program_.statements)
            if (s.kind == StmtKind::global) scriptGlobals.insert(scriptGlobals.end(), s.names.begin(), s.names.end());
        for (auto& h : handlers_) {
            h->scriptGlobals = scriptGlobals;
            program_.handlers.push_back(std::move(h));
        }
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
                    line.tokens.insert(line.tokens.end(), tokens.begin(), tokens.end());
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

    // The properties a statement reads that the workbench lacks (in its
    // own expressions, not in the statements it holds): each is refused,
    // unless a handler stands in.
    void refuseProperties(Stmt& s) {
        std::vector<std::pair<const Expr*, int>> pending;
        for (const Expr* e : {s.value.get(), s.limit.get(), s.target.get()})
            if (e) pending.emplace_back(e, s.line);
        for (const Clause& c : s.clauses) {
            if (c.condition) pending.emplace_back(c.condition.get(), c.line);
            for (const ExprPtr& v : c.values) pending.emplace_back(v.get(), c.line);
        }
        while (!pending.empty()) {
            const auto [e, line] = pending.back();
            pending.pop_back();
            if (e->kind == ExprKind::theProperty && !isProperty(e->key)) {
                error(line, "'the " + e->text + "' is not supported: " + notSupported, e->key);
                s.standIns.push_back(e->key);
            }
            for (const ExprPtr& operand : e->operands)
                if (operand) pending.emplace_back(operand.get(), line);
        }
    }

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
    // line (read) or the end of the text.
    BlockEnd block(const Context& context, std::vector<Stmt>& out) {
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
            statementLine(line, in, context, out);
        }
        return BlockEnd::endOfText;
    }

    // on NAME [PARAMETER, ...] ... end [NAME]
    void handler() {
        const Line& line = at(cursor_++);
        Cursor in(line, 1);
        auto h = std::make_shared<Handler>();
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
        const Context context{0, 0, true, 0};
        for (;;) {
            const BlockEnd end = block(context, h->body);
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
        if (good) {
            handlerLines_.emplace(h->key, h->line);
            handlers_.push_back(std::move(h));
        }
    }

    void statementLine(const Line& line, Cursor& in, const Context& context, std::vector<Stmt>& out) {
        const bool block = opensBlock(line);
        try {
            if (context.depth >= maxBlockDepth && block) throw SyntaxError{"blocks are nested too deeply"};
            statement(line, in, context, out, false);
        } catch (const SyntaxError& e) {
            error(line.number, valueAlone(line) ? hint(line) : e.message);
            // A bad header still owns its block: skip to its end.
            if (block) skipBlock();
        }
    }

    // A line that is one expression and nothing else, as one typed to see a value.
    static bool valueAlone(const Line& line) {
        try {
            Cursor whole(line);
            readExpression(whole);
            return whole.atEnd();
        } catch (const SyntaxError&) {
            return false;
        }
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
    void statement(const Line& line, Cursor& in, const Context& context, std::vector<Stmt>& out, bool inlineOnly) {
        Stmt s;
        s.line = line.number;
        s.lastLine = line.lastNumber;
        const Token& first = in.peek();
        if (in.takeWord("put")) {
            s.kind = StmtKind::put;
            s.value = expression(in);
            if (in.isWord("into") || in.isWord("after") || in.isWord("before")) {
                s.kind = StmtKind::putInto;
                s.op = in.take().key;
                s.target = expression(in);
                if (!isPutTarget(*s.target))
                    throw SyntaxError{"put ... " + s.op + " needs a variable, or a chunk of one (char 2 of s)"};
            }
        } else if (in.takeWord("delete")) {
            s.kind = StmtKind::deleteChunk;
            s.target = expression(in);
            if (s.target->kind == ExprKind::name || !isPutTarget(*s.target))
                throw SyntaxError{"delete needs a chunk of a variable (char 1 of s, the last item of s)"};
        } else if (in.takeWord("set")) {
            s.kind = StmtKind::assign;
            if (in.peek().kind == TokenKind::word && isKeyword(in.peek().key) && in.peek().key != "the")
                throw SyntaxError{"'" + in.peek().text + "' cannot be a variable name"};
            s.target = postfix(in);
            if (!in.takeOp("=")) in.expectWord("to");
            checkTarget(*s.target);
            s.value = expression(in);
        } else if (in.isWord("if")) {
            in.take();
            ifStatement(line, in, context, out, inlineOnly);
            return;
        } else if (in.isWord("repeat") || in.isWord("case")) {
            if (inlineOnly) throw SyntaxError{"'" + in.peek().text + "' must start its own line"};
            if (in.take().key == "repeat")
                repeatStatement(line, in, context, out);
            else
                caseStatement(line, in, context, out);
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
            do {
                s.names.push_back(variableName(in));
            } while (in.takeOp(",") && !in.atEnd());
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
            error(line.number, refusal, s.value->key);
            s.standIns.push_back(s.value->key);
            refuseProperties(s);
            out.push_back(std::move(s));
            return;
        } else if (first.kind == TokenKind::word && !isKeyword(first.key) && !in.isOp("=", 1) && !in.isOp("(", 1) &&
                   !in.isOp("[", 1) && !in.isOp(".", 1)) {
            commandCall(in, s, inlineOnly);
        } else if (first.kind == TokenKind::word && (!isKeyword(first.key) || first.key == "the")) {
            ExprPtr head = postfix(in);
            if (in.takeOp("=")) {
                checkTarget(*head);
                s.kind = StmtKind::assign;
                s.target = std::move(head);
                s.value = expression(in);
            } else if (head->kind == ExprKind::call || head->kind == ExprKind::dotCall) {
                s.kind = StmtKind::call;
                s.value = std::move(head);
            } else {
                throw SyntaxError{"a value alone is not a statement: use put to show a value, or = to set it"};
            }
        } else {
            throw SyntaxError{"expected a statement, found " + describe(first)};
        }
        // After "then", an "else" on the same line ends the statement.
        if (!(inlineOnly && in.isWord("else"))) in.expectEnd();
        refuseProperties(s);
        out.push_back(std::move(s));
    }

    // The command form of a call: NAME [ARG, ARG...].
    void commandCall(Cursor& in, Stmt& s, bool inlineOnly) {
        s.kind = StmtKind::call;
        s.value = makeExpr(ExprKind::call);
        const Token& name = in.take();
        s.value->text = name.text;
        s.value->key = name.key;
        if (!in.atEnd() && !(inlineOnly && in.isWord("else"))) {
            do {
                s.value->operands.push_back(expression(in));
            } while (in.takeOp(",") && !in.atEnd() && !(inlineOnly && in.isWord("else")));
        }
    }

    // A variable, or a chunk of a variable, or a chunk of such a chunk.
    static bool isPutTarget(const Expr& target) {
        const Expr* e = &target;
        while (e->kind == ExprKind::chunk || e->kind == ExprKind::lastChunk) e = e->operands.back().get();
        return e->kind == ExprKind::name;
    }

    static void checkTarget(const Expr& e) {
        switch (e.kind) {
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

    ExprPtr expression(Cursor& in) { return readExpression(in); }
    ExprPtr postfix(Cursor& in) { return readOperand(in); }

    // After "if".
    void ifStatement(const Line& line, Cursor& in, const Context& context, std::vector<Stmt>& out, bool inlineOnly) {
        Stmt s;
        s.kind = StmtKind::ifThen;
        s.line = line.number;
        s.lastLine = line.lastNumber;
        s.clauses.emplace_back();
        s.clauses.back().line = line.number;
        s.clauses.back().condition = expression(in);
        in.expectWord("then");
        if (!in.atEnd()) {
            // if EXPR then STATEMENT [else if EXPR then STATEMENT]... [else STATEMENT], on one line.
            if (context.depth >= maxBlockDepth) throw SyntaxError{"blocks are nested too deeply"};
            const Context inner = context.deeper(false, true);
            statement(line, in, inner, s.clauses.back().body, true);
            while (in.takeWord("else")) {
                if (in.atEnd()) throw SyntaxError{"expected a statement after 'else'"};
                if (!in.takeWord("if")) {
                    statement(line, in, inner, s.orElse, true);
                    break;
                }
                Clause clause;
                clause.line = line.number;
                clause.condition = expression(in);
                in.expectWord("then");
                if (in.atEnd()) throw SyntaxError{"expected a statement after 'then'"};
                statement(line, in, inner, clause.body, true);
                s.clauses.push_back(std::move(clause));
            }
            if (!(inlineOnly && in.isWord("else"))) in.expectEnd();
            // An `end if` line may close the one-line form, where no if
            // around is open for it to close.
            if (!inlineOnly) {
                in.expectEnd();
                if (!elseLines(s, inner) && context.ifBlocks == 0 && has(cursor_)) {
                    const Line& next = at(cursor_);
                    if (next.tokens.size() == 2 && Cursor(next).isWord("end") && Cursor(next).isWord("if", 1)) {
                        s.lastLine = next.lastNumber;
                        ++cursor_;
                    }
                }
            }
            refuseProperties(s);
            out.push_back(std::move(s));
            return;
        }
        if (inlineOnly) throw SyntaxError{"a block 'if' must start its own line"};
        const Context inner = context.deeper(false, true);
        const BlockEnd end = block(inner, s.clauses.back().body);
        finishBlockIf(s, s.line, inner, end, false);
        refuseProperties(s);
        out.push_back(std::move(s));
    }

    // Lines starting with else go on with a one-line if above them; an else
    // with nothing after it (or an else if ending in then) opens a block
    // that runs to end if.
    // True when an else opened a block (which its end if closed).
    bool elseLines(Stmt& s, const Context& inner) {
        bool finalElse = !s.orElse.empty();
        while (has(cursor_) && Cursor(at(cursor_)).isWord("else")) {
            const Line& elseLine = at(cursor_++);
            s.lastLine = elseLine.lastNumber;
            Cursor rest(elseLine, 1);
            std::vector<Stmt> discarded;
            std::vector<Stmt>* target = &discarded;
            bool opensBlock = false;
            try {
                if (finalElse) throw SyntaxError{"'else' after the last 'else'"};
                if (rest.takeWord("if")) {
                    Clause clause;
                    clause.line = elseLine.number;
                    clause.condition = expression(rest);
                    rest.expectWord("then");
                    opensBlock = rest.atEnd();
                    if (!opensBlock) statement(elseLine, rest, inner, clause.body, true);
                    rest.expectEnd();
                    s.clauses.push_back(std::move(clause));
                    target = &s.clauses.back().body;
                } else {
                    finalElse = true;
                    opensBlock = rest.atEnd();
                    if (!opensBlock) statement(elseLine, rest, inner, s.orElse, true);
                    rest.expectEnd();
                    target = &s.orElse;
                }
            } catch (const SyntaxError& e) {
                error(elseLine.number, e.message);
            }
            if (opensBlock) {
                const int opening = elseLine.number;
                const BlockEnd end = block(inner, *target);
                finishBlockIf(s, opening, inner, end, finalElse);
                return true;
            }
        }
        return false;
    }

    // The rest of a block if after one of its parts: else and else if lines
    // and their blocks, up to end if.
    void finishBlockIf(Stmt& s, int opening, const Context& inner, BlockEnd end, bool finalElse) {
        while (end == BlockEnd::elseClause) {
            const Line& elseLine = at(cursor_++);
            Cursor rest(elseLine, 1);
            std::vector<Stmt> discarded;
            std::vector<Stmt>* target = &discarded;
            try {
                if (finalElse) throw SyntaxError{"'else' after the last 'else'"};
                if (rest.takeWord("if")) {
                    Clause clause;
                    clause.line = elseLine.number;
                    clause.condition = expression(rest);
                    rest.expectWord("then");
                    if (!rest.atEnd()) statement(elseLine, rest, inner, clause.body, true);
                    rest.expectEnd();
                    s.clauses.push_back(std::move(clause));
                    target = &s.clauses.back().body;
                } else {
                    finalElse = true;
                    if (!rest.atEnd()) statement(elseLine, rest, inner, s.orElse, true);
                    rest.expectEnd();
                    target = &s.orElse;
                }
            } catch (const SyntaxError& e) {
                error(elseLine.number, e.message);
            }
            end = block(inner, *target);
        }
        if (end == BlockEnd::endIf)
            s.lastLine = endLine_;
        else
            closeError(opening, end, "'if' without 'end if'");
    }

    // After "repeat".
    void repeatStatement(const Line& line, Cursor& in, const Context& context, std::vector<Stmt>& out) {
        Stmt s;
        s.line = line.number;
        s.lastLine = line.lastNumber;
        if (in.takeWord("with")) {
            s.name = variableName(in);
            if (in.takeWord("in")) {
                s.kind = StmtKind::repeatIn;
                s.value = expression(in);
            } else {
                s.kind = StmtKind::repeatWith;
                in.expectOp("=");
                s.value = expression(in);
                s.down = in.takeWord("down");
                in.expectWord("to");
                s.limit = expression(in);
            }
        } else if (in.takeWord("while")) {
            s.kind = StmtKind::repeatWhile;
            s.value = expression(in);
        } else {
            throw SyntaxError{"expected 'repeat with' or 'repeat while'"};
        }
        in.expectEnd();
        const Context inner = context.deeper(true);
        BlockEnd end = block(inner, s.body);
        // An else here belongs to no if; report it and read on to the end.
        while (end == BlockEnd::elseClause) {
            error(at(cursor_++).number, "'else' without 'if'");
            end = block(inner, s.body);
        }
        if (end == BlockEnd::endRepeat)
            s.lastLine = endLine_;
        else
            closeError(s.line, end, "'repeat' without 'end repeat'");
        refuseProperties(s);
        out.push_back(std::move(s));
    }

    // After "case": EXPR of / VALUE, VALUE: ... / otherwise: ... / end case.
    void caseStatement(const Line& line, Cursor& in, const Context& context, std::vector<Stmt>& out) {
        Stmt s;
        s.kind = StmtKind::caseOf;
        s.line = line.number;
        s.lastLine = line.lastNumber;
        s.value = expression(in);
        in.expectWord("of");
        in.expectEnd();
        const Context inner = context.deeper();
        std::vector<Stmt> discarded;
        std::vector<Stmt>* target = nullptr;
        bool otherwise = false;
        for (;;) {
            if (!has(cursor_)) {
                closeError(s.line, BlockEnd::endOfText, "'case' without 'end case'");
                break;
            }
            releaseRead();
            const Line& current = at(cursor_);
            Cursor at(current);
            if (at.isWord("on")) {
                closeError(s.line, BlockEnd::onLine, "'case' without 'end case'");
                break;
            }
            ++cursor_;
            if (at.takeWord("end")) {
                endLine_ = current.number;
                if (at.takeWord("case") && at.atEnd()) {
                    s.lastLine = current.lastNumber;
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
                if (!target) {
                    error(current.number, "expected a value and ':' to start a branch of 'case'");
                    target = &discarded;
                }
                statementLine(current, at, inner, *target);
                continue;
            }
            target = &discarded;
            try {
                if (otherwise) throw SyntaxError{"a branch after 'otherwise'"};
                if (at.takeWord("otherwise")) {
                    otherwise = true;
                    at.takeOp(":");
                    target = &s.orElse;
                } else {
                    Clause clause;
                    clause.line = current.number;
                    do {
                        clause.values.push_back(expression(at));
                    } while (at.takeOp(","));
                    at.expectOp(":");
                    s.clauses.push_back(std::move(clause));
                    target = &s.clauses.back().body;
                }
                if (!at.atEnd()) {
                    statement(current, at, inner, *target, true);
                    at.expectEnd();
                }
            } catch (const SyntaxError& e) {
                error(current.number, e.message);
            }
        }
        refuseProperties(s);
        out.push_back(std::move(s));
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
