// The parser's nesting limits: each kind of nesting construct counts one
// level, so the named limit admits exactly that many levels of it.
#include <gtest/gtest.h>

#include <string>

#include "lingo/syntax.h"

namespace tarvex::lingo {
namespace {

std::string firstError(const std::string& script) {
    const Program program = parseScript(script);
    return program.errors.empty() ? std::string() : program.errors.front().message;
}

std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(ParserLimits, EachNestingConstructCountsOneLevel) {
    // Each case is the statement nested `n` levels deep.
    const struct {
        const char* name;
        std::string (*nested)(int n);
    } kConstructs[] = {
        {"parentheses", [](int n) { return "put " + repeated("(", n) + "1" + repeated(")", n); }},
        {"lists", [](int n) { return "put " + repeated("[", n) + "1" + repeated("]", n); }},
        {"arguments", [](int n) { return "put " + repeated("max(", n) + "1" + repeated(")", n); }},
        {"indexes", [](int n) { return "put x" + repeated("[x", n) + repeated("]", n); }},
        {"negations", [](int n) { return "put " + repeated("not ", n) + "1"; }},
        {"chunks", [](int n) { return "put " + repeated("char 1 of ", n) + "\"abc\""; }},
    };
    for (const auto& c : kConstructs) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstError(c.nested(maxExpressionDepth)), "");
        EXPECT_EQ(firstError(c.nested(maxExpressionDepth + 1)), "the expression is nested too deeply");
    }
}

TEST(ParserLimits, BlocksNestAsDeepAsTheLimit) {
    const auto blocks = [](int n) { return repeated("if 1 then\n", n) + "put 1\n" + repeated("end if\n", n); };
    EXPECT_EQ(firstError(blocks(maxBlockDepth)), "");
    EXPECT_EQ(firstError(blocks(maxBlockDepth + 1)), "blocks are nested too deeply");
}

}  // namespace
}  // namespace tarvex::lingo
