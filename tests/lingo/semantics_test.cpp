// Director's meaning of the language, family by family: each case is a few
// statements and what their puts print.
#include <gtest/gtest.h>

#include <ctime>
#include <sstream>

#include "lingo/interpreter.h"
#include "test_host.h"

namespace tarvex::lingo {
namespace {

// An aggregate, so each table row lists its fields in this order; a row that leaves out the last
// one gets keepGoing as false. Adding a field before keepGoing means changing every row.
struct Case {
    // Shown through SCOPED_TRACE when a comparison fails, which is what tells one row of a table
    // from another.
    const char* name;
    // A whole script, handlers included, whose lines count from 1. The numbers in expected errors
    // refer to these lines: in "p = [#a: 1]\nput getaProp(p, #b)\nput p[#b]" the failing put is
    // the third, hence "t.ls:3".
    const char* statements;
    // What the puts print, one line each, without "-- "; error and warning
    // lines among them as they stand.
    const char* printed;
    // Passed on to the interpreter. With it false, one refused statement keeps the whole script
    // from running: the case that ends in go "y" expects the error alone, without the "x" that
    // tell would have put. With it true the refusals are reported first and the other statements
    // still run.
    bool keepGoing = false;
};

// Runs tables of small scripts and compares their printed output. A test fills an array of Case
// and hands it to check, which gives each row its own interpreter with the same clock and seed,
// gathers puts and errors in one stream, strips the put marks and compares the rest with the
// expected text. Rows therefore share no variables or interpreter settings, and a row can be added
// or moved without changing its neighbours.
class Semantics : public testing::HostFixture {
protected:
    // Each case runs on a clock that stands still on Friday, April 19, 2024,
    // at 21:05:30, 12.345 seconds into the run, with random() seeded.
    void check(const Case* cases, size_t count) {
        // The braces zero every field; the ones not set below, such as tm_yday, stay 0, since
        // nothing here normalises the struct.
        std::tm friday{};
        // tm_year counts from 1900, so 124 is 2024.
        friday.tm_year = 124;
        // tm_mon counts from 0, so 3 is April.
        friday.tm_mon = 3;
        friday.tm_mday = 19;
        // Days count from Sunday as 0, so 5 is Friday. It is not worked out from the date: whoever
        // changes the day must change this too, as the long and abbreviated dates expect the
        // weekday's name.
        friday.tm_wday = 5;
        friday.tm_hour = 21;
        friday.tm_min = 5;
        friday.tm_sec = 30;
        for (size_t i = 0; i < count; ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.name);
            // Declared outside the inner block because the interpreter writes to it and must be
            // gone before it is read.
            std::ostringstream out;
            {
                // The same stream is given twice, so puts and error lines land in one text in the
                // order they were written, and the tables can check that order.
                Interpreter interpreter(host(), nullptr, out, out, "t.ls", c.keepGoing);
                // Must come before run. The 12345 milliseconds also fix the ticks, sixty to the
                // second: 12.345 * 60 is 740.7, cut to the 740 that the clock case expects.
                interpreter.setFixedClock({12345, friday});
                // Set anew for each row, so a row's draws don't depend on the rows before it. The
                // random case's 5, 5, 58, 1 hold for this seed and this order of calls.
                interpreter.setSeed(7);
                interpreter.run(parseScript(c.statements), true);
            }
            std::string printed;
            std::istringstream lines(out.str());
            // Rebuilds the output without a final newline. The mark is cut only at the start of a
            // line, so "-- 1" becomes "1" while "t.ls:2: ..." passes unchanged; a newline goes in
            // front of a line once there is text before it.
            for (std::string line; std::getline(lines, line);)
                printed += (printed.empty() ? "" : "\n") + (line.rfind("-- ", 0) == 0 ? line.substr(3) : line);
            // EXPECT rather than ASSERT, so one failing row doesn't hide the results of the rows
            // after it.
            EXPECT_EQ(printed, c.printed);
        }
    }
    // Takes the array by reference so that its length is deduced and no test has to state a count.
    // It needs the array itself; a pointer has to go to the other overload with its length.
    template <size_t n>
    void check(const Case (&cases)[n]) {
        check(cases, n);
    }
};

// The precedence cases are built so that another grouping would print something else. "a" & 1 + 2
// gives "a3" because the sum comes first, and b = 2 & "" compares b with the text "2", which
// counts as equal to the number 2. In 0 and nowhere() the unknown name would be an error if the
// right side ran.
TEST_F(Semantics, Operators) {
    // Kinds decide the arithmetic. 1024 / 4096 is 0 between integers, and a later * 100.0 only
    // makes that 0.0000; multiplying 1024 by 1.0 first gives 0.25 and then 25.0000. Between two
    // lists the shorter one sets the length, so [1, 2] * [10, 20, 30] is [10, 40].
    const Case cases[] = {
        {"& binds tighter than a comparison", "x = \"ab\"\nput [x = \"a\" & \"b\", \"a\" & \"b\" = x]", "[1, 1]"},
        {"+ binds tighter than &", "put [\"a\" & 1 + 2, 1 + 2 && \"a\"]", "[\"a3\", \"3 a\"]"},
        {"not binds tightest", "put [not 1 = 0, not (1 = 0)]", "[1, 1]"},
        {"and and or are loosest", "a = 1\nb = 2\nput [a = 1 and b = 2, a = 2 or b = 2 & \"\"]", "[1, 1]"},
        {"the right side of and runs only when it decides", "put 0 and nowhere()", "0"},
        {"precedence from the pages", "put [2 + 4 * 3, (2 + 4) * 3, 2 + 3 * 4 + 5, (2 + 3) * (4 + 5)]",
         "[14, 18, 19, 45]"},
        {"mod takes the sign of the left side", "put [7 mod 4, -7 mod 4, 7 mod -4, 7.5 mod 2]", "[3, -3, 3, 1.5000]"},
        {"integer division truncates",
         "put [(1024 / 4096) * 100, (1024 / 4096) * 100.0, ((1024 * 1.0) / 4096) * 100.0]", "[0, 0.0000, 25.0000]"},
        {"exponents", "put [1.0e10, 123.4e+9, -1.5E-3, 2e3]",
         "[10000000000.0000, 123400000000.0000, -0.0015, 2000.0000]"},
        {"numeric texts count",
         "put [\"2\" + 5, \"2\" + \"5\", \"2.25\" + \"5.5\", \"-2.5\" + 5, \"+2\" + 5, \"    2\" + 5]",
         "[7, 7, 7.7500, 2.5000, 7, 7]"},
        {"a text with an exponent is a float", "put [\"2e3\" + 5, \"2.5e3\" + 5]", "[2005.0000, 2505.0000]"},
        {"VOID and EMPTY count as 0", "put [VOID + 1, EMPTY + 1, 3 * VOID]", "[1, 1, 0]"},
        {"lists element by element", "put [[1, 2] + 1, [1, 2] * [10, 20, 30], -[1, 2.5], 2 - [1]]",
         "[[2, 3], [10, 40], [-1, -2.5000], [1]]"},
        {"a property list keeps its names", "put [#a: 1, #b: 2] * 10", "[#a: 10, #b: 20]"},
    };
    check(cases);
}

// Equality and order are separate rules, and equality depends on the side: VOID = 0 holds but 0 =
// VOID does not. Case is ignored by = yet breaks ties in order, so "a" > "A" holds although lists
// of such texts compare equal. A symbol against a number makes <, <= and >= all false, so none of
// them can be had by negating another.
TEST_F(Semantics, Comparisons) {
    // A text is compared as a number only against a number, and only if it reads as one; leading
    // spaces are allowed, trailing ones are not. Otherwise the number becomes text: "2/" < 20
    // compares "2/" with "20", and the slash sorts before the digit 0. Against a list, a number
    // must equal each item, so an empty list equals any number tried here.
    const Case cases[] = {
        {"numbers and numeric texts", "put [1 = \"1\", \"2.0\" = 2, \" 2\" = 2, \"2 \" = 2]", "[1, 1, 1, 0]"},
        {"VOID equals 0 only on the left", "put [VOID = 0, 0 = VOID, VOID = 0.0, VOID = \"0\", VOID = VOID]",
         "[1, 0, 0, 0, 1]"},
        {"EMPTY equals 0", "put [0 = \"\", EMPTY = 0, EMPTY = 1]", "[1, 1, 0]"},
        {"text and symbol differ", "put [\"test\" <> #test, #test = #TEST]", "[1, 1]"},
        {"lists by content, with the same rules",
         "put [[1, 2, 3] = [1, \"2\", 3.0], [\"a\", \"b\"] = [\"A\", \"B\"], [1] = [1, 2]]", "[1, 1, 0]"},
        {"a number equals a list of its equals",
         "put [2 = [2, 2.0, \"2\", \"2.0\"], 0 = [], 2 = [:], 2 = [2, 3], [2] = 2]", "[1, 1, 1, 0, 1]"},
        {"texts in text order, case after letters",
         "put [\"a\" > \"A\", \"abba\" > \"Abba\", \"a\" < \"Z\", \"a\" < \"Bubba\"]", "[1, 1, 1, 1]"},
        {"two texts never as numbers", "put [\"2000\" < \"25\", \"abc\" < \"abcd\"]", "[1, 1]"},
        {"a numeric text against a number", "put [\"2000\" > 25, \"20e5\" > 2.5, \"      2000\" > 25]", "[1, 1, 1]"},
        {"another text against a number, the number as text", "put [\"2/\" < 20, \"2000 e\" < 25, \"test\" > 3000]",
         "[1, 1, 1]"},
        {"VOID below numbers, like EMPTY against texts", "put [VOID < 0, 0 > VOID, VOID <= VOID, \"test\" > VOID]",
         "[1, 1, 1, 1]"},
        {"a symbol and a number have no order", "put [#test <= 0, #test >= 0, #test < 0, #a < #b]", "[0, 0, 0, 1]"},
        {"contains and starts ignore case",
         "put [\"Hello\" contains \"ELL\", \"Hello\" starts \"he\", \"\" starts \"\"]", "[1, 1, 1]"},
        {"letters beyond ASCII fold too",
         "put [\"\xC3\x89t\xC3\xA9\" = \"\xC3\xA9T\xC3\x89\", \"\xC3\xA9\" < \"\xC3\x89\"]", "[1, 0]"},
    };
    check(cases);
}

// integer rounds floats with halves away from zero, -.5 to -1, but never rounds a text: "2.5"
// gives VOID. Its first word must be an integer by itself, so "2 extra" gives 2 and "2extra" gives
// VOID. float hands back a text it can't read, unchanged.
TEST_F(Semantics, Conversions) {
    // value stops where the expression can't go on: in "3*3[34]" a number takes no index, so the
    // result is 9. Failures while evaluating, such as 1/0, turn into VOID as unreadable text does,
    // and print no error line.
    const Case cases[] = {
        {"integer of a float rounds", "put [integer(3.9), integer(-.5), integer(-2.4)]", "[4, -1, -2]"},
        {"integer of a text reads its first word",
         "put [integer(\"-2\"), integer(\"     2\"), integer(\"2 extra\"), integer(\"2.5\"), integer(\"2extra\")]",
         "[-2, 2, 2, <Void>, <Void>]"},
        {"float of a text", "put [float(\"2\"), float(\"     2.5\"), float(\"incorrect\"), float(\"2 extra\")]",
         "[2.0000, 2.5000, \"incorrect\", \"2 extra\"]"},
        {"string of an integer root", "put string(sqrt(4))", "\"2\""},
        {"value takes the longest leading expression",
         "put [value(\"3 5\"), value(\"3*3\"), value(\"3*3[34]\"), value(\"[1, 2, 3],4]\")]", "[3, 9, 9, [1, 2, 3]]"},
        {"value is never an error",
         "put [value(\"penny\"), value(\"#\"), value(\"1/0\"), value(\"[1,2][5]\"), value(\"\")]",
         "[<Void>, <Void>, <Void>, <Void>, <Void>]"},
        {"value evaluates names, calls and properties",
         "on twice n\n  return n * 2\nend\ng = 5\nput [value(\"g + 1\"), value(\"twice(4)\"), value(\"the "
         "maxInteger\")]",
         "[6, 8, 2147483647]"},
        {"value of a list written as text", "put value(\"[#a: [1, \" & QUOTE & \"x\" & QUOTE & \"]]\")",
         "[#a: [1, \"x\"]]"},
        {"a value that is no text comes back", "put [value(5), value([1])]", "[5, [1]]"},
    };
    check(cases);
}

// Sorting leaves a mark on the list: after sort, add puts 2 between 1 and 3, while append still
// places 0 at the end. findPosNear on a sorted list gives the place a missing property would take:
// #c falls between #b and #d, so 2, where findPos gives VOID.
TEST_F(Semantics, Lists) {
    // getOne and getPos tell "urgh" from "URGH", unlike the = operator. Mixed kinds sort as
    // numbers, texts, then symbols. max compares like the operators do, so "test" beats 50000
    // because the number is taken as text.
    const Case cases[] = {
        {"surplus arguments are ignored", "put [getAt([1, 2, 3], 2, 99), getLast([1, 2], 2), count([1], 5)]",
         "[2, 2, 1]"},
        {"p[#x] of a missing property is an error", "p = [#a: 1]\nput getaProp(p, #b)\nput p[#b]",
         "<Void>\nt.ls:3: property #b not found in [#a: 1] (getaProp gives VOID instead)"},
        {"p[i] is the i-th value", "put [#a: 5, #b: 15][2]", "15"},
        {"p.x = v needs the property", "p = [#a: 1]\np.a = 2\nput p\np.b = 3",
         "[#a: 2]\nt.ls:4: property #b not found in [#a: 2] (p[#b] = v or setaProp adds it)"},
        {"getProp of a linear list is an error", "put getProp([1, 2], 1)",
         "t.ls:1: getProp: argument 1 must be a property list, got [1, 2]; usage: getProp(propList, property)"},
        {"setaProp of a linear list is an error", "setaProp([1], 1, 2)",
         "t.ls:1: setaProp: argument 1 must be a property list, got [1]; usage: setaProp(propList, property, value)"},
        {"setAt past the end pads with zeros", "l = []\nsetAt l, 3, 5\nl[5] = 7\nput l", "[0, 0, 5, 0, 7]"},
        {"getPos and getOne match texts with their case",
         "put [getOne([#a, \"urgh\"], \"URGH\"), getPos([\"a\", \"b\"], \"b\"), getPos([[1, 2], [3, 4]], [3, 4])]",
         "[0, 2, 2]"},
        {"getPos of a property list finds the value", "put getPos([#x: [1, 2], #y: [3, 4]], [3, 4])", "2"},
        {"sort puts numbers before texts", "l = [\"b\", 2.5, \"A\", 1, #c, \"a\"]\nsort l\nput l",
         "[1, 2.5000, \"A\", \"a\", \"b\", #c]"},
        {"texts sort by their characters", "l = [\"25\", \"2\", \"100\", \"2.5\", \"1\", \"200\"]\nsort l\nput l",
         "[\"1\", \"100\", \"2\", \"2.5\", \"200\", \"25\"]"},
        {"a sorted list stays sorted", "l = [3, 1]\nsort l\nadd l, 2\nappend l, 0\nput l", "[1, 2, 3, 0]"},
        {"a sorted property list too", "p = [#c: 3, #a: 1]\nsort p\naddProp p, #b, 2\nput p", "[#a: 1, #b: 2, #c: 3]"},
        {"findPos and findPosNear",
         "p = [#b: 2, #d: 4]\nsort p\nput [findPos(p, #d), findPos(p, #c), findPosNear(p, #c)]", "[2, <Void>, 2]"},
        {"deleteAll", "l = [1, 2]\ndeleteAll l\nput l", "[]"},
        {"min and max across kinds",
         "put [min(VOID, 30), max(VOID, 30), max(1, \"test\", 3, \"2.5\"), min(29, \"30.0\"), max(50000, \"test\")]",
         "[<Void>, 30, \"test\", 29, \"test\"]"},
        {"a handler named like a list built-in runs only for what is no list",
         "on count x\n  return \"mine\"\nend\nput [count([1, 2]), count(\"ab\")]", "[2, \"mine\"]"},
    };
    check(cases);
}

// Reading, writing and deleting share the rules for positions. Since char 0 means the whole text,
// putting into it replaces everything and deleting it leaves "". The range 3 to 2 is empty but
// still has a place, so putting into it inserts before the third char. Past the end each kind
// differs: chars pad with spaces, items add delimiters (three to reach item 4 of "foo"), words add
// nothing.
TEST_F(Semantics, Chunks) {
    // In the delimiter case the letters b and c are written \x62 and \x63 because both are hex
    // digits: typed plainly after \xA7 they would be read as part of that escape.
    const Case cases[] = {
        {"a range", "put char 2 to 4 of \"abcdefgh\"", "\"bcd\""},
        {"a range end past the end is clipped", "put [char 2 to 1000 of \"abc\", word 2 to 9 of \"a b c\"]",
         "[\"bc\", \"b c\"]"},
        {"a range end of 0 is no range", "put char 2 to 0 of \"abc\"", "\"b\""},
        {"a reversed range is empty", "put char 3 to 2 of \"abcdef\"", "\"\""},
        {"a start past the end is empty", "put [char 60 of \"abc\", word 1000 of \"a b\", item 9 of \"a,b\"]",
         "[\"\", \"\", \"\"]"},
        {"position 0 and below is the whole text",
         "put [char 0 of \"abc\", item -1 of \"a,b\", char -1 to -2 of \"abc\"]", "[\"abc\", \"a,b\", \"abc\"]"},
        {"float positions truncate", "put [char 2.6 of \"abc\", item 1.9 of \"x,y\"]", "[\"b\", \"x\"]"},
        {"words keep their inner spacing", "put word 2 to 4 of \"    the quick  brown fox   jumped\"",
         "\"quick  brown fox\""},
        {"spaces belong to the item", "put [item 3 of \"one,, three\", item 2 of \"one,, three\"]",
         "[\" three\", \"\"]"},
        {"the last of a text without a delimiter", "put [the last item of \"onetwo\", the last word of \"\"]",
         "[\"onetwo\", \"\"]"},
        {"before, into and after a char",
         "s = \"qwertyuiop\"\nt = s\nu = s\nput \"a\" before char 3 of s\nput \"a\" into char 3 of t\n"
         "put \"a\" after char 3 of u\nput [s, t, u]",
         "[\"qwaertyuiop\", \"qwartyuiop\", \"qweartyuiop\"]"},
        {"into a word", "s = \"lorem ipsum dolor sit\"\nput \"x\" into word 3 of s\nput s", "\"lorem ipsum x sit\""},
        {"into a char past the end pads with spaces", "s = \"123\"\nput \"x\" into char 6 of s\nput s", "\"123  x\""},
        {"into a word past the end adds no space", "s = \"foo\"\nput \"bar\" into word 10000 of s\nput s",
         "\"foobar\""},
        {"into an item past the end adds the delimiters", "s = \"foo\"\nput \"bar\" into item 4 of s\nput s",
         "\"foo,,,bar\""},
        {"into char 0 replaces the whole text", "s = \"abc\"\nput \"x\" into char 0 of s\nput s", "\"x\""},
        {"into a reversed range inserts", "s = \"abcd\"\nput \"x\" into char 3 to 2 of s\nput s", "\"abxcd\""},
        {"into a nested chunk", "s = \"a b,c d\"\nput \"X\" into char 1 of word 2 of item 2 of s\nput s",
         "\"a b,c X\""},
        {"delete a range to past the end", "s = \"qwerty\"\ndelete char 2 to 1000 of s\nput s", "\"q\""},
        {"delete char 0 deletes everything", "s = \"qwerty\"\ndelete char 0 of s\nput s", "\"\""},
        {"delete a word takes the spaces after it", "s = \"lorem  ipsum    dolor\"\ndelete word 2 of s\nput s",
         "\"lorem  dolor\""},
        {"delete words to the end keeps the spaces before",
         "s = \"lorem  ipsum    dolor\"\ndelete word 2 to 3 of s\nput s", "\"lorem  \""},
        {"delete the last word keeps the spaces before",
         "s = \"lorem  ipsum    dolor\"\ndelete the last word of s\nput s", "\"lorem  ipsum    \""},
        {"delete items to the end takes the delimiter before",
         "s = \"lorem,ipsum,dolor,sit,amet\"\ndelete item 2 to 5 of s\nput s", "\"lorem\""},
        {"delete a line that is not there",
         "s = \"a\" & RETURN & \"b\"\ndelete line 5 of s\nput [the number of lines in s, line 2 of s]", "[2, \"b\"]"},
        {"a delimiter of more than one byte",
         "the itemDelimiter = \"\xC2\xA7\"\nput item 2 of \"a\xC2\xA7\x62\xC2\xA7\x63\"", "\"b\""},
    };
    check(cases);
}

TEST_F(Semantics, BuiltIns) {
    // With a floatPrecision of 15, pi has 14 decimals within its 15 significant digits,
    // 3.14159265358979, and the fifteenth decimal is filled with 0. Text is put between quotes
    // without escaping, hence the bare quote, tab and space in the constants case.
    const Case cases[] = {
        {"abs keeps the kind", "put [abs(-3), abs(-2.5)]", "[3, 2.5000]"},
        {"sqrt of an integer is an integer, rounded", "put [sqrt(5), sqrt(8), sqrt(4.0), sqrt(\"4\")]",
         "[2, 3, 2.0000, 2.0000]"},
        {"power is a float", "put power(2, 8)", "256.0000"},
        {"trigonometry, exp and log", "put [sin(0), cos(0), atan(1) * 4, atan(1, 0) * 2, exp(0), log(1)]",
         "[0.0000, 1.0000, 3.1416, 3.1416, 1.0000, 0.0000]"},
        {"beyond a float's range", "put [log(0), sqrt(-1)]", "[-INF, NAN]"},
        {"the bits of 32-bit numbers", "put [bitAnd(12, 10), bitOr(12, 10), bitXor(12, 10), bitNot(0)]",
         "[8, 14, 6, -1]"},
        {"min and max of arguments and of a list", "put [min(3, 1, 2), max([4, 9, 2]), max(\"a\", \"b\"), min([])]",
         "[1, 9, \"b\", <Void>]"},
        {"the one-argument form", "put [the sqrt of 9, the abs of -2]", "[3, 2]"},
        {"random from 1 to n, repeatable with a seed", "put [random(6), random(6), random(100), random(1)]",
         "[5, 5, 58, 1]"},
        {"the floatPrecision shows decimals",
         "the floatPrecision = 2\nput [pi, 1 / 3.0]\nset the floatPrecision to 0\nput pi", "[3.14, 0.33]\n3"},
        {"a float shows 15 significant digits at most", "the floatPrecision = 15\nput [pi, 5.12345678901234567]",
         "[3.141592653589790, 5.123456789012350]"},
        {"the float precision is kept in texts", "the floatPrecision = 1\nput string(2.25) & \"|\" & 0.5",
         "\"2.2|0.5\""},
        {"kind tests", "put [integerP(1), floatP(1.0), stringP(\"a\"), symbolP(#a), listP([:]), voidP(VOID)]",
         "[1, 1, 1, 1, 1, 1]"},
        {"lists are the only objects", "put [objectP([]), objectP([:]), objectP(\"a\")]", "[1, 1, 0]"},
        {"ilk of a kind",
         "put [ilk(1, #number), ilk(1.5, #number), ilk([:], #list), ilk([:], #linearList), ilk(1, #float)]",
         "[1, 1, 1, 0, 0]"},
        {"symbol of a text", "put [symbol(\"abc\"), symbol(\"#x\"), symbol(EMPTY), symbol(#y)]",
         "[#abc, #x, <Void>, #y]"},
        {"a Windows projector", "put [the platform, the runMode, the maxInteger]",
         "[\"Windows,32\", \"Projector\", 2147483647]"},
        {"the environment", "put [the environment.platform, getaProp(the environment, #runMode)]",
         "[\"Windows,32\", \"Projector\"]"},
        {"the clock", "put [the milliseconds, the ticks, the timer]", "[12345, 740, 740]"},
        {"the timer from startTimer", "startTimer\nput the timer", "0"},
        {"the date in its forms", "put [the date, the short date, the long date, the abbr date, the abbreviated date]",
         "[\"4/19/2024\", \"4/19/2024\", \"Friday, April 19, 2024\", \"Fri, Apr 19, 2024\", \"Fri, Apr 19, 2024\"]"},
        {"the time in its forms", "put [the time, the short time, the long time]",
         "[\"9:05 PM\", \"9:05 PM\", \"9:05:30 PM\"]"},
        {"the systemDate", "put the systemDate", "[#year: 2024, #month: 4, #day: 19]"},
        {"the paramCount and param", "on f a\n  return [the paramCount, param(2), param(3)]\nend\nput f(1, 2)",
         "[2, 2, <Void>]"},
        {"the paramCount alone", "on g a, b\n  return the paramCount\nend\nput [g(1), g(1, 2, 3)]", "[1, 3]"},
        {"nothing does nothing", "nothing\nput 1", "1"},
        {"the constants", "put [charToNum(BACKSPACE), charToNum(ENTER), charToNum(RETURN), QUOTE & TAB & SPACE]",
         "[8, 3, 13, \"\"\t \"]"},
        {"list and propList", "put [list(), list(1, \"a\"), propList(), propList(#a, 1)]",
         "[[], [1, \"a\"], [:], [#a: 1]]"},
        {"alert goes on", "alert \"Hi\" && \"there\"\nput 1", "alert: Hi there\n1"},
    };
    check(cases);
}

// A C++ "\\\n" is one backslash and a line break in the script. An end if after a one-line if
// belongs to an open block if there is one; were it taken by the inner if, the outer block would
// stay open and "after" would fall inside it.
TEST_F(Semantics, Syntax) {
    const Case cases[] = {
        {"a line goes on after \\", "x = 1 + \\\n  2 + \\ -- a comment after it\n  3\nput x", "6"},
        {"and after the Mac's sign", "put \"a\" & \xC2\xAC\n  \"b\"", "\"ab\""},
        {"a continued statement reports its first line", "put 1 + \\\n  nowhere", "t.ls:1: unknown name 'nowhere'"},
        {"trailing commas", "on test a, b, c,\n  return a + b + c\nend\nglobal gA, gB,\nput test(1, 2, 3,)", "6"},
        {"a number takes no index", "put value(\"3[4]\")", "3"},
        {"end if may close a one-line if", "if 1 then put 1\nend if\nif 0 then put 2\nelse put 3\nend if", "1\n3"},
        {"but closes the block around it first", "if 1 then\n  if 1 then put \"inner\"\nend if\nput \"after\"",
         "\"inner\"\n\"after\""},
    };
    check(cases);
}

// The session: errors, the handler chain, halt and abort, handlers that stand
// in for names, globals.
TEST_F(Semantics, Session) {
    // startMovie and stopMovie run without being called by the script. A top-level statement is
    // the unit that abort and keepGoing drop: the repeat around f is one statement, so its error
    // is printed once and not three times, and then "next" runs. halt goes further and ends the
    // rest of the script, though stopMovie still gets its turn.
    const Case cases[] = {
        {"an error ends every handler on the way up",
         "on save\n  put \"saving\"\n  x = 1 / 0\n  put \"saved\"\nend\non startMovie\n  save\n  put \"started\"\nend",
         "\"saving\"\nt.ls:3: division by zero (in save, called from startMovie at line 7)"},
        {"with keepGoing the next top-level statement runs",
         "on f\n  put [][1]\n  put \"rest of f\"\nend\nrepeat with i = 1 to 3\n  f\nend repeat\nput \"next\"",
         "t.ls:2: index 1 is out of range: the list has 0 items (in f, called at line 6)\n\"next\"", true},
        {"halt stops the movie, stopMovie runs",
         "on startMovie\n  helper\n  put \"not after halt\"\nend\non helper\n  halt\nend\non stopMovie\n  put "
         "\"stop\"\nend",
         "\"stop\""},
        {"halt ends a script", "put 1\nhalt\nput 2", "1"},
        {"abort ends the statement quietly", "on f\n  abort\n  put \"no\"\nend\nf\nput \"goes on\"", "\"goes on\""},
        {"a handler stands in for a refused statement", "on alert msg\n  put \"mine:\" && msg\nend\nalert \"hi\"",
         "\"mine: hi\""},
        {"a handler stands in for a refused command", "on tell what\n  put what\nend\ntell \"x\"\ngo \"y\"",
         "t.ls:5: 'go' is not supported: tarvex runs the file-handling "
         "part of Lingo (see docs/lingo.md)"},
        {"a handler stands in for a property", "on mouseH\n  return 7\nend\nput the mouseH + 1", "8"},
        {"a refused statement with keepGoing is left out", "put 1\ngo to frame 1\nput the mouseH\nput 2",
         "t.ls:2: 'go' is not supported: tarvex runs the file-handling part of Lingo (see docs/lingo.md)\n"
         "t.ls:3: 'the mouseH' is not supported: tarvex runs the file-handling part of Lingo (see docs/lingo.md)\n"
         "1\n2",
         true},
        {"a variable alone gets a hint", "x = 5\nx",
         "t.ls:2: 'x' is a variable, not a handler: use put to show a value (put x)"},
        {"a declared global never set is void",
         "global gFresh\nput voidP(gFresh)\non f\n  global gNew\n  return gNew\nend\nput f()", "1\n<Void>"},
    };
    check(cases);
}

}  // namespace
}  // namespace tarvex::lingo
