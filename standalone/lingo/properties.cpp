// The `the` properties: the itemDelimiter and the floatPrecision, which a
// script sets; the platform, the run mode and the environment of a Windows
// projector; the maxInteger; the clock's milliseconds, ticks and timer; the
// date and the time in their forms; the running handler's paramCount; the
// movie's path.
#include "properties.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <random>

#include "interpreter.h"
#include "values.h"

namespace tarvex::lingo {

namespace {

// Answers `the NAME` while a script runs and takes the two settings that can be changed; the clock
// and the random numbers are kept here too. The parser asks isProperty() about each property a
// script mentions, and theProperty() later gives the value, so this table and the branches there
// must name the same properties. The time properties draw on one ClockReading from clock(), which
// may be fixed. The random state is seeded by setSeed(), or at the first draw.
const char* const propertyNames[] = {"itemdelimiter", "floatprecision", "platform",   "runmode",    "environment",
                                     "maxinteger",    "milliseconds",   "ticks",      "timer",      "date",
                                     "short date",    "long date",      "abbr date",  "time",       "short time",
                                     "long time",     "abbr time",      "systemdate", "paramcount", "moviepath"};

// Indexed by tm_wday, where 0 is Sunday; the months go by tm_mon, where 0 is January. The short
// forms are the first three letters, cut by %.3s, so the order and the spelling both matter.
const char* const weekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                              "July",    "August",   "September", "October", "November", "December"};

// The date and the time in the forms of Director on an English system:
// "4/19/2024", "Friday, April 19, 2024", "Fri, Apr 19, 2024", "9:05 PM",
// "9:05:30 PM".
std::string dateText(const std::tm& t, const std::string& form) {
    char buffer[64];
    // The clamps keep the index inside the tables whatever the tm holds. tm_year counts from 1900,
    // so 124 gives 2024. A form other than "long" and "abbr" is written as the short date.
    const int weekday = std::clamp(t.tm_wday, 0, 6);
    const int month = std::clamp(t.tm_mon, 0, 11);
    const int year = t.tm_year + 1900;
    if (form == "long")
        std::snprintf(buffer, sizeof buffer, "%s, %s %d, %d", weekdays[weekday], months[month], t.tm_mday, year);
    else if (form == "abbr")
        std::snprintf(buffer, sizeof buffer, "%.3s, %.3s %d, %d", weekdays[weekday], months[month], t.tm_mday, year);
    else
        std::snprintf(buffer, sizeof buffer, "%d/%d/%d", month + 1, t.tm_mday, year);
    return buffer;
}

std::string timeText(const std::tm& t, bool seconds) {
    char buffer[32];
    // Hours 0 and 12 are both shown as 12, with AM and PM telling them apart; 21 becomes 9 PM.
    const int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    const char* half = t.tm_hour < 12 ? "AM" : "PM";
    if (seconds)
        std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d %s", hour, t.tm_min, t.tm_sec, half);
    else
        std::snprintf(buffer, sizeof buffer, "%d:%02d %s", hour, t.tm_min, half);
    return buffer;
}

// The steady clock does not jump when the system time is set. Its zero point is arbitrary, so only
// differences between two readings mean anything.
int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// splitmix64: a seed spread over all 64 bits.
uint64_t spread(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

}  // namespace

bool isProperty(std::string_view key) {
    return std::find(std::begin(propertyNames), std::end(propertyNames), key) != std::end(propertyNames);
}

// A fixed clock replaces both the milliseconds and the local time. Otherwise the milliseconds
// count from startedNanoseconds_; a negative difference is raised to 0, since as an unsigned
// number it would be huge.
ClockReading Interpreter::clock() const {
    if (clockFixed_) return fixedClock_;
    ClockReading reading;
    reading.milliseconds =
        static_cast<uint64_t>(std::max<int64_t>(nowNanoseconds() - startedNanoseconds_, 0)) / 1000000;
    const std::time_t now = std::time(nullptr);
    // localtime() can return null, and then `local` keeps its initial value. Its result lies in
    // storage that later calls reuse, hence the copy.
    if (const std::tm* local = std::localtime(&now)) reading.local = *local;
    return reading;
}

void Interpreter::setSeed(uint64_t seed) {
    randomState_ = spread(seed);
    // Zero is kept out for two reasons: the shifts and xors in randomBelow() would never leave it,
    // and there it means that no seed has been set.
    if (randomState_ == 0) randomState_ = 1;
}

// Gives a number from 0 to bound - 1; `bound` must not be 0, as it is divided by. For a bound of
// 10, UINT64_MAX % 10 is 5, so the six highest values are drawn again; keeping them would make the
// low results slightly more likely.
uint64_t Interpreter::randomBelow(uint64_t bound) {
    if (randomState_ == 0) {
        std::random_device device;
        setSeed((uint64_t{device()} << 32) ^ device() ^ static_cast<uint64_t>(nowNanoseconds()));
    }
    // xorshift64*, drawn again past the last whole multiple of `bound`.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    for (;;) {
        randomState_ ^= randomState_ >> 12;
        randomState_ ^= randomState_ << 25;
        randomState_ ^= randomState_ >> 27;
        const uint64_t n = randomState_ * 0x2545F4914F6CDD1Du;
        if (n < limit) return n % bound;
    }
}

// Known names are tested before the script's handlers, so a handler called `date` does not replace
// `the date`.
Value Interpreter::theProperty(const Expr& e) {
    const std::string_view k = nameOf(e).key;
    auto integer = [](int64_t n) {
        // Keeps the low 32 bits, so a growing count wraps: 2147483648 milliseconds, after nearly
        // 25 days, reads as -2147483648.
        return Value::integer(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(n))));
    };
    if (k == "itemdelimiter") return makeText(itemDelimiter_);
    if (k == "floatprecision") return integer(floatPrecision_);
    // A stand-alone program stands where a Windows projector would.
    if (k == "platform") return makeText("Windows,32");
    if (k == "runmode") return makeText("Projector");
    if (k == "maxinteger") return integer(2147483647);
    if (k == "paramcount") return integer(frames_.empty() ? 0 : static_cast<int64_t>(frames_.back().argumentCount));
    if (k == "moviepath") {
        std::string path = host_.settings().moviePath;
        // The path ends in a separator so that a script can append a file name to it; an empty
        // setting becomes "/".
        if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
        return makeText(path);
    }
    if (k == "environment") {
        const Value list = Value::adopt(host_, host_.makePropertyList());
        auto add = [&](const char* name, const Value& value) {
            const Lent lent(host_, value);
            host_.addProp(list.host(), standalone::StandaloneHost::symbolValue(host_.intern(name)), lent.get());
        };
        add("shockMachine", integer(0));
        add("platform", makeText("Windows,32"));
        add("runMode", makeText("Projector"));
        add("osVersion", makeText("Windows"));
        // The Director whose texts the charset models.
        add("productVersion", makeText(charset_ == Charset::utf8 ? "11.5" : "10.1"));
        add("colorDepth", integer(32));
        add("internetConnected", Value::symbol(host_.intern("offline")));
        add("uiLanguage", makeText("English"));
        add("osLanguage", makeText("English"));
        return list;
    }
    // Read once, so that the year, month and day of the systemDate belong to the same moment even
    // around midnight.
    const ClockReading now = clock();
    if (k == "milliseconds") return integer(static_cast<int64_t>(now.milliseconds));
    // Sixty ticks a second. Multiplying first keeps the fraction: 50 milliseconds give 3 ticks,
    // where dividing first would give 0.
    if (k == "ticks") return integer(static_cast<int64_t>(now.milliseconds * 60 / 1000));
    // The min() makes a start later than now read as 0 instead of wrapping below zero. From 1000
    // to 3500 milliseconds is 150 ticks.
    if (k == "timer")
        return integer(static_cast<int64_t>((now.milliseconds - std::min(timerStart_, now.milliseconds)) * 60 / 1000));
    if (k == "date" || k == "short date") return makeText(dateText(now.local, "short"));
    if (k == "long date") return makeText(dateText(now.local, "long"));
    if (k == "abbr date") return makeText(dateText(now.local, "abbr"));
    if (k == "time" || k == "short time" || k == "abbr time") return makeText(timeText(now.local, false));
    if (k == "long time") return makeText(timeText(now.local, true));
    if (k == "systemdate") {
        const Value list = Value::adopt(host_, host_.makePropertyList());
        for (const auto& [name, part] : {std::pair<const char*, int>{"year", now.local.tm_year + 1900},
                                         {"month", now.local.tm_mon + 1},
                                         {"day", now.local.tm_mday}}) {
            host_.addProp(list.host(), standalone::StandaloneHost::symbolValue(host_.intern(name)),
                          host_.makeInteger(part));
        }
        return list;
    }
    // A handler of the script may stand in for a property the workbench lacks.
    const std::string key(k);
    if (const Handler* handler = definedHandler(key)) return callHandler(*handler, stack_.size(), 0);
    throw ScriptError{"'the " + std::string(nameOf(e).text) +
                      "' is not supported: tarvex runs the file-handling part of Lingo (see docs/lingo.md)"};
}

// Each value is checked before it is stored, so a refused one leaves the old setting in force.
void Interpreter::setTheProperty(const Expr& target, Value value) {
    const std::string_view key = nameOf(target).key;
    if (key == "itemdelimiter") {
        const std::string text = textOf(value);
        // Counted in characters of the charset and not in bytes; empty text is refused like a
        // longer one.
        if (characterCount(charset_, text) != 1)
            throw ScriptError{"the itemDelimiter must be one character, got " + shortLiteral(value)};
        itemDelimiter_ = text;
        return;
    }
    if (key == "floatprecision") {
        bool isFloat = false;
        const double n = numberOf(value, isFloat);
        // The value decides, not its type: 4.0 is accepted as 4, while 2.5 is refused. The range
        // must be tested before the cast, which is undefined for a number that does not fit an
        // int.
        if (!(n >= 0 && n <= 15) || n != std::floor(n))
            throw ScriptError{"the floatPrecision must be a whole number from 0 to 15, got " + shortLiteral(value)};
        floatPrecision_ = static_cast<int>(n);
        return;
    }
    throw ScriptError{"the " + std::string(nameOf(target).text) + " cannot be set"};
}

}  // namespace tarvex::lingo
