// The tokenizer. Numbers that fit 32 bits are integers, others floats; a
// float beyond the largest one is an error rather than a silent 0.
#include "lexer.h"

#include "host/ascii_case.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>

#include "values.h"

namespace tarvex::lingo {

namespace {

// The cast comes first because std::isalpha is undefined for a negative value, which a plain char
// above 127 can be.
bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A name for a byte that has no picture: the control characters by their
// usual abbreviations.
std::string byteName(unsigned byte) {
    // Indexed by the byte's own value, so the order matters and the table covers 0 to 31 only; the
    // check below keeps larger bytes out.
    static const char* const names[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",
                                        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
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

// The quotes and the # are put back here because the tokenizer drops them from `text`. Words,
// numbers and operators share the default branch, in single quotes. The tokenizer itself makes no
// `end` token, so that kind comes from a caller.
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

namespace {

// With `leading`, a token that cannot be cut ends the tokens instead of the line.
std::vector<Token> cut(std::string_view line, Charset literals, bool leading) {
    std::vector<Token> tokens;
    // About as many as a line of everyday statements holds, so that most
    // lines grow the vector once or never.
    tokens.reserve(std::min<size_t>(line.size() / 3 + 1, 32));
    size_t i = 0;
    // The try block is the loop's whole body, so the tokens cut before a failure are still in
    // `tokens` when the handler ends the loop.
    while (i < line.size()) try {
            const char c = line[i];
            // CR and LF are not skipped: a line passed with its line ending fails as an unexpected
            // byte.
            if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
                ++i;
                continue;
            }
            // Tested before the operators, so two minus signs in a row always start a comment:
            // 5--3 gives only the 5. Inside a string they are kept, since the string branch takes
            // the text up to its closing quote in one go.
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
                // The dot belongs to the number only when a digit follows: 3.5 is one token, while
                // 3.x leaves the dot to become an operator. For .5 the loop above takes nothing
                // and the number starts here.
                if (j + 1 < line.size() && line[j] == '.' && isDigit(line[j + 1])) {
                    fraction = true;
                    ++j;
                    while (j < line.size() && isDigit(line[j])) ++j;
                }
                // An exponent: 1.5e3, 2E-7, 123.4e+9.
                if (j < line.size() && (line[j] == 'e' || line[j] == 'E')) {
                    const size_t sign = j + 1 < line.size() && (line[j + 1] == '+' || line[j + 1] == '-') ? 1 : 0;
                    // Without a digit after the e or its sign, j stays on the e, and the check
                    // below rejects the number: 2e+ is an error, not a 2 followed by a name.
                    if (j + 1 + sign < line.size() && isDigit(line[j + 1 + sign])) {
                        fraction = true;
                        j += 1 + sign;
                        while (j < line.size() && isDigit(line[j])) ++j;
                    }
                }
                // The message quotes the number and the first character that does not fit: 12abc
                // is reported as '12a'.
                if (j < line.size() && isNameChar(line[j]))
                    throw SyntaxError{"bad number '" + std::string(line.substr(i, j - i + 1)) + "'"};
                token.text = std::string(line.substr(i, j - i));
                int64_t whole = 0;
                // from_chars stops at the first character that is not a digit and still succeeds,
                // so 1.5 reads as 1 and 2e3 as 2; `fraction` is what keeps them out of the
                // integers. Digits too many for 64 bits set an error code and also end up as a
                // float.
                const auto parsed = std::from_chars(token.text.data(), token.text.data() + token.text.size(), whole);
                // No lower bound is needed, as a minus sign is a token of its own. 2147483647 is
                // an integer and 2147483648 a float, even right after a minus.
                if (!fraction && parsed.ec == std::errc{} && whole <= std::numeric_limits<int32_t>::max()) {
                    token.kind = TokenKind::integer;
                    token.integer = static_cast<int32_t>(whole);
                } else {
                    // A fraction, or an integer too large for 32 bits, is a float.
                    token.kind = TokenKind::number;
                    // Beyond the largest float is an error rather than a silent
                    // INF; a number too small for a float is 0.
                    if (!readFloat(token.text, token.number)) throw SyntaxError{"the number is too large"};
                }
                i = j;
            } else if (c == '"') {
                // There is no escape for a quote: the next one always closes the string, so "a""b"
                // gives two text tokens.
                const size_t close = line.find('"', i + 1);
                if (close == std::string_view::npos) throw SyntaxError{"the string has no closing quote"};
                token.kind = TokenKind::text;
                uint32_t missing = 0;
                if (!fromUtf8(literals, line.substr(i + 1, close - i - 1), token.text, missing)) {
                    char code[16];
                    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(missing));
                    throw SyntaxError{std::string("the character ") + code + " is not in " + charsetName(literals)};
                }
                // Counted from the source line, because the converted text may differ in length
                // from what was written.
                i = close + 1;
            } else if (c == '#') {
                size_t j = i + 1;
                if (j >= line.size() || !isNameStart(line[j])) throw SyntaxError{"'#' must be followed by a name"};
                while (j < line.size() && isNameChar(line[j])) ++j;
                // `key` stays empty for a symbol; only words get a lower-case key.
                token.kind = TokenKind::symbol;
                token.text = std::string(line.substr(i + 1, j - i - 1));
                i = j;
            } else {
                static const char* const twoCharacter[] = {"&&", "<>", "<=", ">="};
                token.kind = TokenKind::op;
                // Pairs are tried before single characters, or <= would be cut as < and =. The
                // pairs all differ, so at most one matches.
                for (const char* op : twoCharacter)
                    if (line.substr(i, 2) == op) token.text = op;
                if (token.text.empty()) {
                    if (std::string_view("()[],:&+-*/=<>.").find(c) == std::string_view::npos) {
                        const unsigned byte = static_cast<unsigned char>(c);
                        const std::string_view three = line.substr(i, 3);
                        if (three == "\xE2\x80\x9C" || three == "\xE2\x80\x9D" || three == "\xE2\x80\x98" ||
                            three == "\xE2\x80\x99")
                            throw SyntaxError{"a curly quote: strings are written between straight quotes (\")"};
                        // A line continuation: \ (Windows), or the Mac's ¬ in UTF-8 or in Mac Roman.
                        const size_t mark = c == '\\'                                       ? 1
                                            : line.substr(i, 2) == "\xC2\xAC"               ? 2
                                            : byte == 0xC2 && literals == Charset::macRoman ? 1
                                                                                            : 0;
                        if (mark > 0) {
                            const size_t rest = line.find_first_not_of(" \t\f\v", i + mark);
                            // Only blanks or a comment may follow the mark.
                            if (rest != std::string_view::npos && line.substr(rest, 2) != "--")
                                throw SyntaxError{"a line continuation (\\) must end its line"};
                            // Whichever mark was written, the token carries the same text, so a
                            // caller has one value to compare with.
                            token.text = continuation;
                            tokens.push_back(std::move(token));
                            // Leaves the main loop, as nothing but blanks or a comment remains. It
                            // also skips the advance by the token's length below, which would be
                            // wrong for a two-byte mark.
                            break;
                        }
                        if (byte >= 32 && byte < 127)
                            throw SyntaxError{std::string("unexpected character '") + c + "'"};
                        // Reached by control bytes, DEL and bytes from 128 up, such as the first
                        // byte of an accented letter outside a string.
                        throw SyntaxError{byteName(byte)};
                    }
                    token.text = std::string(1, c);
                }
                // Works because an operator's text is exactly the one or two bytes it was cut
                // from.
                i += token.text.size();
            }
            tokens.push_back(std::move(token));
        } catch (const SyntaxError&) {
            // A bare throw passes the same error on to the caller; the tokens cut so far are then
            // lost.
            if (!leading) throw;
            break;
        }
    return tokens;
}

}  // namespace

std::vector<Token> tokenize(std::string_view line, Charset literals) { return cut(line, literals, false); }

// For a text such as put "abc with no closing quote, this returns the word put, where tokenize
// would throw.
std::vector<Token> tokenizeLeading(std::string_view text) { return cut(text, Charset::utf8, true); }

}  // namespace tarvex::lingo
