// Floats that are no number and texts' bytes, as the JSON of list files
// writes them: a float is named "inf", "-inf", "nan" or by its 64 bits as
// "0xHHHHHHHHHHHHHHHH"; byte N of a text is code point U+00NN.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvex::standalone {

// The name of a float that is no number.
std::string specialFloatName(double value);
// The float a name of specialFloatName stands for; false for any other text.
bool specialFloat(const std::string& name, double& value);

// A text's bytes as they stand inside a JSON string, appended to `out`: byte
// N as U+00NN in UTF-8, with the escapes the JSON library writes (\" \\ \b \t
// \n \f \r, and \u00XX for the other bytes below 0x20).
void appendJsonText(std::string_view bytes, std::string& out);
// The bytes for text the JSON reader has checked as UTF-8. False with the
// offending code point when one is above U+00FF or is U+0000.
bool utf8ToLatin1(const std::string& text, std::string& bytes, uint32_t& refused);

}  // namespace tarvex::standalone
