// The parser: each line is cut into tokens as it is come to, then read as a
// statement, its expressions by the expression parser, into the script's
// tree (the blocks if, repeat and case open are read in block_parser.cpp). A
// syntax error drops its line (or the whole block a bad header opens) and
// parsing goes on: what the line added to the tree is taken back. Only
// nesting recurses, and nesting is bounded.
#include <algorithm>

#include "lexer.h"
#include "properties.h"
#include "statement_parser.h"
#include "syntax.h"

namespace tarvex::lingo {

namespace parsing {
namespace {

// parse() keeps calling block(), which reads lines until it meets one that its caller must deal
// with and names that line by a BlockEnd. loadLine() fills the window those lines come from,
// joining continued ones. Other lines go through statementLine(), which marks the tree, lets
// statement() build on it and rolls back to the mark on a SyntaxError. place() writes each
// finished statement into the flat tree_.statements with the index where its nested statements
// end. A refusal of an unsupported name is recorded at once but settled at the end of parse(),
// when the script's handlers are known.
constexpr const char* notSupported = "tarvex runs the file-handling part of Lingo (see docs/lingo.md)";

// Statements of the host's language that this workbench does not run.
bool isUnsupportedStatement(std::string_view word) {
    // Compared with a token's key, so a word added here must be in lower case. statement() still
    // reads such a word as a variable or a call when = or ( follows it.
    static const char* const words[] = {"tell",  "property", "go",     "play",    "sprite",     "member",
                                        "field", "window",   "menu",   "castlib", "pass",       "open",
                                        "close", "do",       "hilite", "new",     "updatestage"};
    return std::any_of(std::begin(words), std::end(words), [&](const char* k) { return word == k; });
}

// Judges by the first and the last token alone: `if a then` opens a block, `if a then put b` does
// not, and repeat does whatever follows it. A line can lack tokens altogether, when a lone
// continuation sign had nothing after it to join.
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

}  // namespace

void Parser::parse() {
    for (;;) {
        const BlockEnd end = block(Context{}, true);
        if (end == BlockEnd::endOfText) break;
        if (end == BlockEnd::onLine) {
            handler();
        } else if (end == BlockEnd::elseClause) {
            // block() leaves the cursor on an else line, so it must be stepped over here or the
            // loop would meet it for ever. A stray end line has already been passed.
            error(at(cursor_).number, "'else' without 'if'");
            ++cursor_;
        } else {
            strayEnd(end);
        }
    }
    // The global lines outside the handlers declare their names in every handler.
    for (uint32_t i = 0; i < tree_.statements.size(); i = tree_.statements[i].end) {
        // The step to `end` jumps over whatever is nested in a statement, so a global line inside
        // a handler is not taken for an outer one.
        const Stmt& s = tree_.statements[i];
        if (s.kind != StmtKind::global) continue;
        for (uint32_t k = 0; k < tree_.countOf(s.target); ++k)
            tree_.scriptGlobals.emplace_back(tree_.names[tree_.item(s.target, k)].key);
    }
    // A handler of the script stands in for a name the workbench refuses.
    auto standsIn = [&](const ParseError& e) { return !e.standIn.empty() && firstHandler(e.standIn) != nullptr; };
    // This has to come before the handlers are moved out below: firstHandler() reads names through
    // handlers_, whose pointers are null after the move.
    program_.errors.erase(std::remove_if(program_.errors.begin(), program_.errors.end(), standsIn),
                          program_.errors.end());
    program_.handlers.reserve(program_.handlers.size() + handlers_.size());
    for (auto& h : handlers_) program_.handlers.push_back(std::move(h));
}

bool Parser::loadLine() {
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
            // Without the sign the joined tokens read as if they stood on one line. A source line
            // holding the sign alone still starts a Line, so the statement is numbered from there.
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
            // The failing source line adds no tokens. What was joined before it is handed on as it
            // stands, since goesOn is now false; with nothing before it, the loop goes on to the
            // next source line.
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

void Parser::refuseProperties(const std::vector<std::pair<ExprRef, int>>& roots, std::vector<std::string>& standIns) {
    std::vector<std::pair<ExprRef, int>> pending;
    for (const auto& root : roots)
        if (root.first != noExpr) pending.push_back(root);
    while (!pending.empty()) {
        // Taken by value: the pop and the operands pushed below would leave a reference into
        // `pending` dangling.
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

void Parser::place(uint32_t index, Stmt s, int lastLine, std::vector<std::string> standIns) {
    s.end = tree_.statements.size();
    if (lastLine != s.line || !standIns.empty()) {
        s.flags |= hasNotes;
        tree_.notes.push_back(Notes{index, lastLine, std::move(standIns)});
    }
    tree_.statements[index] = s;
}

void Parser::strayEnd(BlockEnd end) {
    const char* message = end == BlockEnd::endIf       ? "'end if' without 'if'"
                          : end == BlockEnd::endRepeat ? "'end repeat' without 'repeat'"
                          : end == BlockEnd::endCase   ? "'end case' without 'case'"
                                                       : "'end' without 'on'";
    // block() has already moved past the end line, so its number comes from endLine_ and not from
    // the cursor.
    error(endLine_, message);
}

// An else or on line is left under the cursor for the caller to read or pass further up; an end
// line is consumed. The caller compares the result with the end it waits for. With `keep` false
// each statement is still parsed, so that its errors are recorded, and then taken out of the tree
// again.
BlockEnd Parser::block(const Context& context, bool keep) {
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
            // Words left over, as in `end if x`, make the line an error that closes nothing: the
            // block reads on.
            error(line.number, "expected 'end', 'end if', 'end repeat' or 'end case', found " + describe(in.peek()));
            continue;
        }
        statementLine(line, in, context, keep);
    }
    return BlockEnd::endOfText;
}

// The index stores numbers only, so number i must stay the position of that handler in handlers_.
// The result is null for a name not defined so far, and otherwise points to an object that
// handlers_ owns.
const Handler* Parser::firstHandler(std::string_view key) const {
    const uint32_t found = handlerNames_.find(key, [&](uint32_t i) { return std::string_view(handlers_[i]->key); });
    return found == NameIndex::none ? nullptr : handlers_[found].get();
}

// Reads an on line and the body below it. After a bad header the body is still read up to its end,
// or its lines would be taken for statements outside the handlers. Of two handlers with the same
// key the first one stays.
void Parser::handler() {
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
        if (const Handler* first = firstHandler(h->key))
            throw SyntaxError{"a second handler '" + h->name + "' (the first is on line " +
                              std::to_string(first->line) + ")"};
    } catch (const SyntaxError& e) {
        error(line.number, e.message);
        good = false;
    }
    // The handler's slot comes before its body, so `begin` is the index of the first body
    // statement. place() fills the slot after the body is read.
    const uint32_t index = reserve();
    h->begin = tree_.statements.size();
    // A handler that is not defined is read for its errors alone.
    const Context context{0, 0, true, 0};
    for (;;) {
        const BlockEnd end = block(context, good);
        if (end == BlockEnd::endHandler) break;
        if (end == BlockEnd::endOfText || end == BlockEnd::onLine) {
            // An on line stays under the cursor, and parse() starts the next handler from it. Only
            // running out of text marks the program incomplete.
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
    // The number the handler will have once it is pushed below; UINT32_MAX stands for a handler
    // that is not defined.
    s.value = static_cast<uint32_t>(good ? handlers_.size() : UINT32_MAX);
    place(index, s, h->line, {});
    if (good) {
        handlers_.push_back(std::move(h));
        try {
            // A handler that is in handlers_ but not in the index could not be found by name, so
            // the push is undone when add() throws.
            handlerNames_.add(handlers_.back()->key, static_cast<uint32_t>(handlers_.size() - 1));
        } catch (...) {
            handlers_.pop_back();
            throw;
        }
    }
}

// A SyntaxError from the line stops here, and the lines after it are parsed as usual. The depth
// limit is tested only for a line that opens a block, since those are what make block() recurse.
void Parser::statementLine(const Line& line, Cursor& in, const Context& context, bool keep) {
    const bool block = opensBlock(line);
    const TreeBuilder::Mark mark = build_.mark();
    try {
        if (context.depth >= maxBlockDepth && block) throw SyntaxError{"blocks are nested too deeply"};
        statement(line, in, context, false);
    } catch (const SyntaxError& e) {
        build_.rollBack(mark);
        // `3 + 4` fails as a statement but reads as a whole expression, so the message becomes the
        // advice to write `put 3 + 4`.
        error(line.number, valueAlone(line) ? hint(line) : e.message);
        // A bad header still owns its block: skip to its end.
        if (block) skipBlock();
    }
    if (!keep) build_.rollBack(mark);
}

// Tries the line as a single expression that uses up its tokens. The nodes of this trial are
// rolled back whether it succeeds or fails, and a SyntaxError merely means no.
bool Parser::valueAlone(const Line& line) {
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

std::string Parser::hint(const Line& line) const {
    std::string text = program_.sourceOf(line.number, line.lastNumber);
    // A continued statement spans several source lines; blanks in place of their line ends keep
    // the message on one line.
    std::replace(text.begin(), text.end(), '\n', ' ');
    const size_t first = text.find_first_not_of(" \t");
    text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") + 1 - first);
    return "a value alone is not a statement: use put to show a value (put " + text + ")";
}

// `open` starts at 1 for the block whose header failed. If `if a then`, `end if` and `end repeat`
// follow a bad repeat, it goes to 2, 1 and 0. Which kind of end closes which header is not
// compared. An on line or a handler's end stops the skip without being consumed, so that block()
// still sees it.
void Parser::skipBlock() {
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
    // The early stops above return, so `open` is over 0 here only when the text ran out inside the
    // block.
    if (open > 0) program_.incomplete = true;
}

// Picks the kind of statement by the first word and, for a name, by the token after it.
// `inlineOnly` is set for a statement on the same line as its then: there an else ends it, and
// repeat and case are refused. The if, repeat and case forms are handed to their own methods; the
// others take a slot only after the whole line has been read.
void Parser::statement(const Line& line, Cursor& in, const Context& context, bool inlineOnly) {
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
        // isPutTarget() accepts a bare variable too, as put needs, so it is ruled out here:
        // `delete s` is an error, `delete char 1 of s` is not.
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
        // A bare exit leaves the handler. next has no such form, so it goes to the other branch,
        // where the word repeat is demanded.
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
        // The line need not have the form of a call at all, so a syntax error in it gives way to
        // the refusal.
        try {
            commandCall(in, s, inlineOnly);
            if (!(inlineOnly && in.isWord("else"))) in.expectEnd();
        } catch (const SyntaxError&) {
            throw SyntaxError{refusal};
        }
        const std::string key(tree_.nameOf(tree_.expr(s.value)).key);
        // Recorded even though a handler of this name may come further down; parse() drops the
        // error if one does. The statement is kept as a call for that case.
        error(line.number, refusal, key);
        standIns.push_back(key);
        refuseProperties({{s.value, s.line}}, standIns);
        place(reserve(), s, line.lastNumber, std::move(standIns));
        return;
    } else if (first.kind == TokenKind::word && !isKeyword(first.key) && !in.isOp("=", 1) && !in.isOp("(", 1) &&
               !in.isOp("[", 1) && !in.isOp(".", 1)) {
        // A name with none of = ( [ . after it is a call without parentheses: `show a, b` passes
        // two arguments, `show` alone passes none.
        commandCall(in, s, inlineOnly);
    } else if (first.kind == TokenKind::word && (!isKeyword(first.key) || first.key == "the")) {
        // postfix() leaves an = unread, so `l[1] = 2` gives the head `l[1]` and an assignment.
        // `f(1)` becomes a call, and `l[1]` alone is refused.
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
    // The target of a global statement is a list of names and not an expression, so it must not be
    // walked as one.
    refuseProperties({{s.value, s.line}, {s.kind == StmtKind::global ? noExpr : s.target, s.line}}, standIns);
    place(reserve(), s, line.lastNumber, std::move(standIns));
}

// True for `s = s & a && b`: a plain variable set to a chain that starts with itself and only
// concatenates. `s = a & s` is not one. Operands after the first are not examined, so `s = s & s`
// counts as well.
bool Parser::appendsToItself(const Stmt& s) const {
    if (kindOf(s.target) != ExprKind::name || kindOf(s.value) != ExprKind::chain) return false;
    const Expr& value = tree_.expr(s.value);
    const ExprRef first = tree_.item(value.b, 0);
    if (kindOf(first) != ExprKind::name ||
        tree_.nameOf(tree_.expr(first)).key != tree_.nameOf(tree_.expr(s.target)).key)
        return false;
    for (uint32_t i = 1; i < tree_.countOf(value.b); ++i) {
        // The operator before operand i lies at value.b + 2 * i: with three operands, the entries
        // at value.b + 2 and value.b + 4 are read.
        const auto op = static_cast<Op>(tree_.lists[value.b + 2 * i]);
        if (op != Op::concat && op != Op::concatSpace) return false;
    }
    return true;
}

void Parser::commandCall(Cursor& in, Stmt& s, bool inlineOnly) {
    s.kind = StmtKind::call;
    const Token& name = in.take();
    const uint32_t named = build_.name(name.text);
    std::vector<uint32_t> items;
    if (!in.atEnd() && !(inlineOnly && in.isWord("else"))) {
        do {
            // Collected here first, because an argument may itself build lists in the tree while
            // it is read. A comma at the end of the arguments is accepted.
            items.push_back(expression(in));
        } while (in.takeOp(",") && !in.atEnd() && !(inlineOnly && in.isWord("else")));
    }
    s.value = build_.node(ExprKind::call, named, build_.list(items));
}

// Follows the chunks down to what they are cut from: `char 2 of word 3 of s` takes two steps and
// ends at s. A chunk of a list element, such as `char 1 of l[2]`, ends at an index and is refused.
bool Parser::isPutTarget(ExprRef target) const {
    ExprRef e = target;
    while (kindOf(e) == ExprKind::chunk || kindOf(e) == ExprKind::lastChunk) {
        const Expr& c = tree_.expr(e);
        e = c.kind == ExprKind::chunk ? c.c : c.a;
    }
    return kindOf(e) == ExprKind::name;
}

// Looks at the kind of expression only, so `the date` passes as a target here; setTheProperty() is
// what refuses it.
void Parser::checkTarget(ExprRef e) const {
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

// Returns the key and not the text as written, so parameters and globals are stored under the form
// that names are compared in.
std::string Parser::variableName(Cursor& in) {
    const Token& t = in.take();
    if (t.kind != TokenKind::word) throw SyntaxError{"expected a variable name, found " + describe(t)};
    if (isKeyword(t.key)) throw SyntaxError{"'" + t.text + "' cannot be a variable name"};
    return t.key;
}

}  // namespace parsing

// The source is moved into the program before the parser is made, because messages quote the
// script from there. The byte-order mark goes first, so it is neither read as a token nor quoted.
Program parseScript(std::string source, int firstLine, Charset literals) {
    Program program;
    program.tree = std::make_shared<Tree>();
    // A UTF-8 byte-order mark is no part of the script.
    if (source.compare(0, 3, "\xEF\xBB\xBF") == 0) source.erase(0, 3);
    program.source = std::move(source);
    parsing::Parser parser(firstLine, literals, program);
    parser.parse();
    // Errors are not recorded in line order: a missing end is reported on the handler's first line
    // after the errors of its body. The stable sort keeps errors of one line in the order they
    // were found.
    std::stable_sort(program.errors.begin(), program.errors.end(),
                     [](const ParseError& a, const ParseError& b) { return a.line < b.line; });
    return program;
}

}  // namespace tarvex::lingo
