// Pools of small blocks, and large blocks passed on to the system.
#include "memory/block_pool.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "memory/system_blocks.h"

namespace tarvex::standalone {

BlockPool::~BlockPool() {
    for (void* chunk : chunks_) std::free(chunk);
}

void* BlockPool::allocate(size_t bytes) {
    if (bytes > largestPooled) return bytes >= systemBytes ? systemAllocate(bytes) : std::malloc(bytes);
    const size_t size = (bytes + 15) / 16;
    void*& free = freeSlots_[size - 1];
    if (free) {
        void* slot = free;
        std::memcpy(&free, slot, sizeof free);
        return slot;
    }
    if (static_cast<size_t>(carveEnd_ - carve_) < size * 16) {
        constexpr size_t chunkBytes = 64 * 1024;
        // What is left of the old chunk goes to the free slots of 16 bytes.
        for (; carve_ && carve_ < carveEnd_; carve_ += 16) deallocate(carve_, 16);
        try {
            chunks_.reserve(chunks_.size() + 1);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        carve_ = static_cast<char*>(std::malloc(chunkBytes));
        if (!carve_) {
            carveEnd_ = nullptr;
            return nullptr;
        }
        chunks_.push_back(carve_);
        carveEnd_ = carve_ + chunkBytes;
    }
    void* slot = carve_;
    carve_ += size * 16;
    return slot;
}

void BlockPool::deallocate(void* block, size_t bytes) {
    if (bytes > largestPooled) {
        if (bytes >= systemBytes)
            systemFree(block, bytes);
        else
            std::free(block);
        return;
    }
    void*& free = freeSlots_[(bytes + 15) / 16 - 1];
    std::memcpy(block, &free, sizeof free);
    free = block;
}

}  // namespace tarvex::standalone
