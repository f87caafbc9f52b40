// Names to numbers for tables of many names (a script's handlers): open
// addressing over one array of (hash, number) pairs, half full at most. A
// lookup reads one or two pairs of that array and, only when a hash agrees,
// the name it stands for; adding a name allocates nothing until the array
// doubles. The names are kept by the caller and read through `nameOf`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string_view>
#include <vector>

namespace tarvex::lingo {

class NameIndex {
public:
    static constexpr uint32_t none = UINT32_MAX;

    size_t size() const { return size_; }

    // The number added for `name`, or `none`; `nameOf(number)` gives the
    // name a number was added for.
    template <typename NameOf>
    uint32_t find(std::string_view name, NameOf&& nameOf) const {
        if (entries_.empty()) return none;
        const uint32_t hash = hashOf(name);
        const size_t mask = entries_.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Entry& e = entries_[at];
            if (e.number == none) return none;
            if (e.hash == hash && nameOf(e.number) == name) return e.number;
        }
    }

    // Starts loading where `name` would be found, for a lookup soon after:
    // in a large index that is a wait for memory the caller may overlap.
    void prefetch(std::string_view name) const {
        if (!entries_.empty()) __builtin_prefetch(&entries_[hashOf(name) & (entries_.size() - 1)]);
    }

    // Room for `count` names in all, so that adding up to that many
    // allocates nothing more; throws std::bad_alloc and then changes nothing.
    void reserve(size_t count) {
        if (count > maxSize) throw std::bad_alloc();
        size_t capacity = entries_.empty() ? 16 : entries_.size();
        while (capacity < 2 * count) capacity *= 2;
        if (capacity == entries_.size()) return;
        std::vector<Entry> grown(capacity);
        for (const Entry& e : entries_)
            if (e.number != none) place(grown, e);
        entries_.swap(grown);
    }

    // Adds `number` for a name not yet added; throws std::bad_alloc and then
    // changes nothing.
    void add(std::string_view name, uint32_t number) {
        reserve(size_ + 1);
        place(entries_, Entry{hashOf(name), number});
        ++size_;
    }

private:
    struct Entry {
        uint32_t hash = 0;
        uint32_t number = none;
    };
    static constexpr size_t maxSize = size_t{1} << 26;

    static uint32_t hashOf(std::string_view name) {
        const uint64_t h = std::hash<std::string_view>{}(name);
        return static_cast<uint32_t>(h ^ (h >> 32));
    }
    static void place(std::vector<Entry>& entries, const Entry& e) {
        const size_t mask = entries.size() - 1;
        size_t at = e.hash & mask;
        while (entries[at].number != none) at = (at + 1) & mask;
        entries[at] = e;
    }

    std::vector<Entry> entries_;
    size_t size_ = 0;
};

}  // namespace tarvex::lingo
