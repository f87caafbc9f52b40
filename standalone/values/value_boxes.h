// How the host's values are laid out. A value is eight bytes. Void is all
// zero; an integer or a symbol is a tag word (1 or 2) and the number. Floats,
// texts, lists and property lists are boxes: one allocation each,
// reference-counted, addressed by the value (an aligned address, so its low
// word is never a tag). A text is one counted block; a list is one array of
// values, a property list one array of name and value pairs.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "host/host_api.h"
#include "values/value_store.h"

namespace tarvex::standalone {

using Box = ValueStore::Box;

// A property list's names by kind, for lookups by name: each symbol's and
// each text's (in lower case) first position, for the first `covered` pairs.
struct PropertyIndex {
    uint32_t covered = 0;
    std::unordered_map<Symbol, uint32_t> symbols;
    std::unordered_map<std::string, uint32_t> texts;
};

struct FloatBox : Box {
    double number;
};

struct TextBox : Box {
    uint32_t length;   // bytes before the closing zero
    uint32_t borrows;  // texts lent by valueToStringPtr
    uint32_t room;     // bytes the box holds for the text and its zero: length + 1 or more
    char text[1];      // `length` bytes and a zero
};

struct ListBox : Box {
    ScriptValue* slots;    // a list's elements, or a property list's name and value pairs
    uint32_t count;        // elements or pairs
    uint32_t capacity;     // slots
    ListBox* copy;         // while duplicating: this list's copy
    bool holdsBoxes;       // a boxed value was ever put in: dropping it must look at every slot
    bool sorted;           // sorted by the script: additions go in order
    PropertyIndex* names;  // a large property list's names, once looked up by name
    size_t used() const { return type == typePropertyList ? size_t{count} * 2 : count; }
};

inline bool isVoid(ScriptValue value) { return value.opaque[0] == 0 && value.opaque[1] == 0; }

inline bool same(ScriptValue a, ScriptValue b) { return a.opaque[0] == b.opaque[0] && a.opaque[1] == b.opaque[1]; }

inline ScriptValue wrap(const Box* box) {
    return std::bit_cast<ScriptValue>(uint64_t{reinterpret_cast<uintptr_t>(box)});
}

inline bool isList(const Box* box) { return box && (box->type == typeList || box->type == typePropertyList); }

}  // namespace tarvex::standalone
