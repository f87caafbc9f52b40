// Conversions, the visible form of texts and name suggestions.
#include "values.h"

#include "host/ascii_case.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "interpreter.h"
#include "services/host_services.h"

namespace tarvex::lingo {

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

bool parseNumber(std::string_view whole, double& number, bool& isFloat) {
    const size_t first = whole.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    const std::string_view text = whole.substr(first, whole.find_last_not_of(" \t") - first + 1);
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* digits = (*begin == '-' || *begin == '+') ? begin + 1 : begin;
    if (digits == end) return false;
    bool sawDigit = false, sawPoint = false;
    for (const char* p = digits; p != end; ++p) {
        if (*p >= '0' && *p <= '9')
            sawDigit = true;
        else if (*p == '.' && !sawPoint)
            sawPoint = true;
        else
            return false;
    }
    if (!sawDigit) return false;
    if (*begin == '+') ++begin;
    if (std::from_chars(begin, end, number).ec != std::errc{}) return false;
    isFloat = sawPoint || number < -2147483648.0 || number > 2147483647.0;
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

namespace {

// The length of a well-formed UTF-8 sequence starting at `at`, 0 when there is none.
size_t utf8Length(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    return length;
}

void appendHex(std::string& out, unsigned char byte) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
    out += buffer;
}

}  // namespace

std::string visibleText(const std::string& text, bool lineBreaks) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (lineBreaks && (c == '\r' || c == '\n')) {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += '\n';
        } else if (lineBreaks && c == '\t') {
            out += '\t';
        } else if (c < 0x20 || c == 0x7F) {
            appendHex(out, c);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const size_t length = utf8Length(text, i)) {
            // U+0080 to U+009F are the C1 controls, which terminals obey too.
            const bool control = c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
            for (size_t k = 0; k < length; ++k) {
                if (control)
                    appendHex(out, static_cast<unsigned char>(text[i + k]));
                else
                    out += text[i + k];
            }
            i += length - 1;
        } else if (c < 0xA0) {
            // A lone byte that a terminal reading Latin-1 takes for a C1 control.
            appendHex(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string closestName(const std::string& name, const std::vector<std::string>& candidates) {
    const std::string wanted = foldCase(name);
    std::string best;
    if (wanted.size() > 64) return best;
    size_t bestDistance = std::max<size_t>(2, wanted.size() / 3) + 1;
    std::vector<size_t> row, previous;
    for (const std::string& candidate : candidates) {
        // The distance is at least the difference in length: most names are
        // too far off to be measured.
        const size_t longer = std::max(candidate.size(), wanted.size());
        if (longer - std::min(candidate.size(), wanted.size()) >= bestDistance) continue;
        const std::string other = foldCase(candidate);
        if (other == wanted) continue;
        // Edit distance, one row at a time.
        previous.resize(other.size() + 1);
        row.resize(other.size() + 1);
        for (size_t j = 0; j <= other.size(); ++j) previous[j] = j;
        for (size_t i = 1; i <= wanted.size(); ++i) {
            row[0] = i;
            for (size_t j = 1; j <= other.size(); ++j)
                row[j] = std::min(
                    {previous[j] + 1, row[j - 1] + 1, previous[j - 1] + (wanted[i - 1] == other[j - 1] ? 0 : 1)});
            std::swap(row, previous);
        }
        if (previous[other.size()] < bestDistance && previous[other.size()] < wanted.size()) {
            bestDistance = previous[other.size()];
            best = candidate;
        }
    }
    return best;
}

}  // namespace tarvex::lingo
