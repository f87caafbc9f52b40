// The math built-ins: abs, min and max, sqrt and power, the trigonometric
// functions, exp and log, pi, random and the bit operations.
#include <cmath>
#include <limits>

#include "builtins.h"

namespace tarvex::lingo {

namespace {

// An integer result wraps around to 32 bits, as the host's integers do.
int32_t wrapped(int64_t n) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(n))); }

// One plain function per operation, because floatFunction and bitOperation take theirs as a
// template argument and an operator such as & cannot be named there.
double sine(double x) { return std::sin(x); }
double cosine(double x) { return std::cos(x); }
double tangent(double x) { return std::tan(x); }
double exponential(double x) { return std::exp(x); }
double logarithm(double x) { return std::log(x); }
int32_t bitAnd(int32_t x, int32_t y) { return x & y; }
int32_t bitOr(int32_t x, int32_t y) { return x | y; }
int32_t bitXor(int32_t x, int32_t y) { return x ^ y; }

}  // namespace

// Each entry holds the lower-case name, the form shown to the user, the fewest and most arguments,
// and the code. The code indexes its arguments without looking at their number, so the two limits
// must match what it reads: atan has 1 and 2 and tests a.size() before it reads the second.
std::vector<Interpreter::Builtins::Entry> Interpreter::Builtins::mathEntries() {
    using B = Builtins;
    return {
        {"abs", "abs(number)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             bool isFloat = false;
             const double n = B::number(in, e, a, 0, isFloat);
             if (isFloat) return Value::number(std::fabs(n));
             // double and int64_t both hold 2147483648 exactly, so abs(-2147483648) does not
             // overflow on the way and wraps back to -2147483648.
             return B::integer(wrapped(static_cast<int64_t>(std::fabs(n))));
         }},
        {"min", "min(list or values)", 1, std::numeric_limits<size_t>::max(),
         [](Interpreter& in, const Entry&, Args& a) { return B::extreme(in, a, false); }},
        {"max", "max(list or values)", 1, std::numeric_limits<size_t>::max(),
         [](Interpreter& in, const Entry&, Args& a) { return B::extreme(in, a, true); }},
        // The square root of an integer is an integer, rounded.
        {"sqrt", "sqrt(number)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             bool isFloat = false;
             const double n = B::number(in, e, a, 0, isFloat);
             const double root = std::sqrt(n);
             // A NaN root, as of -1, has to leave here as a float, since lround has no defined
             // result for it. Integers go on to be rounded: 7 gives 2.65 and so 3, 10 gives 3.16
             // and so 3.
             if (isFloat || a[0].kind() != Value::Kind::integer || std::isnan(root)) return Value::number(root);
             return B::integer(static_cast<int32_t>(std::lround(root)));
         }},
        {"power", "power(base, exponent)", 2, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             bool isFloat = false;
             const double base = B::number(in, e, a, 0, isFloat);
             // The result is a float even for two integers: power(2, 3) is 8.0.
             return Value::number(std::pow(base, B::number(in, e, a, 1, isFloat)));
         }},
        {"sin", "sin(number)", 1, 1, B::floatFunction<sine>},
        {"cos", "cos(number)", 1, 1, B::floatFunction<cosine>},
        {"tan", "tan(number)", 1, 1, B::floatFunction<tangent>},
        {"exp", "exp(number)", 1, 1, B::floatFunction<exponential>},
        {"log", "log(number)", 1, 1, B::floatFunction<logarithm>},
        // atan(y, x) is the angle of the point (x, y).
        {"atan", "atan(number {, number})", 1, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             bool isFloat = false;
             const double y = B::number(in, e, a, 0, isFloat);
             // With two arguments the signs pick the quadrant: atan(1, -1) is about 2.356, while
             // atan(-1) is about -0.785.
             return Value::number(a.size() == 1 ? std::atan(y) : std::atan2(y, B::number(in, e, a, 1, isFloat)));
         }},
        {"pi", "pi()", 0, 0, [](Interpreter&, const Entry&, Args&) { return Value::number(3.14159265358979323846); }},
        // A whole number from 1 to n; --seed makes the run repeatable.
        {"random", "random(number)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             const int64_t n = B::whole(in, e, a, 0);
             // Zero and negative numbers must stop here, because the cast to uint64_t below would
             // turn -1 into an enormous limit.
             if (n < 1) B::wrong(in, e, 0, "a whole number from 1", a[0]);
             return B::integer(static_cast<int32_t>(1 + in.randomBelow(static_cast<uint64_t>(n))));
         }},
        {"bitand", "bitAnd(number, number)", 2, 2, B::bitOperation<bitAnd>},
        {"bitor", "bitOr(number, number)", 2, 2, B::bitOperation<bitOr>},
        {"bitxor", "bitXor(number, number)", 2, 2, B::bitOperation<bitXor>},
        {"bitnot", "bitNot(number)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             // The number is narrowed to 32 bits before its bits are flipped: 0 gives -1 and 5
             // gives -6.
             return B::integer(~static_cast<int32_t>(B::whole(in, e, a, 0)));
         }},
    };
}

}  // namespace tarvex::lingo
