// program/line_store.cpp: the program line store, a list of the loaded lines in source order.
#include "program/line_store.h"

#include <cassert>
#include <cstring>
#include <memory>
#include <new>

namespace corvane::program {

ProgramLine* first_line = nullptr;
ProgramLine* last_line = nullptr;

namespace {

std::uint32_t line_count = 0;

// Memory handed out in order from blocks that are freed all together: lines are never removed one by one, so a
// line's record and its token string cost what they take, with no allocator overhead per line. Records and
// token strings come from blocks of their own, so that the records stay aligned without padding the strings.
class Blocks {
  public:
    void* take(std::size_t size, std::size_t alignment) {
        std::size_t start = (used_ + alignment - 1) & ~(alignment - 1);
        if (blocks_.empty() || start + size > block_size_) {
            // Blocks grow from a small first one, so that a short program touches little memory.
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

Blocks records;
Blocks texts;

} // namespace

ProgramLine* append_line(const std::vector<std::uint8_t>& tokens, std::uint16_t line_number) {
    assert(!tokens.empty() && tokens.back() == 0 && tokens.size() <= UINT16_MAX && "a token string ends in its NUL");
    auto* text = static_cast<std::uint8_t*>(texts.take(tokens.size(), 1));
    std::memcpy(text, tokens.data(), tokens.size());
    auto* line = new (records.take(sizeof(ProgramLine), alignof(ProgramLine))) ProgramLine;
    line->line_number = line_number;
    line->index = line_count++;
    line->tokens = text;
    line->token_size = static_cast<std::uint16_t>(tokens.size());
    if (last_line == nullptr)
        first_line = line;
    else
        last_line->next = line;
    last_line = line;
    return line;
}

void free_program_lines() {
    records.clear();
    texts.clear();
    first_line = last_line = nullptr;
    line_count = 0;
}

} // namespace corvane::program
