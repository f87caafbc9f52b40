// What the interpreter's parts share: the errors a statement throws, and the
// conversions and text chunks that work on plain C++ values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

// The same host value, not merely an equal one.
inline bool sameValue(ScriptValue a, ScriptValue b) { return a.opaque[0] == b.opaque[0] && a.opaque[1] == b.opaque[1]; }

// Lower case, byte by byte (ASCII letters): texts compare this way.
std::string foldCase(const std::string& text);

// A text that reads as a number: optional sign, digits, optional fraction,
// surrounding spaces, nothing else. Integers that fit 32 bits stay integers.
bool parseNumber(const std::string& text, double& number, bool& isFloat);

// "status 0x80041001 (an argument of the wrong kind)".
std::string describeStatus(HostStatus status);

// #integer, #float, #string, #symbol, #list, #propList, #void.
const char* ilkName(int32_t type);

// The chunks of a text: where each char, word, item or line of it starts and
// ends. Words are runs of anything but space, TAB, CR and LF; items are cut
// at `delimiter`; lines end at CR, LF or CR LF, and a line end at the very
// end starts no further line. An empty text has no words, items or lines.
struct Span {
    size_t start = 0;
    size_t end = 0;
};
std::vector<Span> chunksOf(const std::string& text, const std::string& kind, char delimiter);

// Chunks `first` to `last` (from 1) of `kind` within `within` of the text,
// as one span; false when `first` is past the last chunk.
bool chunkSpan(const std::string& text, Span within, const std::string& kind, char delimiter, int64_t first,
               int64_t last, Span& out);

// The closest of `candidates` to `name`, ignoring case; empty when none is close.
std::string closestName(const std::string& name, const std::vector<std::string>& candidates);

}  // namespace tarvex::lingo
