// The script language: parsing, printing, operators, lists, control flow,
// errors with their lines, limits, and calling methods.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "host/ascii_case.h"
#include "host/xtra_state.h"
#include "lingo/interpreter.h"
#include "loader/method_table.h"
#include "methods/dispatch.h"
#include "methods/method_table.h"
#include "test_host.h"

namespace tarvex::lingo {
namespace {

using standalone::MethodInfo;

// A method table searched by name, ignoring letter case.
class TableMethods : public ScriptMethods {
public:
    // Returns the first match in order of declaration, or null. The pointer goes into infos_, so a
    // later declare can leave it dangling when the vector grows: declare everything before running
    // a script.
    const MethodInfo* find(const std::string& name) const override {
        for (const MethodInfo& m : infos_)
            if (equalIgnoringAsciiCase(m.name, name)) return &m;
        return nullptr;
    }

protected:
    // Numbers count from 1 in order of declaration, because the size is read before the push: the
    // first method gets 1. FakeMethods finds its body by that number less one.
    void declare(const std::string& name, std::vector<std::string> types) {
        MethodInfo info;
        info.name = name;
        info.number = static_cast<int32_t>(infos_.size() + 1);
        info.argumentTypes = std::move(types);
        infos_.push_back(info);
    }

private:
    std::vector<MethodInfo> infos_;
};

// Methods the test defines: each answers with a function of its arguments.
class FakeMethods : public TableMethods {
public:
    using Body = std::function<HostStatus(std::vector<ScriptValue>&, ScriptValue&)>;
    // Both vectors grow by one here, which keeps a method's body at its number less one. Adding to
    // one without the other would call the wrong body.
    void add(const std::string& name, std::vector<std::string> types, Body body) {
        declare(name, std::move(types));
        bodies_.push_back(std::move(body));
    }
    // Reads as many values as the larger of the count given and the count declared, and at least
    // one, so the caller's array must have that many. With one argument given and two declared,
    // the body gets two values, the second being the padding.
    HostStatus call(const MethodInfo& method, ScriptValue* arguments, int32_t count, ScriptValue& result) override {
        // The body sees every value passed: those given, then the padding.
        std::vector<ScriptValue> passed(
            arguments,
            arguments + std::max<size_t>({static_cast<size_t>(count), method.argumentTypes.size(), size_t{1}}));
        // Drops the one extra value that is copied when a method is given nothing and declares
        // nothing, so that its body sees an empty vector.
        passed.resize(std::max<size_t>(static_cast<size_t>(count), method.argumentTypes.size()));
        return bodies_[static_cast<size_t>(method.number - 1)](passed, result);
    }

private:
    // Runs parallel to the declared methods, in the same order.
    std::vector<Body> bodies_;
};

// The library's methods in this process, numbered by the method table text,
// called through the dispatcher.
class DispatchedMethods : public TableMethods {
public:
    // The number comes from a method's place in the text, not from a number carried over from the
    // parsed entry. The dispatcher is called with that place, so the order of the text matters.
    DispatchedMethods() {
        for (const MethodInfo& m : standalone::parseMethodTable(methodTableText)) declare(m.name, m.argumentTypes);
    }
    // The result travels both ways: the caller's value goes into the record before the call, and
    // whatever the dispatcher left there is copied back, also when the status is a failure. The
    // arguments are passed by pointer, not copied.
    HostStatus call(const MethodInfo& method, ScriptValue* arguments, int32_t count, ScriptValue& result) override {
        CallRecord record{};
        record.methodNumber = method.number;
        record.result = result;
        record.argumentCount = count;
        record.arguments = arguments;
        const HostStatus status = dispatchCall(nullptr, &record);
        result = record.result;
        return status;
    }
};

// Gives each test a host and short ways to run a script and look at what it printed and reported.
// A test that needs methods points the field below at its own table before it runs anything.
class ScriptTest : public testing::HostFixture {
protected:
    // What one run left behind: the printed text, the error and warning lines, and what the
    // interpreter returned.
    struct Outcome {
        std::string out;
        std::string errors;
        bool ok;
    };
    // Makes a new interpreter for each call, so variables and handlers do not carry over from one
    // run to the next, although the host is the same. Tests of what does carry over build an
    // interpreter themselves.
    Outcome run(const std::string& source, bool keepGoing = false, RunLimits limits = {}) {
        std::ostringstream out, errors;
        bool ok = false;
        {
            // Lives in a block of its own, so that it is gone, and whatever it held released,
            // before the streams are read. The name t.ls is what error lines start with.
            Interpreter interpreter(host(), methods, out, errors, "t.ls", keepGoing, limits);
            ok = interpreter.run(parseScript(source));
        }
        return {out.str(), errors.str(), ok};
    }
    // The printed value of one expression, without the "-- ".
    std::string put(const std::string& expression) {
        // Runs the expression as a one-line script, so an error in it fails the test with the
        // expression as the message.
        const Outcome o = run("put " + expression);
        EXPECT_EQ(o.errors, "") << expression;
        // Cuts the three characters of "-- " in front and the line end behind: "-- 5\n" has 5
        // characters, and substr(3, 1) leaves "5". Output too short to hold a value is returned as
        // it is.
        return o.out.size() > 4 ? o.out.substr(3, o.out.size() - 4) : o.out;
    }
    // A script that runs without an error and prints `printed`.
    void expectPrints(const std::string& source, const std::string& printed) {
        const Outcome o = run(source);
        EXPECT_EQ(o.errors, "");
        EXPECT_EQ(o.out, printed);
    }
    // Not owned. Null means that a script has no methods beyond the language's own; a table set
    // here must outlive the runs that use it.
    ScriptMethods* methods = nullptr;
};

// Printed floats have four decimals. A literal above 2147483647 becomes a float, so 3000000000
// prints with decimals, while -2147483648 still is an integer. Quotes inside a text are printed
// without an escape, which is why QUOTE shows as three quotes in a row.
TEST_F(ScriptTest, PrintsEveryKindInTheHostsLiteralForm) {
    const struct {
        const char* name;
        const char* expression;
        const char* printed;
    } cases[] = {
        {"integer", "5", "5"},
        {"negative", "-12", "-12"},
        {"lowest integer", "-2147483648", "-2147483648"},
        {"float", "2.5", "2.5000"},
        {"float rounds to four decimals", "1.0 / 3", "0.3333"},
        {"too large for an integer", "3000000000", "3000000000.0000"},
        {"string", "\"a text\"", "\"a text\""},
        {"a byte that is no UTF-8 stays, shown as \\xHH", "\"caf\xE9\"", "\"caf\\xE9\""},
        {"symbol", "#abc", "#abc"},
        {"void", "VOID", "<Void>"},
        {"empty list", "[]", "[]"},
        {"list", "[1, \"a\", #b, [2, 3]]", "[1, \"a\", #b, [2, 3]]"},
        {"empty property list", "[:]", "[:]"},
        {"property list", "[#a: 1, \"b\": 2.5]", "[#a: 1, \"b\": 2.5000]"},
        {"nested", "[#x: [[:], []], #y: [#z: VOID]]", "[#x: [[:], []], #y: [#z: <Void>]]"},
        {"constants", "[TRUE, FALSE, EMPTY, QUOTE, SPACE]", "[1, 0, \"\", \"\"\", \" \"]"},
        {"return shows as a line break, tab stays", "RETURN & TAB", "\"\n\t\""},
        {"names ignore case", "[True, void]", "[1, <Void>]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(put(c.expression), c.printed);
    }
}

// Division and mod agree with each other: -7 / 2 is -3, and the remainder -1 has the sign of the
// dividend, as -3 * 2 - 1 = -7. Of the two ways to join texts, & puts nothing between them and &&
// a space. A text that reads as a number takes part in arithmetic, but one that does not is
// unequal to 0 rather than equal to it.
TEST_F(ScriptTest, Operators) {
    const struct {
        const char* name;
        const char* expression;
        const char* printed;
    } cases[] = {
        {"precedence", "1 + 2 * 3 - 4", "3"},
        {"parentheses", "(1 + 2) * 3", "9"},
        {"integer division truncates", "[7 / 2, -7 / 2, 7 mod 3, -7 mod 3]", "[3, -3, 1, -1]"},
        {"float arithmetic", "[1.5 + 1, 2 * 0.25, 7.5 mod 2]", "[2.5000, 0.5000, 1.5000]"},
        {"32-bit wrap", "2147483647 + 1", "-2147483648"},
        {"unary minus", "-(2 - 5) + -1.5", "1.5000"},
        {"concatenation", "\"a\" & 1 & #b && 2.5", "\"a1b 2.5000\""},
        {"concatenating a list", "\"x\" & [1, \"y\"]", "\"x[1, \"y\"]\""},
        {"sum before concatenation", "\"n=\" & 1 + 2", "\"n=3\""},
        {"comparisons", "[1 < 2, 2 <= 2, 3 > 4, 3 >= 4, 1 = 1.0, 1 <> 2]", "[1, 1, 0, 0, 1, 1]"},
        {"text compares ignoring case", "[\"abc\" = \"ABC\", \"a\" < \"B\", \"b\" > \"A\"]", "[1, 1, 1]"},
        {"numeric text equals its number", "[\"5\" = 5, \"5\" + 1, \"x\" = 0]", "[1, 6, 0]"},
        {"symbols", "[#a = #A, #a = #b, #a = \"a\"]", "[1, 0, 0]"},
        {"lists compare by content", "[[1, [2]] = [1, [2]], [1] = [2], [#a: 1] = [#a: 1]]", "[1, 0, 1]"},
        {"logic", "[1 and 0, 1 or 0, not 0, not 5, 1 < 2 and 2 < 3]", "[0, 1, 1, 0, 1]"},
        {"void is false", "not VOID", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(put(c.expression), c.printed);
    }
}

TEST_F(ScriptTest, BuiltIns) {
    const struct {
        const char* name;
        const char* expression;
        const char* printed;
    } cases[] = {
        {"numToChar", "numToChar(65) & numToChar(321)", "\"A\xC5\x81\""},
        {"numToChar of zero", "numToChar(0)", "\"\""},
        {"charToNum", "[charToNum(\"A\"), charToNum(\"\xFF\"), charToNum(EMPTY)]", "[65, 255, 0]"},
        {"length", "[length(\"abc\"), length(EMPTY), length(123), length(#ab)]", "[3, 0, 3, 2]"},
        {"count", "[count([]), count([1, 2]), count([#a: 1])]", "[0, 2, 1]"},
        {"getAt and index", "[getAt([5, 6], 2), [5, 6][1], [#a: 7][1]]", "[6, 5, 7]"},
        {"getProp", "[getProp([#a: 1, \"b\": 2], #a), getProp([\"b\": 2], \"B\")]", "[1, 2]"},
        {"string", "[string(5), string(2.5), string(#s), string(VOID), string([1])]",
         "[\"5\", \"2.5000\", \"s\", \"\", \"[1]\"]"},
        {"integer", "[integer(2.5), integer(-2.5), integer(\"42\"), integer(\"x\"), integer(3000000000.0)]",
         "[3, -3, 42, <Void>, <Void>]"},
        {"float", "[float(2), float(\"0.5\"), float([])]", "[2.0000, 0.5000, []]"},
        {"ilk", "[ilk(1), ilk(1.5), ilk(\"\"), ilk(#a), ilk([]), ilk([:]), ilk(VOID)]",
         "[#integer, #float, #string, #symbol, #list, #propList, #void]"},
        {"voidP", "[voidP(VOID), voidP(0), voidP(EMPTY)]", "[1, 0, 0]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(put(c.expression), c.printed);
    }
}

// The list goes into p before 3 is appended through a, so the 3 that p shows proves that addProp
// stored the same list and not a copy. The value appended through b shows up in a for the same
// reason.
TEST_F(ScriptTest, ListsAreSharedByReference) {
    const Outcome o =
        run("a = [1]\n"
            "b = a\n"
            "append(b, 2)\n"
            "p = [:]\n"
            "addProp(p, #k, a)\n"
            "append a, 3 -- the command form\n"
            "put a\n"
            "put p\n");
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(o.out, "-- [1, 2, 3]\n-- [#k: [1, 2, 3]]\n");
}

// A list that holds itself lives until its host ends, as reference counting
// has it; printing and comparing it still end.
// Names are bound once, when the script is read; what they lead to is what
// Lingo's rules say, whenever the handler they name is defined.
TEST_F(ScriptTest, NamesAreBoundOnceAsLingosRulesHaveIt) {
    // The row on extra arguments guards the slots of a frame. In f(1, 2, 3) the local b must get 1
    // from a and not a leftover 2, and in f() the parameter is void, so "void" and then <Void> are
    // printed. In the row on a late global, put g comes before the declaration and still prints 5,
    // so a handler's globals have to be known before its first statement is bound.
    const struct {
        const char* name;
        const char* script;
        const char* out;
    } cases[] = {
        {"a handler defined after its call", "put later(2)\non later x\n  return x * 3\nend\n", "-- 6\n"},
        {"a global declared late in a handler is global throughout", "g = 5\non f\n  put g\n  global g\nend\nf()\n",
         "-- 5\n"},
        {"a parameter declared global is the global", "g = 1\non f g\n  global g\n  put g\nend\nf(9)\n", "-- 1\n"},
        {"locals of one handler are not another's", "on a\n  x = 1\n  b()\n  put x\nend\non b\n  x = 2\nend\na()\n",
         "-- 1\n"},
        {"param keeps what the call gave", "on f a\n  a = 2\n  put [a, param(1), paramCount()]\nend\nf(1, 3)\n",
         "-- [2, 1, 2]\n"},
        {"extra arguments go where param is not read, and locals start unset",
         "on f a\n  if voidP(a) then put \"void\"\n  b = a\n  put b\nend\nf(1, 2, 3)\nf()\non g a\n  put c\nend\n",
         "-- 1\n-- \"void\"\n-- <Void>\n"},
        {"a variable hides a handler of its name", "on v\n  return 1\nend\nv = 7\nput v\n", "-- 7\n"},
        {"a name calls what takes nothing", "on seven\n  return 7\nend\nput seven + paramCount\n", "-- 7\n"},
        {"recursion sees its own frame",
         "on fact n\n  if n <= 1 then return 1\n  return n * fact(n - 1)\nend\nput fact(10)\n", "-- 3628800\n"},
        {"floats stay floats", "x = 0.5\nrepeat with i = 1 to 3\n  x = x * 2\nend repeat\nput [x, ilk(x)]\n",
         "-- [4.0000, #float]\n"},
        {"a float in a list", "l = [1.5]\nappend(l, 2.25)\nput l\nput l[2] + 1\n", "-- [1.5000, 2.2500]\n-- 3.2500\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectPrints(c.script, c.out);
    }
}

// Appending to a text grows it in place only when its variable alone holds
// it: every other holder keeps the text it had.
TEST_F(ScriptTest, AppendsInPlaceChangeNoOtherHoldersText) {
    // The row where the right side reads s is the hardest for growing in place: "ab" & 2 & "ab"
    // must give "ab2ab". Had s grown as soon as the 2 was joined, the last operand would already
    // be "ab2". The rows with a copy and with a list give the text a second holder, which must
    // still see "a".
    const struct {
        const char* name;
        const char* script;
        const char* out;
    } cases[] = {
        {"put after", "s = \"a\"\nrepeat with i = 1 to 3\n  put i after s\nend repeat\nput s\n", "-- \"a123\"\n"},
        {"s = s & x && y", "s = \"a\"\ns = s & \"b\" && 1\nput s\n", "-- \"ab 1\"\n"},
        {"a copy keeps its text", "s = \"a\"\nt = s\nput \"b\" after s\ns = s & \"c\"\nput [s, t]\n",
         "-- [\"abc\", \"a\"]\n"},
        {"a list keeps its text", "s = \"a\"\nl = [s]\ns = s & \"b\"\nput [s, l]\n", "-- [\"ab\", [\"a\"]]\n"},
        {"the right side sees the old text", "s = \"ab\"\ns = s & length(s) & s\nput s\n", "-- \"ab2ab\"\n"},
        {"a number is not appended to", "s = 1\ns = s & 2\nput s\n", "-- \"12\"\n"},
        {"a long run of appends",
         "s = \"\"\nrepeat with i = 1 to 5000\n  put \"xy\" after s\nend repeat\nput length(s)\n", "-- 10000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectPrints(c.script, c.out);
    }
    // The limit also holds where a text grows in place: 9 bytes and 2 more make 11, over the 10
    // allowed. Both ways of writing an append are tried and must report the same error on the same
    // line.
    RunLimits limits;
    limits.maxTextBytes = 10;
    EXPECT_EQ(run("s = \"123456789\"\nput \"ab\" after s\n", false, limits).errors,
              "t.ls:2: the text would be longer than 10 bytes\n");
    EXPECT_EQ(run("s = \"123456789\"\ns = s & \"ab\"\n", false, limits).errors,
              "t.ls:2: the text would be longer than 10 bytes\n");
}

// Chunks looked up by position walk on from the last lookup in the same
// text; every other text, kind or delimiter starts from the first.
TEST_F(ScriptTest, ChunkLookupsByPositionGiveWhatEachLookupAlone) {
    const struct {
        const char* name;
        const char* script;
        const char* out;
    } cases[] = {
        {"lines forward, back and past the end",
         "s = \"l1\" & RETURN & \"l2\" & RETURN & RETURN & \"l4\"\n"
         "put [line 2 of s, line 4 of s, line 1 of s, line 3 of s, line 5 of s, line 2 to 3 of s, line 3 to 9 of s]\n",
         "-- [\"l2\", \"l4\", \"l1\", \"\", \"\", \"l2\n\", \"\nl4\"]\n"},
        {"the delimiter changes between lookups",
         "s = \"a,b;c,d\"\nput item 2 of s\nthe itemDelimiter = \";\"\nput item 2 of s\n", "-- \"b;c\"\n-- \"c,d\"\n"},
        {"another text in the same variable", "s = \"x,y\"\nput item 2 of s\ns = \"p,q\"\nput item 2 of s\n",
         "-- \"y\"\n-- \"q\"\n"},
        {"a text appended to after a lookup", "s = \"a,b\"\nput item 2 of s\nput \",c\" after s\nput item 3 of s\n",
         "-- \"b\"\n-- \"c\"\n"},
        {"words", "s = \"  one  two three \"\nput [word 3 of s, word 1 of s, word 2 to 9 of s, word 4 of s]\n",
         "-- [\"three\", \"one\", \"two three\", \"\"]\n"},
        {"kinds in turn on one text", "s = \"a b,c\"\nput [word 2 of s, item 2 of s, char 3 of s, word 1 of s]\n",
         "-- [\"b,c\", \"c\", \"b\", \"a\"]\n"},
        {"counts and last chunks",
         "s = \"a,b,\" & RETURN & \"c\"\nput [the number of items in s, the number of lines in s, the last item of s, "
         "the last line of s, the number of chars in s, the last char of s]\n",
         "-- [3, 2, \"\nc\", \"c\", 6, \"c\"]\n"},
        {"every line of a long text",
         "s = \"\"\nrepeat with i = 1 to 300\n  put i & RETURN after s\nend repeat\nt = 0\n"
         "repeat with i = 1 to 300\n  t = t + line i of s\nend repeat\nput [t, line 301 of s, line 150 of s]\n",
         "-- [45150, \"\", \"150\"]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectPrints(c.script, c.out);
    }
}

// Names of a large property list are found through an index, with the same
// first-match, case and kind rules as a search name by name.
TEST_F(ScriptTest, LargePropertyListsFindNamesAsASearchWould) {
    // Makes 200 entries in turn: #k1 with 1, "Name1" with -1, #k2 with 2, and so on. The opposite
    // signs tell a symbol's value from a text's, and one more entry makes the count, and its
    // position, 201.
    const std::string fill =
        "p = [:]\nrepeat with i = 1 to 100\n  addProp p, symbol(\"k\" & i), i\n  addProp p, \"Name\" & i, -i\n"
        "end repeat\n";
    // An index has to follow changes to the list: a deleted name gives VOID until it is added
    // again, a second #k5 does not hide the first, and names are still found after sort has moved
    // them. Numbers and texts meet by how the number reads: 7 and 7.0 both find "7", but the text
    // "07" does not, since texts are compared as texts.
    const struct {
        const char* name;
        const char* script;
        const char* out;
    } cases[] = {
        {"symbols ignore case", "put [p[#k50], getaProp(p, #K7), p.k100, getaProp(p, #k101)]\n",
         "-- [50, 7, 100, <Void>]\n"},
        {"the first of two names", "addProp p, #k5, 999\nput [p[#k5], count(p)]\n", "-- [5, 201]\n"},
        {"texts ignore case, symbols are not texts", "put [getaProp(p, \"NAME7\"), getaProp(p, \"k7\")]\n",
         "-- [-7, <Void>]\n"},
        {"a deleted name",
         "deleteProp p, \"name7\"\nput getaProp(p, \"name7\")\naddProp p, \"name7\", 70\n"
         "put [getaProp(p, \"Name7\"), getaProp(p, \"name8\")]\n",
         "-- <Void>\n-- [70, -8]\n"},
        {"set adds at the end, then is found", "setaProp p, #new, 1\np[#new] = 2\nput [p[#new], getPropAt(p, 201)]\n",
         "-- [2, #new]\n"},
        {"after a sort", "sort(p)\nput [p[#k1], getaProp(p, \"name99\"), getPropAt(p, 1)]\n", "-- [1, -99, #k1]\n"},
        {"a number finds a text that reads as it",
         "q = [:]\nrepeat with i = 1 to 50\n  addProp q, string(i), i\nend repeat\n"
         "put [getaProp(q, 7), getaProp(q, 7.0), getaProp(q, \"07\"), getaProp(q, \"7\")]\n",
         "-- [7, 7, <Void>, 7]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The filled list comes first, so the case's own lines start after it and would be
        // numbered accordingly in an error.
        expectPrints(fill + c.script, c.out);
    }
}

// Has a host of its own, because a list that holds itself lives as long as its host. The host is
// declared before the interpreter and so is destroyed after it.
TEST(ScriptCycles, ListThatHoldsItselfPrintsAndCompares) {
    standalone::StandaloneHost host;
    std::ostringstream out, errors;
    Interpreter interpreter(host, nullptr, out, errors, "t.ls", false);
    // A list met again inside itself prints as [...], which ends the printing: b shows a once and
    // stops at the inner a. Comparing a with itself gives 1. Comparing it with [1, [1]] gives 0,
    // because the second elements differ: a has two items where [1] has one.
    interpreter.run(parseScript("a = [1]\nappend(a, a)\nput a\nb = [a]\nput b\nput a = a\nput a = [1, [1]]\n"));
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(out.str(), "-- [1, [...]]\n-- [[1, [...]]]\n-- 1\n-- 0\n");
}

// In the first loop the even numbers are skipped and 9 leaves the loop, so 1 + 3 + 5 + 7 = 16 is
// printed. The while loop triples n from 1 until it is no longer below 100, through 81 to 243. A
// loop from 2 up to 1 does not run its body at all, as the missing "never" shows.
TEST_F(ScriptTest, ControlFlow) {
    const Outcome o =
        run("set total to 0\n"
            "repeat with i = 1 to 10\n"
            "  if i mod 2 = 0 then next repeat\n"
            "  if i > 7 then exit repeat\n"
            "  total = total + i\n"
            "end repeat\n"
            "put total\n"
            "repeat with i = 3 down to 1\n"
            "  if i = 3 then\n"
            "    put \"three\"\n"
            "  else if i = 2 then\n"
            "    put \"two\"\n"
            "  else\n"
            "    put \"one\"\n"
            "  end if\n"
            "end repeat\n"
            "n = 1\n"
            "repeat while n < 100\n"
            "  set n = n * 3\n"
            "end repeat\n"
            "put n\n"
            "repeat with i = 2 to 1\n"
            "  put \"never\"\n"
            "end repeat\n"
            "IF n = 243 THEN PUT \"case does not matter\"\n"
            "if n < 0 then put \"negative\" else put \"one-line else\"\n"
            "if 1 then if 0 then put \"no\" else put \"else binds to the inner if\"\n"
            "if 0 then\n"
            "  put \"no\"\n"
            "else put \"else with its statement\"\n"
            "  put \"and more\"\n"
            "end if\n");
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(o.out,
              "-- 16\n-- \"three\"\n-- \"two\"\n-- \"one\"\n-- 243\n-- \"case does not matter\"\n"
              "-- \"one-line else\"\n-- \"else binds to the inner if\"\n-- \"else with its statement\"\n"
              "-- \"and more\"\n");
}

// Uses all three line ends in one script: CR LF, a lone CR and LF. Two dashes inside quotes are
// text and not a comment, and the last line may end without a line break.
TEST_F(ScriptTest, LineEndsAndComments) {
    const Outcome o = run("put 1 -- one\r\nput \"--\"\rput 3\n\n-- the end");
    EXPECT_EQ(o.out, "-- 1\n-- \"--\"\n-- 3\n");
}

// Without keepGoing the first error ends the script, so the third line does not print.
TEST_F(ScriptTest, RuntimeErrorStopsWithItsLine) {
    const Outcome o = run("put 1\nput nowhere\nput 3\n");
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.out, "-- 1\n");
    EXPECT_EQ(o.errors, "t.ls:2: unknown name 'nowhere'\n");
}

// An error ends the whole top-level statement: the rest of a loop, and of
// every handler on the way up, does not run.
TEST_F(ScriptTest, KeepGoingReportsAndRunsTheNextStatement) {
    const Outcome o =
        run("put 1 / 0\n"
            "repeat with i = 1 to 2\n"
            "  put [][i]\n"
            "  put i\n"
            "end repeat\n"
            "if \"yes\" then put 5\n"
            "put \"done\"\n",
            true);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.out, "-- \"done\"\n");
    EXPECT_EQ(o.errors,
              "t.ls:1: division by zero\n"
              "t.ls:3: index 1 is out of range: the list has 0 items\n"
              "t.ls:6: expected TRUE or FALSE, found \"yes\"\n");
}

TEST_F(ScriptTest, ParseErrorsAreReportedBeforeAnythingRuns) {
    // Beyond the largest float: no value can stand for it.
    const std::string tooLarge = "put 1" + std::string(400, '0') + "\n";
    const struct {
        const char* name;
        const char* source;
        const char* errors;
    } cases[] = {
        {"unclosed string", "put 1\nput \"abc\n", "t.ls:2: the string has no closing quote\n"},
        {"missing then", "if 1 put 2\n", "t.ls:1: expected 'then', found 'put'\n"},
        {"trailing tokens", "put 1 2\n", "t.ls:1: unexpected '2' after the statement\n"},
        {"bad character", "put 1 ? 2\n", "t.ls:1: unexpected character '?'\n"},
        {"lone symbol mark", "put #\n", "t.ls:1: '#' must be followed by a name\n"},
        {"value alone", "x\n(1)\n", "t.ls:2: a value alone is not a statement: use put to show a value (put (1))\n"},
        {"keyword as a name", "set then = 1\n", "t.ls:1: 'then' cannot be a variable name\n"},
        {"unclosed repeat", "\nrepeat while 1\nput 1\n", "t.ls:2: 'repeat' without 'end repeat'\n"},
        {"stray end if", "put 1\nend if\n", "t.ls:2: 'end if' without 'if'\n"},
        {"stray else", "else\n", "t.ls:1: 'else' without 'if'\n"},
        {"exit outside a loop", "exit repeat\n", "t.ls:1: 'exit repeat' outside a repeat\n"},
        {"crossed ends", "if 1 then\nrepeat while 0\nend if\nend repeat\n",
         "t.ls:3: 'end if' where 'end repeat' was expected\nt.ls:4: 'end repeat' where 'end if' was expected\n"},
        {"bad header skips its block", "repeat with = 1 to 2\nput 1\nend repeat\nput ]\n",
         "t.ls:1: expected a variable name, found '='\nt.ls:4: expected a value, found ']'\n"},
        {"two elses on a line", "if 1 then put 1 else put 2 else put 3\n",
         "t.ls:1: unexpected 'else' after the statement\n"},
        {"else with nothing", "if 1 then put 1 else\n", "t.ls:1: expected a statement after 'else'\n"},
        {"mixed list", "put [1, #a: 2]\n", "t.ls:1: a list mixes plain values with name: value pairs\n"},
        {"number too large", tooLarge.c_str(), "t.ls:1: the number is too large\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = run(c.source);
        EXPECT_FALSE(o.ok);
        // Nothing may be printed, even by a good line before the bad one: in the first row "put 1"
        // is correct and still does not run.
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.errors, c.errors);
    }
}

// The messages are part of what is tested: they show the offending value as put would print it
// and, for a built-in function, how to call it. No methods are set here, so 'frobnicate' is found
// neither as a handler nor as a method.
TEST_F(ScriptTest, RuntimeErrorMessages) {
    const struct {
        const char* name;
        const char* statement;
        const char* error;
    } cases[] = {
        {"unknown method", "frobnicate(1)", "t.ls:1: unknown handler or method 'frobnicate'"},
        {"wrong argument count", "put count()", "t.ls:1: count takes 1 argument, not 0; usage: count(list)"},
        {"arithmetic on a symbol", "put #a + 1", "t.ls:1: expected a number, found #a"},
        {"index of a text", "put \"abc\"[1]", "t.ls:1: only a list can be indexed, not \"abc\""},
        {"missing property", "put getProp([#a: 1], #b)",
         "t.ls:1: getProp: property #b not found (getaProp gives VOID instead)"},
        {"append to a property list", "append([:], 1)",
         "t.ls:1: append: argument 1 must be a linear list, got [:]; usage: append(list, value)"},
        {"comparing lists", "put [1] < [2]", "t.ls:1: cannot compare [1] with [2]"},
        {"numToChar beyond 32 bits", "put numToChar(3000000000)",
         "t.ls:1: numToChar: argument 1 must be a 32-bit number, got 3000000000.0000; usage: numToChar(number)"},
        {"repeat bound beyond 32 bits", "repeat with i = 1 to 3000000000\nend repeat",
         "t.ls:1: the repeat bound is out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table leaves out the line end that follows a message, and it is added here.
        EXPECT_EQ(run(c.statement).errors, std::string(c.error) + "\n");
    }
}

// Each bound is set low enough for a short script to reach it, and high enough that the other
// bounds do not answer first.
TEST_F(ScriptTest, LimitsStopHostileScripts) {
    RunLimits limits;
    limits.maxSteps = 1000;
    limits.maxTextBytes = 4096;
    limits.maxNesting = 50;
    // Runs with keepGoing, as a script could otherwise be stopped by its first error and not by
    // the limit.
    EXPECT_EQ(run("repeat while TRUE\nend repeat\n", true, limits).errors,
              "t.ls:1: the script ran for more than 1000 steps\n");
    // The text starts with 2 bytes and doubles: after 11 rounds it has 4096, which just fits, and
    // the 12th would make 8192. The limit itself is allowed.
    EXPECT_EQ(run("s = \"ab\"\nrepeat with i = 1 to 20\n s = s & s\nend repeat\n", false, limits).errors,
              "t.ls:3: the text would be longer than 4096 bytes\n");
    EXPECT_EQ(
        run("a = []\nb = []\nrepeat with i = 1 to 60\n a = [a]\n b = [b]\nend repeat\nput a\nput a = b\n", true, limits)
            .errors,
        "t.ls:7: lists nested too deeply to print\nt.ls:8: lists nested too deeply to compare\n");
    // A list of 40 levels that holds its sublist twice at each: 2^40 elements
    // to visit, were each shared sublist walked as often as it is met.
    limits.maxCompareItems = 1 << 16;
    // About 40 levels stay under the nesting limit of 50, so it must be the count of items visited
    // that ends this. The list is tried on both sides of the comparison, and arithmetic, which
    // also goes through the elements, obeys the same count.
    EXPECT_EQ(run("a = [1]\nrepeat with i = 1 to 40\n a = [a, a]\nend repeat\nput 1 = a\nput a = 1\nput a + 1\n", true,
                  limits)
                  .errors,
              "t.ls:5: lists too large to compare\nt.ls:6: lists too large to compare\n"
              "t.ls:7: lists too large for arithmetic\n");

    // The depth is refused while the parentheses are still being read, so the one message is about
    // nesting and not about the missing value.
    std::string deep = "put ";
    for (int i = 0; i < 500; ++i) deep += "(";
    EXPECT_EQ(run(deep).errors, "t.ls:1: the expression is nested too deeply\n");
    std::string blocks;
    for (int i = 0; i < 150; ++i) blocks += "if 1 then\n";
    RunLimits everyError;
    everyError.maxParseErrors = 1000;
    const Outcome o = run(blocks, false, everyError);
    EXPECT_FALSE(o.ok);
    EXPECT_NE(o.errors.find("t.ls:101: blocks are nested too deeply"), std::string::npos);
}

// A script of garbage reports a screenful of its lines, then how many more
// there are.
TEST_F(ScriptTest, ParseErrorsStopAfterAScreenfulWithACount) {
    RunLimits limits;
    limits.maxParseErrors = 3;
    std::string script;
    for (int i = 0; i < 10; ++i) script += "put (\n";
    std::string expected;
    for (int line = 1; line <= 3; ++line)
        expected += "t.ls:" + std::to_string(line) + ": expected a value, found the end of the line\n";
    expected += "t.ls:4: and 7 more lines that do not parse, not shown\n";
    const Outcome o = run(script, false, limits);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.errors, expected);
    // With room for exactly the ten errors there is nothing left to count, so the summary must not
    // appear.
    limits.maxParseErrors = 10;
    EXPECT_EQ(run(script, false, limits).errors.find("not shown"), std::string::npos);
}

// Checks what a method is handed and what a script makes of its result. Names are matched without
// regard to case, and a method that takes nothing can be called without parentheses.
TEST_F(ScriptTest, CallsMethodsAndPrintsTheirResults) {
    FakeMethods fake;
    std::vector<int32_t> seenTypes;
    fake.add("tvAnswer", {}, [&](std::vector<ScriptValue>&, ScriptValue& result) {
        result = host().makeString("forty-two");
        return statusOk;
    });
    fake.add("tvTwo", {"string", "integer"}, [&](std::vector<ScriptValue>& args, ScriptValue& result) {
        // Emptied on each call, so that the types seen are those of the latest one and do not pile
        // up across the two runs.
        seenTypes.clear();
        for (ScriptValue a : args) seenTypes.push_back(host().typeOf(a));
        // A missing argument is void and fails here. From this status the interpreter has to work
        // out that argument 2 is missing, not merely of the wrong type.
        if (host().typeOf(args[1]) != typeInteger) return standalone::statusWrongType;
        // Answers with the number of values it was given, which shows whether a third argument got
        // through.
        result = host().makeInteger(static_cast<int32_t>(args.size()));
        return statusOk;
    });
    // Succeeds without touching the result, which the script then sees as VOID.
    fake.add("tvNothing", {}, [](std::vector<ScriptValue>&, ScriptValue&) { return statusOk; });
    // The table stays a local of this test, and the fixture keeps just its address.
    methods = &fake;

    // An argument past those the table declares is dropped, with a warning.
    Outcome o = run("put TVANSWER()\nput tvAnswer\nput tvTwo(\"a\", 1, 2)\ntvNothing()\nput tvNothing()\n");
    // The warning does not end the script, although it is written where errors go: the two
    // statements after it still run.
    EXPECT_EQ(o.errors,
              "t.ls:3: warning: tvTwo takes 2 arguments (string, integer): argument 3 is dropped, as Director does\n");
    // The 2 is the count of values the body saw, so the third argument was dropped before the
    // call.
    EXPECT_EQ(o.out, "-- \"forty-two\"\n-- \"forty-two\"\n-- 2\n-- <Void>\n");

    // A missing declared argument arrives as void; the failing status is an error.
    o = run("put tvTwo(\"a\")\nput 1\n");
    // Two types were seen although the script gave one argument: the missing one was filled in
    // with void.
    EXPECT_EQ(seenTypes, (std::vector<int32_t>{typeString, typeVoid}));
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.errors, "t.ls:1: tvTwo: argument 2 is missing; usage: tvTwo(string, integer)\n");
}

TEST_F(ScriptTest, CallsTheLibrarysDispatcher) {
    DispatchedMethods dispatched;
    methods = &dispatched;
    // Set directly, so the script has a known value to read without opening a file. It shows as 3,
    // and the second call, in other letter case and without parentheses, reads it again for 3 + 1
    // = 4.
    xtraState.lastResult = resultOpenFailed;
    const Outcome o = run("put tvFileResult()\nr = tvfileresult\nput r + 1\n");
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(o.out, "-- 3\n-- 4\n");
}

// Enough handlers that their tables grow many times over: each is found by
// its name, by calls bound before it was defined and across runs.
TEST_F(ScriptTest, ManyHandlers) {
    // Handler i returns i and takes three lines of the script, so both the results and the line
    // numbers below can be worked out from i.
    const int count = 3000;
    std::string handlers;
    for (int i = 0; i < count; ++i)
        handlers += "on h" + std::to_string(i) + "\n  return " + std::to_string(i) + "\nend\n";
    const Outcome read = run("put h0() + H2999() + h1500()\n" + handlers);
    EXPECT_EQ(read.errors, "");
    EXPECT_EQ(read.out, "-- 4499\n");
    const Outcome twice = run(handlers + "on H1234 x\nend\n");
    EXPECT_EQ(twice.errors, "t.ls:9001: a second handler 'H1234' (the first is on line 3703)\n");

    std::ostringstream out, errors;
    Interpreter interpreter(host(), nullptr, out, errors, "stdin", true);
    // Reading g succeeds while f is still unknown, because nothing calls g yet.
    EXPECT_TRUE(interpreter.run(parseScript("on g\n  return f() + 1\nend")));
    // The call in g, read in the run before, now finds f, which leads to h2999: 2999 + 1 = 3000.
    EXPECT_TRUE(interpreter.run(parseScript(handlers + "on f\n  return h2999()\nend\nput g()")));
    // In a later run a handler of the same name replaces the earlier one, where within one script
    // it would be an error. The call in g, bound two runs ago, must follow the new f and give 1 +
    // 1 = 2.
    EXPECT_TRUE(interpreter.run(parseScript("on f\n  return 1\nend\nput g()")));
    EXPECT_EQ(out.str(), "-- 3000\n-- 2\n");
    EXPECT_EQ(errors.str(), "");
}

// Runs one interpreter three times, as when a script arrives piece by piece: the list made in the
// first run is still in x in the third.
TEST_F(ScriptTest, VariablesCarryOverBetweenRuns) {
    std::ostringstream out, errors;
    Interpreter interpreter(host(), nullptr, out, errors, "stdin", true);
    EXPECT_TRUE(interpreter.run(parseScript("x = [1]")));
    EXPECT_FALSE(interpreter.run(parseScript("put y", 2)));
    // Prints its list without an error and still returns false, because the run before it failed:
    // the result stands for everything the interpreter has run so far.
    EXPECT_FALSE(interpreter.run(parseScript("append(x, 2)\nput x", 3)));
    EXPECT_EQ(out.str(), "-- [1, 2]\n");
    EXPECT_EQ(errors.str(), "stdin:2: unknown name 'y'\n");
}

// Chains grow the tree in width, never in depth: they parse, run and are
// destroyed in loops, whatever their length. Nesting is refused past a bound.
TEST_F(ScriptTest, LongChainsRunAndDeepNestingIsRefused) {
    // One and 20000 more additions give 20001. The number of terms is far above the bound on
    // nesting, so a chain that was counted as depth would be refused.
    std::string sum = "put 1";
    for (int i = 0; i < 20000; ++i) sum += " + 1";
    std::string joined = "put \"\"";
    for (int i = 0; i < 5000; ++i) joined += " & \"ab\"";
    // Ends the chain with a comparison, so what is printed is a 0 and not a text of 10000 letters.
    joined += " = \"\"";
    // The branch for 7 is taken early, and the rest of the 100000 must still be parsed and later
    // destroyed without deep recursion.
    std::string elseIfs = "x = 7\nif x = 0 then\n";
    for (int i = 1; i < 100000; ++i)
        elseIfs += "else if x = " + std::to_string(i) + " then put " + std::to_string(i) + "\n";
    elseIfs += "end if\n";
    // The same on a single line, where the final else is reached after all the conditions before
    // it have failed.
    std::string oneLine = "if 0 then put 0";
    for (int i = 1; i < 10000; ++i) oneLine += " else if 0 then put " + std::to_string(i);
    oneLine += " else put \"last\"";
    EXPECT_EQ(run(sum).out, "-- 20001\n");
    EXPECT_EQ(run(joined).out, "-- 0\n");
    EXPECT_EQ(run(elseIfs).out, "-- 7\n");
    EXPECT_EQ(run(oneLine).out, "-- \"last\"\n");

    // Here each if lies inside the one before it, unlike the else-if chains above, so this is true
    // depth and is refused.
    std::string thenIfs;
    for (int i = 0; i < 10000; ++i) thenIfs += "if 1 then ";
    thenIfs += "put 1";
    EXPECT_EQ(run(thenIfs).errors, "t.ls:1: blocks are nested too deeply\n");
    // A row of indexes has a bound and a message of its own, apart from that for nested
    // expressions.
    std::string indexes = "put [1]";
    for (int i = 0; i < 300; ++i) indexes += "[1]";
    EXPECT_EQ(run(indexes).errors, "t.ls:1: too many [ ] and . in a row\n");
    // A unary operator takes the next one as its operand, so 300 in a row count as nesting.
    std::string negations = "put ";
    for (int i = 0; i < 300; ++i) negations += "not ";
    EXPECT_EQ(run(negations + "1").errors, "t.ls:1: the expression is nested too deeply\n");
}

// Nesting across handler calls is bounded too: lists in a recursion, blocks
// in a recursion, a recursion without an end.
TEST_F(ScriptTest, DeepRecursionIsRefused) {
    std::string lists = "on f n\n  if n = 0 then return 0\n  return ";
    for (int i = 0; i < 60; ++i) lists += "[1 + ";
    lists += "f(n - 1)" + std::string(60, ']') + "\nend\nput f(99)\n";
    std::string blocks = "on f n\n  if n = 0 then return 0\n";
    for (int i = 0; i < 99; ++i) blocks += "if 1 then\n";
    blocks += "return f(n - 1)\n";
    for (int i = 0; i < 99; ++i) blocks += "end if\n";
    blocks += "end\nput f(99)\n";
    EXPECT_EQ(run(lists).errors,
              "t.ls:3: blocks, expressions and handler calls nest more than 2000 deep (in f, called from f at line 3 "
              "(16 times), called at line 5)\n");
    EXPECT_EQ(run(blocks).errors,
              "t.ls:101: blocks, expressions and handler calls nest more than 2000 deep (in f, called from f at line "
              "102 (19 times), called at line 203)\n");
    EXPECT_EQ(run("on f\n  return f()\nend\nput f()\n").errors,
              "t.ls:2: handlers call each other more than 100 deep (a recursion without an end?) (in f, called from f "
              "at line 2 (99 times), called at line 4)\n");
}

TEST_F(ScriptTest, HandlerAndBlockErrors) {
    // Each source must give one message and no others that follow from it. When a handler is left
    // open before the next 'on', the 'end' belongs to the second handler, so just the first is
    // reported, on the line where it began. Bytes that are easily typed or pasted by mistake, such
    // as an escape or a curly quote, have messages that say what they are.
    const struct {
        const char* name;
        const char* source;
        const char* errors;
    } cases[] = {
        {"handler without end", "on a\nput 1\n", "t.ls:1: 'on a' without 'end'\n"},
        {"next handler before the end", "on a\nput 1\non b\nend\n", "t.ls:1: 'on a' without 'end'\n"},
        {"end without on", "put 1\nend\n", "t.ls:2: 'end' without 'on'\n"},
        {"two handlers of one name", "on a\nend\non A\nend\n",
         "t.ls:3: a second handler 'A' (the first is on line 1)\n"},
        {"case without end case", "case 1 of\n1: put 1\n", "t.ls:1: 'case' without 'end case'\n"},
        {"case line without a label", "case 1 of\nput 1\nend case\n",
         "t.ls:2: expected a value and ':' to start a branch of 'case'\n"},
        {"branch after otherwise", "case 1 of\notherwise: put 1\n2: put 2\nend case\n",
         "t.ls:3: a branch after 'otherwise'\n"},
        {"unsupported statement", "go to frame 1\n",
         "t.ls:1: 'go' is not supported: tarvex runs the file-handling part of Lingo (see docs/lingo.md)\n"},
        {"put into a value", "put 1 into 2\n",
         "t.ls:1: put ... into needs a variable, or a chunk of one (char 2 of s)\n"},
        {"chunk without of", "put char 1 s\n", "t.ls:1: expected 'of' in 'char ... of', found 's'\n"},
        {"continuation inside a line", "put 1 + \\ 2\n", "t.ls:1: a line continuation (\\) must end its line\n"},
        {"escape byte", "put 1\x1b[A\n",
         "t.ls:1: unexpected byte 27 (ESC); a terminal's arrow or function key sends it\n"},
        {"curly quotes", "put \xE2\x80\x9Chi\xE2\x80\x9D\n",
         "t.ls:1: a curly quote: strings are written between straight quotes (\")\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = run(c.source);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.errors, c.errors);
    }
}

TEST_F(ScriptTest, ByteOrderMarkIsSkipped) {
    const Outcome o = run("\xEF\xBB\xBFput 1\n");
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(o.out, "-- 1\n");
}

// The mark tells a script that ends inside an open block, which more lines could complete, from
// one that is whole. A one-line if is whole, as its statement follows then directly, and a handler
// may repeat its name after 'end'.
TEST(ScriptSyntax, IncompleteBlocksAreMarked) {
    EXPECT_TRUE(parseScript("if 1 then\nput 1\n").incomplete);
    EXPECT_TRUE(parseScript("repeat while 1\n").incomplete);
    EXPECT_FALSE(parseScript("if 1 then put 1\n").incomplete);
    EXPECT_FALSE(parseScript("repeat while 0\nend repeat\n").incomplete);
    EXPECT_TRUE(parseScript("on a\nput 1\n").incomplete);
    EXPECT_TRUE(parseScript("case 1 of\n").incomplete);
    EXPECT_FALSE(parseScript("on a\nend a\n").incomplete);
}

}  // namespace
}  // namespace tarvex::lingo
