// Interned symbol names: each name once, ignoring ASCII letter case, with the
// spelling it was first interned with. The names lie in large chunks that
// never move, found through an open-addressed table of their hashes, so
// interning a new name allocates nothing of its own and looking one up
// touches the table and, on a match of hashes, the one name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tarvex::standalone {

class SymbolTable {
public:
    // The number of the symbol of that name, from 0 in the order interned;
    // a name not seen before is added. Throws std::bad_alloc when memory
    // runs out, with nothing added.
    int32_t intern(std::string_view name);
    size_t size() const { return names_.size(); }
    // The name of a symbol below size(), as first interned; it stays where it
    // is for as long as the table lives.
    std::string_view name(size_t symbol) const { return names_[symbol]; }

private:
    // What a slot knows of its name: a hash of it folded to lower case, in
    // the low 24 bits, and its length (up to 255) above; and its first eight
    // bytes folded, so that a short name is matched in the slot alone.
    struct Key {
        uint32_t hash = 0;
        uint64_t prefix = 0;
    };
    struct Slot {
        uint32_t hash = 0;
        uint32_t symbol = 0;  // the symbol + 1; 0 is an empty slot
        uint64_t prefix = 0;
    };
    static Key keyOf(std::string_view name);
    static size_t spread(uint32_t hash) { return static_cast<size_t>(hash * 0x9E3779B1u); }
    // Where a name's bytes go: the current chunk, a new one, or for a long
    // name a chunk of its own.
    char* room(size_t bytes);
    void grow();

    std::vector<std::string_view> names_;
    // A power of two long, at most half full.
    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::vector<std::unique_ptr<char[]>> large_;  // a chunk each for long names
    char* free_ = nullptr;
    size_t freeBytes_ = 0;
};

}  // namespace tarvex::standalone
