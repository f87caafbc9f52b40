// The host's values: integers, symbols and void inside the value itself;
// floats, texts, lists and property lists in reference-counted boxes; interned
// symbols. Every live box is listed, so the store can count them and free what
// is left, cycles included, when it ends. Nothing walks a value by recursion:
// releasing, printing, comparing and copying keep their own stacks.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_api.h"
#include "memory/block_pool.h"
#include "values/symbol_table.h"

namespace tarvex::standalone {

struct TextBox;
struct ListBox;
struct PropertyIndex;

// The tag word of an integer and of a symbol, the values that take no box.
constexpr uint32_t tagInteger = 1;
constexpr uint32_t tagSymbol = 2;

// Values are made as one 64-bit word, so that a reader that takes them whole
// is not held up by two half-word stores.
inline ScriptValue immediate(uint32_t tag, int32_t number) {
    return std::bit_cast<ScriptValue>(uint64_t{tag} | uint64_t{static_cast<uint32_t>(number)} << 32);
}

// A float as the host prints it: to 15 significant digits, with `decimals`
// decimals (0 to 15).
void appendFloat(std::string& out, double number, int decimals);

class ValueStore {
public:
    ValueStore() = default;
    // Frees every value still alive, cycles included.
    ~ValueStore();
    ValueStore(const ValueStore&) = delete;
    ValueStore& operator=(const ValueStore&) = delete;

    // Made values belong to the caller, who releases them. Integers, symbols and void take no
    // memory; the others throw std::bad_alloc when memory runs out.
    // The floats, texts, lists and property lists alive.
    uint32_t liveValueCount() const { return static_cast<uint32_t>(live_.size()); }
    ScriptValue makeVoid();
    ScriptValue makeInteger(int32_t value) { return immediate(tagInteger, value); }
    ScriptValue makeFloat(double value);
    // The text up to its first zero byte, as the host's strings end there.
    ScriptValue makeString(const std::string& text);
    ScriptValue makeSymbol(const std::string& name);
    // The value of an interned symbol.
    static ScriptValue symbolValue(Symbol symbol);
    ScriptValue makeList();
    ScriptValue makePropertyList();
    // Appends, the list taking its own reference; a property list gets a void name.
    void append(ScriptValue list, ScriptValue value);
    void addProp(ScriptValue propertyList, ScriptValue name, ScriptValue value);
    // Puts the value at a position from 1, the container taking its own
    // reference: a property list's value there (nothing when out of range), a
    // list's element, padding with void up to a position past the end.
    void setAt(ScriptValue container, int32_t position, ScriptValue value);
    // Inserts into a list before a position from 1; past the end appends.
    void insertAt(ScriptValue list, int32_t position, ScriptValue value);
    // Removes the element (or the pair) at a position; out of range does nothing.
    void deleteAt(ScriptValue container, int32_t position);
    // Renames a property list's entry at a position; out of range does nothing.
    void setNameAt(ScriptValue propertyList, int32_t position, ScriptValue name);
    // A copy of lists and property lists all the way down (shared lists stay
    // shared within the copy, a list holding itself holds its copy); any
    // other value is a new reference to itself.
    ScriptValue duplicate(ScriptValue value);
    // A new reference to the same value.
    ScriptValue retain(ScriptValue value) {
        if (Box* b = box(value)) ++b->references;
        return value;
    }
    void release(ScriptValue value) {
        Box* b = box(value);
        if (b && --b->references == 0) drop(b);
    }

    // The kind and the integer of a value are read where they are asked
    // for: a method's every argument and result is read this way.
    int32_t typeOf(ScriptValue value) const {
        if (value.opaque[0] == tagInteger) return typeInteger;
        if (value.opaque[0] == tagSymbol) return typeSymbol;
        const Box* b = box(value);
        return b ? b->type : int32_t{typeVoid};
    }
    int32_t integerOf(ScriptValue value) const {
        if (value.opaque[0] == tagInteger) return static_cast<int32_t>(value.opaque[1]);
        return boxedInteger(value);
    }
    double floatOf(ScriptValue value) const;
    // The text of a string, the name of a symbol; empty for other kinds.
    std::string textOf(ScriptValue value) const;
    // A string's text where it lies, for as long as the string lives and is
    // not changed; empty for other kinds.
    std::string_view textView(ScriptValue value) const;
    // Appends to a string that only its one holder references, in place, its
    // room growing by half again or more, so that appends in a row cost what
    // their bytes do; `text` is updated when the string moves. False, and
    // nothing changed, when the string is shared, lent, or memory runs out.
    bool appendInPlace(ScriptValue& text, std::string_view more);
    int32_t countOf(ScriptValue value) const;
    // The position (from 1) of a property list's first name that is the
    // symbol, or that is a text equal to `text` ignoring ASCII letter case;
    // 0 when there is none. A list of many names is indexed at its first
    // lookup; appended names join the index, and any other change of its
    // names drops it.
    int32_t findSymbolName(ScriptValue propertyList, Symbol symbol);
    int32_t findTextName(ScriptValue propertyList, std::string_view text);
    // Whether a list was sorted by a script, which keeps it sorted; a copy
    // keeps the mark. Marking any other value does nothing.
    bool isSorted(ScriptValue list) const;
    void setSorted(ScriptValue list, bool sorted);
    // Element (or value) at a position from 1; a borrowed reference, void when out of range.
    ScriptValue itemAt(ScriptValue container, int32_t position) const;
    ScriptValue nameAt(ScriptValue propertyList, int32_t position) const;
    Symbol symbolOf(ScriptValue value) const;
    std::string symbolName(Symbol symbol) const;
    // The symbol of a name, ignoring ASCII letter case; a new name is added
    // with its spelling. Throws std::bad_alloc when memory runs out.
    Symbol intern(std::string_view name) { return symbols_.intern(name); }
    // How far a walk over a whole value may go: how deeply lists may nest,
    // how many pairs of values a comparison may visit, how long a printed
    // form may grow (it may end one value past it); and how many decimals a
    // printed float shows.
    struct WalkLimits {
        size_t maxDepth = SIZE_MAX;
        uint64_t maxItems = UINT64_MAX;
        size_t maxBytes = SIZE_MAX;
        int floatDecimals = 4;
    };
    enum class WalkFault { none, tooDeep, tooLarge };
    // Whether two values compare equal, for a comparison's own rules; called
    // for every pair that is not two lists of one kind and count.
    using LeafEqual = bool (*)(const void* context, const ValueStore& store, ScriptValue a, ScriptValue b);

    // The host's literal form: 5, 2.5000, "text", #name, <Void>, [1, "a"],
    // [#a: 1], [:]; a float beyond any number INF, -INF or NAN. A list met
    // again inside itself prints as [...].
    std::string literal(ScriptValue value) const;
    // The same, appended to `out`; false with `fault` set when a limit is
    // reached (what was printed so far stays in `out`).
    bool literal(ScriptValue value, std::string& out, const WalkLimits& limits, WalkFault& fault) const;
    // Deep equality of kinds and contents; lists that hold themselves compare
    // equal when nothing along the way differs.
    bool equal(ScriptValue a, ScriptValue b) const;
    // The same walk, with `leaf` deciding every pair of values that are not
    // two lists of one kind and count (the same value is always equal);
    // false with `fault` set when a limit is reached.
    bool equal(ScriptValue a, ScriptValue b, LeafEqual leaf, const void* context, const WalkLimits& limits,
               WalkFault& fault) const;

    // The head of every value that takes memory.
    struct Box {
        uint32_t references;
        int16_t type;
        uint16_t onPath;  // set while a walk is inside this list
        union {
            size_t index;     // place in live_ while alive
            Box* nextToFree;  // the chain of lists being freed
        };
    };

protected:
    // What the host's service tables work on.
    // The box behind a value; null for void, integers and symbols, which
    // carry a tag in their first word where a box's aligned address has none.
    static Box* box(ScriptValue value) {
        if ((value.opaque[0] & 7u) != 0) return nullptr;
        const uint64_t bits = value.opaque[0] | uint64_t{value.opaque[1]} << 32;
        return reinterpret_cast<Box*>(static_cast<uintptr_t>(bits));
    }
    static ListBox* listBox(ScriptValue value, bool propertyOnly);
    // A float's integer, rounded to the nearest; 0 for any other kind.
    static int32_t boxedInteger(ScriptValue value);
    // A new box of `bytes` listed as alive, or null when memory runs out.
    Box* newBox(size_t bytes, int32_t type);
    TextBox* newText(const char* text, size_t length);
    // The text up to its first zero byte at the start of a memory block of
    // `bound` bytes (the text is the whole block when no zero is in it).
    TextBox* newTextWithin(const char* text, size_t bound);
    ListBox* newList(int32_t type, uint32_t slots);
    // Room for `slots` values in the list; false when memory runs out.
    static bool reserve(ListBox* list, size_t slots);
    // A new reference to the value in a list's slot (retains).
    void put(ListBox* list, size_t slot, ScriptValue value);

    SymbolTable symbols_;

private:
    static void forgetNames(ListBox* list);
    // The index of a large property list's names, brought up to date; null
    // for a small one or when memory runs out.
    static PropertyIndex* namesOf(ListBox* list);
    void unlist(Box* box);
    void freeBox(Box* box);
    static size_t boxBytes(const Box* box);
    void drop(Box* box);

    std::vector<Box*> live_;  // every boxed value alive; a box knows its index
    BlockPool pool_;          // memory for boxes
};

}  // namespace tarvex::standalone
