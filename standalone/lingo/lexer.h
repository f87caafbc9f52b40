// The script language's tokens: one line of text cut into words, numbers,
// strings, symbols and operators. A comment ("--") ends the line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "charset.h"

namespace tarvex::lingo {

enum class TokenKind { word, integer, number, text, symbol, op, end };

struct Token {
    TokenKind kind = TokenKind::end;
    std::string text;  // as written; for a word also see `key`
    std::string key;   // a word in lower case
    int32_t integer = 0;
    double number = 0.0;
};

// The last token of a line that goes on on the next: an op token of this text.
constexpr const char* continuation = "\\";

// A line that cannot be cut into tokens, or a statement that does not parse.
struct SyntaxError {
    std::string message;
};

// Cuts one line into tokens; throws SyntaxError. The line is UTF-8 (or
// already in `literals`); its string literals become texts of `literals`.
std::vector<Token> tokenize(std::string_view line, Charset literals = Charset::utf8);
// The tokens of a text up to the first that cannot be cut (its literals as
// they are).
std::vector<Token> tokenizeLeading(std::string_view text);

// How a token is named in a message: 'word', "text", #symbol, the end of the line.
std::string describe(const Token& token);

std::string lowered(std::string_view text);

}  // namespace tarvex::lingo
