// A text file read in blocks of whole lines, for readers that never hold the whole file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>

namespace bz::chart_host {

// One block of a file: whole lines, up to the last '\n' that fits (the file's last line may lack
// one), then the start of the line that the block's end cut, which starts the next block.
class LineBlock {
  public:
    // Lines of up to `max_line` bytes (without their '\n') are read whole.
    LineBlock(std::size_t capacity, std::size_t max_line);

    // Fills the block with `cut` (the cut line of the block before, which may be this block's own)
    // and what follows it in `file`, up to its last whole line; a line longer than the block makes
    // the block larger. False when the file cannot be read, with the system's errno in `failure`,
    // or when the block's first line is longer than `max_line`, with 0 there.
    bool Fill(std::FILE* file, std::string_view cut, int& failure);

    // Holds only the lines that end within the first `most` bytes, where one does: the rest of
    // the lines join the cut, for the next block.
    void Shorten(std::size_t most);

    std::string_view lines() const { return {data_.get(), complete_}; }
    std::string_view cut() const { return {data_.get() + complete_, held_ - complete_}; }
    // Whether the block reached the file's end: its lines then run to it, and nothing is cut.
    bool last() const { return last_; }

  private:
    std::unique_ptr<char[]> data_;
    std::size_t capacity_;
    std::size_t max_line_;
    std::size_t held_ = 0, complete_ = 0;
    bool last_ = false;
};

}  // namespace bz::chart_host
