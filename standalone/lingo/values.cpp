// Conversions, the visible form of texts and name suggestions.
#include "values.h"

#include "host/ascii_case.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>

#include "charset.h"
#include "interpreter.h"
#include "services/host_services.h"

namespace tarvex::lingo {

// Turns texts into the plain values the interpreter works with and back into printable form: it
// reads numbers, words statuses and types, escapes control bytes for display and cuts texts into
// chunks. The functions share no state, so they can be called in any order. chunkSpan rests on
// chunksOf, which returns byte positions rather than copies, and shifts them back into the whole
// text so that chunks can be taken within chunks. closestName compares names in the folded form
// made here.
std::string foldCase(const std::string& text) {
    std::string out(text);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

int compareIgnoringCase(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(lowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(lowerAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

size_t findIgnoringCase(std::string_view text, std::string_view part) {
    const auto same = [](char x, char y) { return lowerAscii(x) == lowerAscii(y); };
    const auto at = std::search(text.begin(), text.end(), part.begin(), part.end(), same);
    return at == text.end() && !part.empty() ? std::string_view::npos : static_cast<size_t>(at - text.begin());
}

bool readFloat(std::string_view text, double& number) {
    const auto read = std::from_chars(text.data(), text.data() + text.size(), number);
    if (read.ec != std::errc::result_out_of_range) return read.ec == std::errc{};
    // Out of range: too large when the first digit that is not 0 stands at
    // or left of the point, once the exponent has moved it.
    const size_t e = text.find_first_of("eE");
    const std::string_view digits = text.substr(0, e);
    const size_t point = std::min(digits.find('.'), digits.size());
    const size_t first = digits.find_first_not_of("0.");
    long exponent = 0;
    if (e != std::string_view::npos) {
        const std::string_view tail = text.substr(e + 1);
        const bool negative = !tail.empty() && tail[0] == '-';
        const std::string_view magnitude = tail.substr(!tail.empty() && (tail[0] == '-' || tail[0] == '+') ? 1 : 0);
        long m = 0;
        std::from_chars(magnitude.data(), magnitude.data() + magnitude.size(), m);
        exponent = negative ? -m : m;
    }
    const long place = first == std::string_view::npos ? LONG_MIN / 2
                       : first < point                 ? static_cast<long>(point - first)
                                                       : -static_cast<long>(first - point) + 1;
    if (place + exponent > 0) return false;
    number = 0.0;
    return true;
}

bool parseNumber(std::string_view whole, double& number, bool& isFloat) {
    // Spaces may lead; anything after the number makes the text no number.
    const size_t first = whole.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    std::string_view text = whole.substr(first);
    if (text[0] == '+') text.remove_prefix(1);
    size_t at = text.empty() || text[0] != '-' ? 0 : 1;
    auto digitsFrom = [&](size_t from) {
        size_t to = from;
        while (to < text.size() && text[to] >= '0' && text[to] <= '9') ++to;
        return to - from;
    };
    size_t digits = digitsFrom(at);
    at += digits;
    bool fraction = false;
    if (at < text.size() && text[at] == '.') {
        fraction = true;
        const size_t more = digitsFrom(at + 1);
        digits += more;
        at += 1 + more;
    }
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        const size_t sign = at + 1 < text.size() && (text[at + 1] == '+' || text[at + 1] == '-') ? 1 : 0;
        const size_t exponent = digitsFrom(at + 1 + sign);
        if (exponent == 0) return false;
        fraction = true;
        at += 1 + sign + exponent;
    }
    if (at != text.size() || !readFloat(text, number)) return false;
    isFloat = fraction || number < -2147483648.0 || number > 2147483647.0;
    return true;
}

std::string describeStatus(HostStatus status) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(status));
    std::string text = std::string("status ") + buffer;
    if (status == standalone::statusWrongType)
        text += " (an argument of the wrong kind)";
    else if (status == standalone::statusBadValue)
        text += " (a bad value)";
    else if (status == standalone::statusNotBorrowed)
        text += " (a text given back that was not borrowed)";
    else if (status == statusOutOfMemory)
        text += " (out of memory)";
    return text;
}

const char* ilkName(int32_t type) {
    switch (type) {
        case typeInteger:
            return "integer";
        case typeFloat:
            return "float";
        case typeString:
            return "string";
        case typeSymbol:
            return "symbol";
        case typeList:
            return "list";
        case typePropertyList:
            return "propList";
        default:
            return "void";
    }
}

std::string visibleText(const std::string& text, bool lineBreaks) {
    return visibleText(Charset::utf8, text, lineBreaks);
}

std::string closestName(const std::string& name, const std::vector<std::string>& candidates) {
    constexpr size_t longestWanted = 64;
    const std::string wanted = foldCase(name);
    std::string best;
    if (wanted.size() > longestWanted) return best;
    size_t bestDistance = std::max<size_t>(2, wanted.size() / 3) + 1;
    // A candidate measured is shorter than the name and the first distance
    // together. Its letters are folded as they are read: no copy of each.
    constexpr size_t longestMeasured = longestWanted + longestWanted / 3 + 1;
    size_t row[longestMeasured + 1], previous[longestMeasured + 1];
    for (const std::string& candidate : candidates) {
        // The distance is at least the difference in length: most names are
        // too far off to be measured.
        const size_t longer = std::max(candidate.size(), wanted.size());
        if (longer - std::min(candidate.size(), wanted.size()) >= bestDistance) continue;
        const size_t n = candidate.size();
        // Edit distance, one row at a time. A row's least entry never falls
        // in the rows below it: once it reaches the best distance so far,
        // this candidate cannot beat it.
        for (size_t j = 0; j <= n; ++j) previous[j] = j;
        size_t least = 0;
        for (size_t i = 1; i <= wanted.size() && least < bestDistance; ++i) {
            row[0] = i;
            least = i;
            for (size_t j = 1; j <= n; ++j) {
                const size_t change = wanted[i - 1] == lowerAscii(candidate[j - 1]) ? 0 : 1;
                row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + change});
                least = std::min(least, row[j]);
            }
            std::copy(row, row + n + 1, previous);
        }
        // The same name in other letter case is the name itself, not a
        // suggestion (distance 0).
        if (previous[n] > 0 && previous[n] < bestDistance && previous[n] < wanted.size()) {
            bestDistance = previous[n];
            best = candidate;
        }
    }
    return best;
}

}  // namespace tarvex::lingo
