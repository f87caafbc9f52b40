// The tokenizer. Numbers that fit 32 bits are integers, others floats; a
// float beyond the largest one is an error rather than a silent 0.
#include "lexer.h"

#include "host/ascii_case.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace tarvex::lingo {

namespace {

// The cast matters: the standard character tests are undefined for negative values, which a plain
// char holds for bytes above 127 where char is signed.
bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A name for a byte that has no picture: the control characters by their
// usual abbreviations.
std::string byteName(unsigned byte) {
    static const char* const names[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",
                                        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    // The byte appears as a decimal number, with its abbreviation when it has one: byte 7 reads
    // "unexpected byte 7 (BEL)". The table has 32 entries, so the test for byte < 32 also keeps
    // the index in range.
    std::string text = "unexpected byte " + std::to_string(byte);
    if (byte < 32) text += std::string(" (") + names[byte] + ")";
    if (byte == 127) text += " (DEL)";
    if (byte == 27) text += "; a terminal's arrow or function key sends it";
    return text;
}

}  // namespace

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

// Text and symbol tokens are stored without their quotes or '#', so these are put back here.
// Numbers and operators go through the default case as they were written.
std::string describe(const Token& token) {
    switch (token.kind) {
        case TokenKind::end:
            return "the end of the line";
        case TokenKind::text:
            return "\"" + token.text + "\"";
        case TokenKind::symbol:
            return "#" + token.text;
        default:
            return "'" + token.text + "'";
    }
}

// Reads from left to right, each branch consuming one token. The first error throws, so a line
// yields its full token list or nothing. No end token is stored; readers must notice the end of
// the vector themselves.
std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        // Two dashes start a comment even between values: `5--3` gives just 5, while `5 - -3`
        // gives four tokens. Dashes inside a string don't get here, because the string branch
        // consumes its whole text at once.
        if (c == '-' && i + 1 < line.size() && line[i + 1] == '-') break;
        // A dot right after a value is property access (x.count); elsewhere
        // it may start a number (.5).
        const bool afterValue =
            !tokens.empty() &&
            (tokens.back().kind == TokenKind::word ||
             (tokens.back().kind == TokenKind::op && (tokens.back().text == ")" || tokens.back().text == "]")));
        Token token;
        if (isNameStart(c)) {
            size_t j = i;
            while (j < line.size() && isNameChar(line[j])) ++j;
            token.kind = TokenKind::word;
            token.text = std::string(line.substr(i, j - i));
            token.key = lowered(token.text);
            i = j;
        } else if (isDigit(c) || (c == '.' && !afterValue && i + 1 < line.size() && isDigit(line[i + 1]))) {
            size_t j = i;
            while (j < line.size() && isDigit(line[j])) ++j;
            bool fraction = false;
            // The dot belongs to the number only when a digit follows it, so `5.` leaves the dot
            // to be an operator. For `.5` the loop above reads no digits and this step starts at
            // the dot itself.
            if (j + 1 < line.size() && line[j] == '.' && isDigit(line[j + 1])) {
                fraction = true;
                ++j;
                while (j < line.size() && isDigit(line[j])) ++j;
            }
            // A name character touching the digits is an error, not the start of a new word.
            // `12ab` reports '12a', and exponents such as `1e5` are refused in the same way.
            if (j < line.size() && isNameChar(line[j]))
                throw SyntaxError{"bad number '" + std::string(line.substr(i, j - i + 1)) + "'"};
            token.text = std::string(line.substr(i, j - i));
            int64_t whole = 0;
            // For `2.5` this parse succeeds with 2, which is why `fraction` is tested too.
            // 2147483647 becomes an integer token and 2147483648 a number token. Digits too many
            // for 64 bits set an error code and also fall through to the float branch.
            const auto parsed = std::from_chars(token.text.data(), token.text.data() + token.text.size(), whole);
            if (!fraction && parsed.ec == std::errc{} && whole <= std::numeric_limits<int32_t>::max()) {
                token.kind = TokenKind::integer;
                token.integer = static_cast<int32_t>(whole);
            } else {
                // A fraction, or an integer too large for 32 bits, is a float.
                token.kind = TokenKind::number;
                const auto read =
                    std::from_chars(token.text.data(), token.text.data() + token.text.size(), token.number);
                // Out of range with a non-zero whole part is beyond the largest
                // float; a fraction too small for a float stays 0.
                const bool hasWhole = token.text.find_first_not_of("0.") < token.text.find('.');
                if (read.ec == std::errc::result_out_of_range && hasWhole) throw SyntaxError{"the number is too large"};
            }
            i = j;
        } else if (c == '"') {
            // There are no escapes: the next quote ends the string, so a string cannot hold a
            // quote character.
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) throw SyntaxError{"the string has no closing quote"};
            token.kind = TokenKind::text;
            token.text = std::string(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == '#') {
            size_t j = i + 1;
            if (j >= line.size() || !isNameStart(line[j])) throw SyntaxError{"'#' must be followed by a name"};
            while (j < line.size() && isNameChar(line[j])) ++j;
            token.kind = TokenKind::symbol;
            token.text = std::string(line.substr(i + 1, j - i - 1));
            i = j;
        } else {
            // Pairs are tried before single characters, otherwise `<=` would come out as `<` and
            // `=`. On the last character of a line substr returns one character, which matches no
            // pair.
            static const char* const twoCharacter[] = {"&&", "<>", "<=", ">="};
            token.kind = TokenKind::op;
            for (const char* op : twoCharacter)
                if (line.substr(i, 2) == op) token.text = op;
            if (token.text.empty()) {
                if (std::string_view("()[],:&+-*/=<>.").find(c) == std::string_view::npos) {
                    const unsigned byte = static_cast<unsigned char>(c);
                    const std::string_view three = line.substr(i, 3);
                    if (three == "\xE2\x80\x9C" || three == "\xE2\x80\x9D" || three == "\xE2\x80\x98" ||
                        three == "\xE2\x80\x99")
                        throw SyntaxError{"a curly quote: strings are written between straight quotes (\")"};
                    if (c == '\\' || line.substr(i, 2) == "\xC2\xAC")
                        throw SyntaxError{"a line continuation is not supported: write the statement on one line"};
                    // Printable ASCII is shown as itself. What remains is a control byte, DEL or a
                    // byte above 127, which is named by number so the message doesn't carry the
                    // raw byte.
                    if (byte >= 32 && byte < 127) throw SyntaxError{std::string("unexpected character '") + c + "'"};
                    throw SyntaxError{byteName(byte)};
                }
                token.text = std::string(1, c);
            }
            i += token.text.size();
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

}  // namespace tarvex::lingo
