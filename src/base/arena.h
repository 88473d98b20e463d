// base/arena.h: memory handed out in order from blocks that are freed all together.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

namespace corvane::base {

// For what is made once and dropped all at once (stored lines, compiled line programs): a piece costs what it
// takes, with no allocator overhead of its own. Blocks grow from a small first one, so that a short program
// touches little memory. Pieces are not constructed or destroyed here; their storage lasts until clear().
class Arena {
  public:
    void* take(std::size_t size, std::size_t alignment) {
        std::size_t start = (used_ + alignment - 1) & ~(alignment - 1);
        if (blocks_.empty() || start + size > block_size_) {
            if (!blocks_.empty() && block_size_ < LARGEST_BLOCK)
                block_size_ *= 2;
            if (block_size_ < size)
                block_size_ = size;
            blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[block_size_]));
            start = 0;
        }
        used_ = start + size;
        return blocks_.back().get() + start;
    }
    void clear() {
        blocks_.clear();
        used_ = 0;
        block_size_ = FIRST_BLOCK;
    }

  private:
    static constexpr std::size_t FIRST_BLOCK = 1024;
    static constexpr std::size_t LARGEST_BLOCK = 64 * 1024;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::size_t used_ = 0;
    std::size_t block_size_ = FIRST_BLOCK;
};

} // namespace corvane::base
