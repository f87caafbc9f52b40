// The blocks of the statement parser: if (its one-line form, its else and
// else if lines and their blocks), repeat and case. Each is read into a
// statement whose clauses go to the tree when it is done; an error inside
// drops only the line it is on.
#include "lexer.h"
#include "statement_parser.h"

namespace tarvex::lingo::parsing {
namespace {

// A case label line: values (or otherwise) and a colon outside any brackets.
bool isCaseLabel(const Line& line) {
    // The first word alone decides here, with no look for a colon, because caseStatement takes the
    // colon after `otherwise` as optional.
    if (!line.tokens.empty() && line.tokens.front().kind == TokenKind::word && line.tokens.front().key == "otherwise")
        return true;
    // Depth keeps the colons of property lists from counting: in `[#a: 1]` the colon is met at
    // depth 1 and skipped, while in `f(1), 2:` it is met at depth 0 and makes the line a label.
    int depth = 0;
    for (const Token& t : line.tokens) {
        if (t.kind != TokenKind::op) continue;
        if (t.text == "(" || t.text == "[") ++depth;
        if (t.text == ")" || t.text == "]") --depth;
        if (t.text == ":" && depth == 0) return true;
    }
    return false;
}

}  // namespace

// The statement's index is reserved before anything inside it is read, so the statement comes
// ahead of its body; close() fills that place once the block is known. Until an end line is found,
// the last line is the header's own.
Parser::Building Parser::open(StmtKind kind, const Line& line) {
    Building b{reserve(), statementAt(kind, line.number), Block{}, {}, {}, {}};
    b.block = Block{line.lastNumber, 0, 0, 0, 0, noExpr, noExpr};
    return b;
}

// Clauses wait in the Building and go to the tree together, because a block's clauses must lie
// side by side: readers take `clauses` plus a count. If an outer `if` with two clauses holds an
// inner one with one clause, the inner block closes first and takes index 0, and the outer gets
// start 1 and count 2.
void Parser::close(Building& b) {
    for (const Clause& c : b.clauses) {
        b.roots.emplace_back(c.condition, c.line);
        // A clause without a condition is a case branch. Its values stand in a list, and each is
        // checked as a root of its own under the label's line.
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

// What follows `then` picks the form: more text on the line means the one-line form, nothing means
// a block up to `end if`. With `inlineOnly` the `if` stands inside another statement's line, so it
// may not open a block and reads no further lines.
void Parser::ifStatement(const Line& line, Cursor& in, const Context& context, bool inlineOnly) {
    Building b = open(StmtKind::ifThen, line);
    const ExprRef condition = expression(in);
    in.expectWord("then");
    b.clauses.push_back(clauseAt(line.number, condition, here()));
    if (!in.atEnd()) {
        // if EXPR then STATEMENT [else if EXPR then STATEMENT]... [else STATEMENT], on one line.
        if (context.depth >= maxBlockDepth) throw SyntaxError{"blocks are nested too deeply"};
        const Context inner = context.deeper(false, true);
        statement(line, in, inner, true);
        // Equal begin and end mean there is no else. elseLines() relies on this to see whether a
        // last else was already given.
        b.clauses.back().end = here();
        b.block.elseBegin = b.block.elseEnd = here();
        // In `if a then x else if b then y else z` the first pass adds a clause for b, and the
        // second sets the else range to z and leaves the loop.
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
        // A nested `if` that has its own else leaves the next one to the `if` around it: in `if a
        // then if b then x else y else z`, the inner one stops before `else z`.
        if (!(inlineOnly && in.isWord("else"))) in.expectEnd();
        // An `end if` line may close the one-line form, where no if
        // around is open for it to close.
        if (!inlineOnly) {
            in.expectEnd();
            // Else lines are read first, as they stand between the one-line form and its `end if`.
            // When elseLines() returns true, a block was opened and finishBlockIf() has already
            // dealt with its end.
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

// Reads the lines starting with `else` that follow a one-line `if`. True means one of them ended
// at `then` or `else` and opened a block, which was read to its end; false means they were all
// complete on their own lines, so the caller may still look for `end if`.
bool Parser::elseLines(Building& b, const Context& inner) {
    // An else on the `if` line itself counts too, so an else line after it is refused.
    bool finalElse = b.block.elseEnd > b.block.elseBegin;
    while (has(cursor_) && Cursor(at(cursor_)).isWord("else")) {
        const Line& elseLine = at(cursor_++);
        b.block.lastLine = elseLine.lastNumber;
        Cursor rest(elseLine, 1);
        // This stays `nowhere` until the line has parsed whole, so the block after a refused line
        // is read on to its end without being added to any branch.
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
                // inlineStatement() undoes only a statement that fails itself. This mark also
                // covers one that parsed but has something left after it.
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
            // A missing `end if` is reported at the else line that opened the block, not at the
            // one-line `if` above it.
            const int opening = elseLine.number;
            const BlockEnd end = block(inner, into != Into::nowhere);
            intoEnds(b, into);
            finishBlockIf(b, opening, inner, end, finalElse);
            return true;
        }
    }
    return false;
}

// Takes back whatever a failed statement had added to the tree, then passes the error on, since
// the caller knows which line to report and what becomes of the branch.
void Parser::inlineStatement(const Line& line, Cursor& in, const Context& inner) {
    const TreeBuilder::Mark mark = build_.mark();
    try {
        statement(line, in, inner, true);
    } catch (const SyntaxError&) {
        build_.rollBack(mark);
        throw;
    }
}

// Called when block() has stopped, with the cursor still on the else line if that is what stopped
// it. Each round takes one else line and the lines below it, until another kind of end is met.
// Unlike in elseLines(), lines below an else with a statement of its own still belong to that
// branch.
void Parser::finishBlockIf(Building& b, int opening, const Context& inner, BlockEnd end, bool finalElse) {
    while (end == BlockEnd::elseClause) {
        const Line& elseLine = at(cursor_++);
        Cursor rest(elseLine, 1);
        Into into = Into::nowhere;
        try {
            // Thrown before the else range is touched, so the first else keeps its statements.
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
        // The lines are read even when the else line was refused, so that nested blocks and the
        // closing `end if` are still matched up.
        end = block(inner, into != Into::nowhere);
        intoEnds(b, into);
    }
    if (end == BlockEnd::endIf)
        b.block.lastLine = endLine_;
    else
        closeError(opening, end, "'if' without 'end if'");
}

// Opened as repeatWith and changed once the header shows another form. `repeat with i = 10 down to
// 1` gives value 10, limit 1 and the repeatDown flag; the `in` and `while` forms put the list or
// condition in the value and leave the limit as noExpr. No clauses are added.
void Parser::repeatStatement(const Line& line, Cursor& in, const Context& context) {
    Building b = open(StmtKind::repeatWith, line);
    if (in.takeWord("with")) {
        const std::string variable = variableName(in);
        // The loop variable becomes a name node like any other, so the binder can give it a slot
        // as an assignment target.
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

// Reads its lines itself instead of through block(), because each has to be tested for being a
// label. `into` says which branch the current lines belong to, and ended() is called wherever a
// branch stops.
void Parser::caseStatement(const Line& line, Cursor& in, const Context& context) {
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
        // The cursor has not moved yet, so the `on` line is left for the caller to read as the
        // start of a handler.
        if (at.isWord("on")) {
            ended();
            closeError(b.s.line, BlockEnd::onLine, "'case' without 'end case'");
            break;
        }
        ++cursor_;
        // Whatever `end` line comes up here closes the case, even a wrong one such as `end if`; it
        // costs one error and the reading stops there.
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
            // Setting `labelled` here keeps the error to the first stray line; those after it are
            // read without repeating it.
            if (!labelled) {
                error(current.number, "expected a value and ':' to start a branch of 'case'");
                labelled = true;
            }
            statementLine(current, at, inner, into != Into::nowhere);
            continue;
        }
        ended();
        labelled = true;
        // Cleared before the label is read, so that the lines under a label that fails do not run
        // on into the branch before it.
        into = Into::nowhere;
        try {
            // This also refuses a second `otherwise`, leaving the range of the first as it was.
            if (otherwise) throw SyntaxError{"a branch after 'otherwise'"};
            if (at.takeWord("otherwise")) {
                otherwise = true;
                at.takeOp(":");
                b.block.elseBegin = b.block.elseEnd = here();
                into = Into::orElse;
            } else {
                // One label may list several values for one branch: `1, 2, 3:` makes a single
                // clause with three values and noExpr as its condition, which is how a case clause
                // is told from an `if` clause.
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

// A block cut off by the end of the text or by an `on` line is reported where it was opened; one
// met by the wrong `end` is reported at that end line. Only the end of the text marks the program
// incomplete, since more lines could still close the block.
void Parser::closeError(int opening, BlockEnd end, const char* message) {
    if (end == BlockEnd::endOfText || end == BlockEnd::onLine) {
        if (end == BlockEnd::endOfText) program_.incomplete = true;
        error(opening, message);
        return;
    }
    const char* found = end == BlockEnd::endIf       ? "'end if'"
                        : end == BlockEnd::endRepeat ? "'end repeat'"
                        : end == BlockEnd::endCase   ? "'end case'"
                                                     : "'end'";
    // The expected end is cut out of the message, so a message must contain "without " (8
    // characters). From "'if' without 'end if'" it takes "'end if'", giving "'end repeat' where
    // 'end if' was expected".
    const std::string expected = std::string(message).substr(std::string(message).find("without ") + 8);
    error(endLine_, std::string(found) + " where " + expected + " was expected");
}

}  // namespace tarvex::lingo::parsing
