// Memory for the host's values: blocks of up to 256 bytes (a box, a short
// text such as a line of a file) from pools of slots in steps of 16 bytes,
// carved from chunks that never shrink; larger ones from the C library, or
// from the system once they are large.
#pragma once

#include <cstddef>
#include <vector>

namespace tarvex::standalone {

class BlockPool {
public:
    // The largest block a pool slot holds.
    static constexpr size_t largestPooled = 256;

    BlockPool() = default;
    // Frees the chunks, and with them every pooled block still given out.
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block of `bytes`; null when memory runs out.
    void* allocate(size_t bytes);
    // Gives back a block from allocate, of the same `bytes`.
    void deallocate(void* block, size_t bytes);

private:
    static constexpr size_t poolClasses = largestPooled / 16;
    void* freeSlots_[poolClasses] = {};  // each free slot holds the next
    char* carve_ = nullptr;              // the rest of the newest chunk
    char* carveEnd_ = nullptr;
    std::vector<void*> chunks_;
};

}  // namespace tarvex::standalone
