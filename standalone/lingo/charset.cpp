// Characters of the three sets: UTF-8 decoded by hand (overlong forms,
// surrogates and bytes out of place are stray bytes), the 8-bit sets by their
// tables of bytes 128 to 255.
#include "charset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/ascii_case.h"

namespace tarvex::lingo {

namespace {

// Bytes 128 to 255 of each 8-bit set as Unicode characters; 0 where the set
// has no character.
constexpr uint16_t windows1252High[128] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF};

// The index is the byte less 0x80. No slot is 0 here, so a Mac Roman text has no stray bytes.
constexpr uint16_t macRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

// Anything but Windows-1252 gets the Mac Roman table, utf8 included, so callers deal with UTF-8
// before they come here.
const uint16_t* highTable(Charset charset) { return charset == Charset::windows1252 ? windows1252High : macRomanHigh; }

// A well-formed UTF-8 character at `at`: its number and length; 0 length when
// the byte there starts none.
uint32_t decodeUtf8(std::string_view text, size_t at, size_t& length) {
    // Where char is signed, a byte from 0x80 up would be negative and fail the range tests below,
    // hence the cast.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    length = 0;
    size_t need = 0;
    uint32_t value = 0;
    unsigned low = 0x80, high = 0xBF;  // the second byte's range
    // 0x80 to 0xBF only continue a character, and 0xC0 and 0xC1 could only begin overlong forms,
    // so leads start at 0xC2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        value = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        value = lead & 0x07u;
        // A smaller second byte would give a number below 0x10000, which three bytes can hold.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // A character cut off by the end of the text is refused before the loop can read past it.
    if (at + need > text.size()) return 0;
    for (size_t i = 1; i < need; ++i) {
        const unsigned b = byte(at + i);
        // Only the second byte has a range that depends on the lead; later ones need just the
        // continuation bits 10. On failure length is still 0, which is how callers tell a refusal
        // from the character 0.
        if (i == 1 ? (b < low || b > high) : (b & 0xC0u) != 0x80u) return 0;
        // Each byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
        value = value << 6 | (b & 0x3Fu);
    }
    length = need;
    return value;
}

// The limits are what 7, 11 and 16 bits can hold. 0xE9 takes two bytes: 0xC0 | 3 is C3 and 0x80 |
// 0x29 is A9. Surrogates and numbers past 0x10FFFF are not checked here; appendCharacter turns
// them away first.
void appendUtf8(uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The range 0xDC00 to 0xDCFF lies among the surrogates, which decodeUtf8 refuses and neither table
// contains, so a stray byte cannot be mistaken for a character.
bool isStray(uint32_t c) { return c >= strayByte && c <= strayByte + 0xFF; }

void appendHex(std::string& out, unsigned char byte) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
    out += buffer;
}

// The byte of an 8-bit set that stands for a character; 0 when none does.
unsigned char byteFor(Charset charset, uint32_t c) {
    // The character 0 also returns 0 here, so a caller that can pass it must tell that apart from
    // a failure.
    if (c < 0x80) return static_cast<unsigned char>(c);
    const uint16_t* table = highTable(charset);
    // The table's empty slots cannot match, since c is at least 0x80 by now. The euro sign,
    // 0x20AC, is found at 0 in Windows-1252, giving byte 0x80, and at 91 in Mac Roman, giving
    // 0xDB.
    for (unsigned i = 0; i < 128; ++i)
        if (table[i] == c) return static_cast<unsigned char>(0x80 + i);
    return 0;
}

}  // namespace

// For an unknown name charset keeps the value it had.
bool charsetNamed(std::string_view name, Charset& charset) {
    static const struct {
        const char* name;
        Charset charset;
    } names[] = {{"utf-8", Charset::utf8}, {"windows-1252", Charset::windows1252}, {"mac-roman", Charset::macRoman}};
    for (const auto& n : names) {
        if (equalIgnoringAsciiCase(name, n.name)) {
            charset = n.charset;
            return true;
        }
    }
    return false;
}

const char* charsetName(Charset charset) {
    switch (charset) {
        case Charset::windows1252:
            return "windows-1252";
        case Charset::macRoman:
            return "mac-roman";
        default:
            return "utf-8";
    }
}

// The length is at least 1 even for a stray byte, and the loops that step through a text by it
// rely on that to come to an end.
uint32_t characterAt(Charset charset, std::string_view text, size_t at, size_t& length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    length = 1;
    if (lead < 0x80) return lead;
    if (charset == Charset::utf8) {
        const uint32_t c = decodeUtf8(text, at, length);
        if (length != 0) return c;
        // Only the lead byte becomes stray; the bytes after it are tried afresh. E2 82 41 reads as
        // two stray bytes and then the letter A.
        length = 1;
        return strayByte + lead;
    }
    const uint16_t c = highTable(charset)[lead - 0x80];
    return c != 0 ? c : strayByte + lead;
}

bool appendCharacter(Charset charset, uint32_t c, std::string& out) {
    // This test comes first because stray numbers are surrogates, which the UTF-8 branch below
    // would refuse.
    if (isStray(c)) {
        out += static_cast<char>(c - strayByte);
        return true;
    }
    if (charset == Charset::utf8) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        appendUtf8(c, out);
        return true;
    }
    const unsigned char b = byteFor(charset, c);
    // byteFor returns 0 both for the character 0 and for one the set lacks; only the second is a
    // failure.
    if (b == 0 && c != 0) return false;
    out += static_cast<char>(b);
    return true;
}

namespace {

// How many bytes from the start are ASCII, eight at a time.
size_t asciiPrefix(std::string_view text) {
    size_t at = 0;
    for (uint64_t word = 0; at + 8 <= text.size(); at += 8) {
        // memcpy reads the word from an address that need not be aligned. The mask is the same in
        // each byte, so byte order does not matter.
        std::memcpy(&word, text.data() + at, 8);
        if (word & 0x8080808080808080u) break;
    }
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
    return at;
}

}  // namespace

bool isAscii(std::string_view text) { return asciiPrefix(text) == text.size(); }

// Runs of ASCII, a character a byte, are passed eight bytes at a time; only
// the bytes at and after a high byte are decoded one character at a time.
size_t characterCount(Charset charset, std::string_view text) {
    if (charset != Charset::utf8) return text.size();
    size_t count = 0;
    for (size_t at = 0, length = 0; at < text.size(); at += length, ++count) {
        const size_t ascii = asciiPrefix(text.substr(at));
        at += ascii;
        count += ascii;
        // Leaves before characterAt would read past the end and before ++count would add a
        // character that is not there.
        if (at == text.size()) break;
        characterAt(charset, text, at, length);
    }
    return count;
}

size_t characterOffset(Charset charset, std::string_view text, size_t index) {
    return characterOffsetFrom(charset, text, 0, 0, index);
}

size_t characterOffsetFrom(Charset charset, std::string_view text, size_t fromIndex, size_t fromByte, size_t index) {
    if (charset != Charset::utf8) return index < text.size() ? index : text.size();
    size_t at = fromByte;
    // From here index is the number of characters still to pass. A fromIndex above it would wrap
    // around to a huge number.
    index -= fromIndex;
    for (size_t length = 0; index > 0 && at < text.size(); --index, at += length) {
        // The run is cut at the characters still wanted. For index 3 in "abéd", the run passes 2
        // bytes, é takes 2 more, and the offset is 4.
        const size_t ascii = std::min(asciiPrefix(text.substr(at)), index);
        at += ascii;
        index -= ascii;
        // With index at 0 the loop's own --index would wrap around, so the walk has to end here.
        if (index == 0 || at == text.size()) break;
        characterAt(charset, text, at, length);
    }
    return at;
}

uint32_t lowerCharacter(uint32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs upper and lower case, an even or an odd
        // character first; the dotted capital I folds to a letter of another
        // length and stays.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        if (c == 0x178) return 0xFF;
        const bool oddFirst = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // 0x100 is even and goes to 0x101; 0x139 is in an odd-first stretch and goes to 0x13A. The
        // second of a pair stays.
        return (c % 2 == (oddFirst ? 1u : 0u)) ? c + 1 : c;
    }
    // Accented Greek capitals lie at irregular distances from their small letters, so they are
    // mapped one by one; from 0x391 the distance is 32, with 0x3A2 an unassigned gap.
    if (c >= 0x386 && c <= 0x3AB) {
        if (c == 0x386) return 0x3AC;
        if (c >= 0x388 && c <= 0x38A) return c + 37;
        if (c == 0x38C) return 0x3CC;
        if (c == 0x38E || c == 0x38F) return c + 63;
        if (c >= 0x391 && c != 0x3A2) return c + 32;
        return c;
    }
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    return c;
}

std::string foldText(Charset charset, std::string_view text) {
    std::string out(text);
    for (size_t at = 0, length = 0; at < out.size(); at += length) {
        const auto lead = static_cast<unsigned char>(out[at]);
        if (lead < 0x80) {
            out[at] = lowerAscii(out[at]);
            length = 1;
            continue;
        }
        const uint32_t c = characterAt(charset, out, at, length);
        const uint32_t lower = lowerCharacter(c);
        if (lower == c) continue;
        // The replacement must be as long as the original, or offsets found in the folded text
        // would miss in the original. A letter whose small form the set lacks stays: Mac Roman has
        // the capital omega, 0x03A9, but not 0x03C9.
        std::string bytes;
        if (appendCharacter(charset, lower, bytes) && bytes.size() == length) out.replace(at, length, bytes);
    }
    return out;
}

int compareTexts(Charset charset, std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    int tie = 0;  // at the first place the two differ only in case
    while (i < a.size() && j < b.size()) {
        size_t la = 0, lb = 0;
        const uint32_t ca = characterAt(charset, a, i, la);
        const uint32_t cb = characterAt(charset, b, j, lb);
        const uint32_t fa = lowerCharacter(ca), fb = lowerCharacter(cb);
        if (fa != fb) return fa < fb ? -1 : 1;
        // Only the first difference in case is kept: 1 when the text a has the small letter, -1
        // when it has the capital.
        if (tie == 0 && ca != cb) tie = ca == fa ? 1 : -1;
        i += la;
        j += lb;
    }
    // Length outranks case: "ABc" sorts after "ab", although the tie alone would put it before.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return tie;
}

bool fromUtf8(Charset charset, std::string_view text, std::string& out, uint32_t& missing) {
    if (charset == Charset::utf8) {
        out.assign(text);
        return true;
    }
    out.clear();
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        size_t length = 0;
        const auto lead = static_cast<unsigned char>(text[at]);
        const uint32_t c = lead < 0x80 ? lead : decodeUtf8(text, at, length);
        // ASCII and bytes that are no UTF-8 are copied one at a time; length is 0 for both.
        if (lead < 0x80 || length == 0) {
            out += text[at++];
            continue;
        }
        const unsigned char b = byteFor(charset, c);
        // Here 0 can only mean a missing character, as the character 0 was copied above. On this
        // return out holds the part converted so far.
        if (b == 0) {
            missing = c;
            return false;
        }
        out += static_cast<char>(b);
        at += length;
    }
    return true;
}

std::string visibleText(Charset charset, std::string_view text, bool lineBreaks) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0, length = 0; at < text.size(); at += length) {
        const uint32_t c = characterAt(charset, text, at, length);
        if (lineBreaks && (c == '\r' || c == '\n')) {
            // The LF is taken along with its CR, so the pair gives one line break and not two.
            if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++length;
            out += '\n';
        } else if (lineBreaks && c == '\t') {
            out += '\t';
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || isStray(c)) {
            // Controls, C1 controls (which terminals obey too) and stray bytes.
            for (size_t k = 0; k < length; ++k) appendHex(out, static_cast<unsigned char>(text[at + k]));
        } else if (charset == Charset::utf8 || c < 0x80) {
            // These bytes are UTF-8 already. A high byte of an 8-bit set is encoded below instead:
            // 0x80 in Windows-1252 comes out as E2 82 AC.
            out.append(text, at, length);
        } else {
            appendUtf8(c, out);
        }
    }
    return out;
}

}  // namespace tarvex::lingo
