// Storage for the nodes of a parsed script, reached by index: the first
// elements in one array, which grows by doubling (most scripts fit it whole,
// and walking it costs one step), the rest in blocks that never move, so that
// a long script grows by blocks and never holds two copies of its nodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace tarvex::lingo {

// `T` is a plain record: the blocks are not initialized, every element is
// written when it is added.
template <typename T>
class Arena {
public:
    // The elements in the first array.
    static constexpr uint32_t headSize = uint32_t{1} << 16;
    static constexpr uint32_t blockBits = 12;
    static constexpr uint32_t blockSize = uint32_t{1} << blockBits;
    // Indexes stay below this, so that a reference to an element has its top
    // bit free.
    static constexpr uint32_t maxSize = (uint32_t{1} << 31) - blockSize;

    uint32_t size() const { return size_; }
    T& operator[](uint32_t index) { return index < headSize ? head_[index] : inBlock(index); }
    const T& operator[](uint32_t index) const { return index < headSize ? head_[index] : inBlock(index); }
    // Adds an element and gives its index; throws std::bad_alloc.
    uint32_t push(const T& value) {
        if (size_ < headSize) {
            head_.push_back(value);
        } else {
            const uint32_t at = size_ - headSize;
            if ((at >> blockBits) == blocks_.size()) {
                if (size_ >= maxSize) throw std::bad_alloc();
                blocks_.push_back(std::make_unique_for_overwrite<T[]>(blockSize));
            }
            inBlock(size_) = value;
        }
        return size_++;
    }
    // Lets go of the elements from `size` on; the blocks stay, for reuse.
    void truncate(uint32_t size) {
        if (size >= size_) return;
        size_ = size;
        if (size < head_.size()) head_.resize(size);
    }

private:
    T& inBlock(uint32_t index) const {
        const uint32_t at = index - headSize;
        return blocks_[at >> blockBits][at & (blockSize - 1)];
    }

    std::vector<T> head_;
    std::vector<std::unique_ptr<T[]>> blocks_;
    uint32_t size_ = 0;
};

// Bytes for names and texts, in chunks that never move: a copy put here stays
// where it is for as long as the arena lives.
class CharArena {
public:
    // A copy of `text` in the arena; throws std::bad_alloc.
    std::string_view copy(std::string_view text);

private:
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* free_ = nullptr;
    size_t freeBytes_ = 0;
};

}  // namespace tarvex::lingo
