// The statement parser's declarations, shared by the reading of lines and
// statements (parser.cpp) and of the blocks if, repeat and case open
// (block_parser.cpp). The parser holds a window of the lines it has cut into
// tokens and not yet let go, and writes what it reads into the script's tree.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expression_parser.h"
#include "name_index.h"
#include "syntax.h"

namespace tarvex::lingo::parsing {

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

    void parse();

private:
    // Reads the next line that holds tokens, with the lines a continuation
    // joins to it, into the window; false at the end of the text. A line that
    // cannot be cut into tokens is reported and left out.
    bool loadLine();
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
    void refuseProperties(const std::vector<std::pair<ExprRef, int>>& roots, std::vector<std::string>& standIns);

    // Writes a statement at its index, which it reserved before the statements
    // inside it, and notes what it needs noted.
    void place(uint32_t index, Stmt s, int lastLine, std::vector<std::string> standIns);
    uint32_t reserve() { return tree_.statements.push(Stmt{}); }
    static Stmt statementAt(StmtKind kind, int line) { return Stmt{kind, 0, 0, line, 0, noExpr, noExpr}; }

    // The lines before the cursor are read for good (nothing goes back to a
    // line): they go. Only what was taken from a line outlives this, never a
    // reference to it.
    void releaseRead() {
        for (; windowBase_ < cursor_ && !window_.empty(); ++windowBase_) window_.pop_front();
    }

    void strayEnd(BlockEnd end);

    // Reads statements up to an "else" or "on" line (left unread), an "end"
    // line (read) or the end of the text. Without `keep`, what they add is
    // taken back: they are read for their errors alone.
    BlockEnd block(const Context& context, bool keep);

    // on NAME [PARAMETER, ...] ... end [NAME]: the handler's statements follow
    // a statement that marks its place among the top level's.
    void handler();
    // The handler of that key read so far, if any.
    const Handler* firstHandler(std::string_view key) const;

    void statementLine(const Line& line, Cursor& in, const Context& context, bool keep);

    // A line that is one expression and nothing else, as one typed to see a value.
    bool valueAlone(const Line& line);
    std::string hint(const Line& line) const;

    void skipBlock();

    // One statement from the cursor to the end of the line. `inlineOnly`: it
    // follows "then", "else" or a case label on the same line, so it cannot
    // open a block.
    void statement(const Line& line, Cursor& in, const Context& context, bool inlineOnly);

    ExprKind kindOf(ExprRef r) const { return isInline(r) ? ExprKind::integer : tree_.expr(r).kind; }

    // Whether an assignment reads s = s & x ... with only & and &&.
    bool appendsToItself(const Stmt& s) const;

    // The command form of a call: NAME [ARG, ARG...].
    void commandCall(Cursor& in, Stmt& s, bool inlineOnly);

    // A variable, or a chunk of a variable, or a chunk of such a chunk.
    bool isPutTarget(ExprRef target) const;

    void checkTarget(ExprRef e) const;

    std::string variableName(Cursor& in);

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
    Building open(StmtKind kind, const Line& line);
    // A clause whose statements start here.
    static Clause clauseAt(int line, ExprRef condition, uint32_t begin) {
        return Clause{condition, 0, begin, begin, line};
    }
    void close(Building& b);
    uint32_t here() const { return tree_.statements.size(); }

    // After "if".
    void ifStatement(const Line& line, Cursor& in, const Context& context, bool inlineOnly);

    // Lines starting with else go on with a one-line if above them; an else
    // with nothing after it (or an else if ending in then) opens a block
    // that runs to end if.
    // True when an else opened a block (which its end if closed).
    bool elseLines(Building& b, const Context& inner);
    // The statements a block just read end where the tree now ends.
    void intoEnds(Building& b, Into into) {
        if (into == Into::clause) b.clauses.back().end = here();
        if (into == Into::orElse) b.block.elseEnd = here();
    }
    // A statement after then, else or a case label; what it added is taken
    // back when it does not parse.
    void inlineStatement(const Line& line, Cursor& in, const Context& inner);

    // The rest of a block if after one of its parts: else and else if lines
    // and their blocks, up to end if.
    void finishBlockIf(Building& b, int opening, const Context& inner, BlockEnd end, bool finalElse);

    // After "repeat".
    void repeatStatement(const Line& line, Cursor& in, const Context& context);

    // After "case": EXPR of / VALUE, VALUE: ... / otherwise: ... / end case.
    void caseStatement(const Line& line, Cursor& in, const Context& context);

    void closeError(int opening, BlockEnd end, const char* message);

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
    NameIndex handlerNames_;  // each handler's key, to its place in handlers_
    size_t cursor_ = 0;
    int endLine_ = 0;
};

}  // namespace tarvex::lingo::parsing
