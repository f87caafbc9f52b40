// What the interpreter's parts share: the errors a statement throws, and the
// conversions that work on plain C++ values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_api.h"

namespace tarvex::lingo {

// A statement that fails: reported with its line.
struct ScriptError {
    std::string message;
};

// A limit that ends the run whatever `keepGoing` says.
struct LimitReached {
    std::string message;
};

// Lower case, byte by byte (ASCII letters): texts compare this way.
std::string foldCase(const std::string& text);
// The same comparisons on texts where they lie, without a lower-case copy:
// the order of the lower-case texts (-1, 0, 1), and where `part` first
// occurs in `text` ignoring case (npos when nowhere; 0 for an empty part).
int compareIgnoringCase(std::string_view a, std::string_view b);
size_t findIgnoringCase(std::string_view text, std::string_view part);

// A text that reads as a number: spaces, an optional sign, digits with an
// optional fraction and exponent (2.5e3), nothing after it. Integers that fit
// 32 bits stay integers; a fraction or an exponent makes a float.
bool parseNumber(std::string_view text, double& number, bool& isFloat);

// A float's digits (as from_chars takes them) as a number: false when it is
// beyond the largest float; too small for one, it is 0.
bool readFloat(std::string_view text, double& number);

// "status 0x80041001 (an argument of the wrong kind)".
std::string describeStatus(HostStatus status);

// #integer, #float, #string, #symbol, #list, #propList, #void.
const char* ilkName(int32_t type);

// The closest of `candidates` to `name`, ignoring case; empty when none is close.
std::string closestName(const std::string& name, const std::vector<std::string>& candidates);

}  // namespace tarvex::lingo
