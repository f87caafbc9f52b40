// Texts as the movie's Director holds them: Unicode characters in UTF-8
// (Director 11 and later) or bytes of an 8-bit set (Windows-1252 or Mac Roman,
// Director 10 and earlier). What a character is, how letters fold to lower
// case, how a UTF-8 script's literals become the set's bytes, and how a text
// shows on a UTF-8 terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvex::lingo {

enum class Charset : uint8_t { utf8, windows1252, macRoman };

// "utf-8", "windows-1252" or "mac-roman", ignoring case; false for any other name.
bool charsetNamed(std::string_view name, Charset& charset);
const char* charsetName(Charset charset);

// A byte that is no character of the set (a text read from a file in another
// one) is kept byte for byte and counts as one character: its number is
// strayByte plus the byte, a value no character of any set has.
constexpr uint32_t strayByte = 0xDC00;

// The character that starts at `at` (before the end of `text`): its number,
// and in `length` how many bytes it takes.
uint32_t characterAt(Charset charset, std::string_view text, size_t at, size_t& length);

// Appends the bytes of a character; false, appending nothing, when the set
// has no such character. A stray byte is appended as itself.
bool appendCharacter(Charset charset, uint32_t character, std::string& out);

size_t characterCount(Charset charset, std::string_view text);

// Whether every byte is ASCII: then in every set a byte is a character and
// only A to Z fold.
bool isAscii(std::string_view text);

// The byte offset of the character at index `index` (from 0); the text's size
// when it has no more characters.
size_t characterOffset(Charset charset, std::string_view text, size_t index);
// The same, walking on from a known place: character `fromIndex` starts at
// byte `fromByte` (fromIndex <= index).
size_t characterOffsetFrom(Charset charset, std::string_view text, size_t fromIndex, size_t fromByte, size_t index);

// A letter's lower case: ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic. Every character folds to one whose UTF-8 form is as long, so a
// folded text's characters lie where the original's do.
uint32_t lowerCharacter(uint32_t character);

// The text with every letter in lower case, as long as the original.
std::string foldText(Charset charset, std::string_view text);

// Text order: letters compare ignoring case first; texts equal but for case
// order lower case above upper case at the first place they differ. Negative,
// zero or positive as `a` sorts before, with or after `b`.
int compareTexts(Charset charset, std::string_view a, std::string_view b);

// A UTF-8 script's text as the set's bytes. Bytes that are no UTF-8 are kept
// as they are (a script already written in the set). False, with the
// character in `missing`, when the set has no such character.
bool fromUtf8(Charset charset, std::string_view text, std::string& out, uint32_t& missing);

// A text as a UTF-8 terminal shows it: no byte in it moves the cursor or
// changes the terminal's state. Control characters, DEL, the C1 controls and
// stray bytes appear as \xHH (the text's own bytes); with `lineBreaks` a CR,
// LF or CR LF becomes a line break (LF) and a TAB stays as it is.
std::string visibleText(Charset charset, std::string_view text, bool lineBreaks);

}  // namespace tarvex::lingo
