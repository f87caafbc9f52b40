// Interned symbol names in chunks, found by their hashes.
#include "values/symbol_table.h"

#include <cstring>
#include <new>

#include "host/ascii_case.h"

namespace tarvex::standalone {

namespace {

constexpr size_t chunkBytes = size_t{64} << 10;

// Room in a vector for one more, made before anything changes.
template <typename T>
void roomForOne(std::vector<T>& v) {
    if (v.size() == v.capacity()) v.reserve(v.size() * 2 + 16);
}

}  // namespace

SymbolTable::Key SymbolTable::keyOf(std::string_view name) {
    // FNV-1a over the letters folded to lower case, then mixed so that the
    // bits that pick a slot depend on every byte.
    Key key;
    uint64_t h = 0xcbf29ce484222325u;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(lowerAscii(name[i]));
        h = (h ^ c) * 0x100000001b3u;
        if (i < sizeof key.prefix) key.prefix |= uint64_t{c} << (8 * i);
    }
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9u;
    h ^= h >> 32;
    key.hash = static_cast<uint32_t>(h) & 0xFFFFFFu;
    key.hash |= static_cast<uint32_t>(name.size() < 0xFF ? name.size() : 0xFF) << 24;
    return key;
}

char* SymbolTable::room(size_t bytes) {
    if (bytes > chunkBytes / 4) {
        roomForOne(large_);
        large_.push_back(std::unique_ptr<char[]>(new char[bytes]));
        return large_.back().get();
    }
    if (bytes > freeBytes_) {
        roomForOne(chunks_);
        // Not filled with zeros: only the names written into it are read.
        chunks_.push_back(std::unique_ptr<char[]>(new char[chunkBytes]));
        free_ = chunks_.back().get();
        freeBytes_ = chunkBytes;
    }
    char* at = free_;
    free_ += bytes;
    freeBytes_ -= bytes;
    return at;
}

void SymbolTable::grow() {
    std::vector<Slot> slots(slots_.empty() ? 64 : slots_.size() * 2);
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : slots_) {
        if (slot.symbol == 0) continue;
        size_t at = spread(slot.hash) & mask;
        while (slots[at].symbol != 0) at = (at + 1) & mask;
        slots[at] = slot;
    }
    slots_.swap(slots);
}

int32_t SymbolTable::intern(std::string_view name) {
    const Key key = keyOf(name);
    if ((names_.size() + 1) * 2 > slots_.size()) grow();
    const size_t mask = slots_.size() - 1;
    size_t at = spread(key.hash) & mask;
    for (; slots_[at].symbol != 0; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.hash != key.hash || slot.prefix != key.prefix) continue;
        // A name of up to eight bytes is all in the slot.
        const size_t symbol = slot.symbol - 1;
        if (name.size() <= sizeof key.prefix || equalIgnoringAsciiCase(names_[symbol], name))
            return static_cast<int32_t>(symbol);
    }
    if (names_.size() >= static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
    roomForOne(names_);
    // Every name has bytes somewhere, the empty one too.
    const char* text = "";
    if (!name.empty()) {
        char* copy = room(name.size());
        std::memcpy(copy, name.data(), name.size());
        text = copy;
    }
    names_.emplace_back(text, name.size());
    slots_[at] = Slot{key.hash, static_cast<uint32_t>(names_.size()), key.prefix};
    return static_cast<int32_t>(names_.size() - 1);
}

}  // namespace tarvex::standalone
