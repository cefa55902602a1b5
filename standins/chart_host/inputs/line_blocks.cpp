/*
 * Keeps one buffer split in two: complete lines, then the start of a cut line. Fill moves the old
 * cut to the front and reads until a '\n' is held, and Shorten moves the split back. The views
 * from lines() and cut() point into the buffer, so they end with the next Fill.
 */
#include "standins/chart_host/inputs/line_blocks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace bz::chart_host {

LineBlock::LineBlock(std::size_t capacity, std::size_t max_line)
    : data_(new char[std::max<std::size_t>(capacity, 1)]),
      capacity_(std::max<std::size_t>(capacity, 1)),
      max_line_(max_line) {}

bool LineBlock::Fill(std::FILE* file, std::string_view cut, int& failure) {
    if (cut.size() >= capacity_) {
        std::size_t capacity = capacity_;
        while (capacity <= cut.size()) capacity *= 2;
        std::unique_ptr<char[]> larger(new char[capacity]);
        // The cut may lie in the old buffer, so it is copied before that buffer is released.
        std::memcpy(larger.get(), cut.data(), cut.size());
        data_ = std::move(larger);
        capacity_ = capacity;
    } else if (!cut.empty()) {
        std::memmove(data_.get(), cut.data(), cut.size());
    }
    held_ = cut.size();
    complete_ = 0;
    last_ = false;
    while (true) {
        const std::size_t got = std::fread(data_.get() + held_, 1, capacity_ - held_, file);
        if (std::ferror(file) != 0) {
            failure = errno != 0 ? errno : EIO;
            return false;
        }
        held_ += got;
        if (got == 0) {
            last_ = true;
            complete_ = held_;
            return true;
        }
        std::size_t complete = held_;
        while (complete != 0 && data_[complete - 1] != '\n') --complete;
        if (complete != 0) {
            complete_ = complete;
            return true;
        }
        // No '\n' in all that is held: it is all the first line's. A '\r' may yet end it.
        if (held_ > max_line_ + 1) {
            // With a max_line of 10, 11 bytes without a '\n' may still be a line and its '\r'; 12
            // cannot.
            failure = 0;
            return false;
        }
        // A full buffer would make the next fread ask for 0 bytes, which would pass for the file's
        // end.
        if (held_ == capacity_) {
            std::unique_ptr<char[]> larger(new char[capacity_ * 2]);
            std::memcpy(larger.get(), data_.get(), held_);
            data_ = std::move(larger);
            capacity_ *= 2;
        }
    }
}

void LineBlock::Shorten(std::size_t most) {
    if (complete_ <= most) return;
    std::size_t complete = most;
    while (complete != 0 && data_[complete - 1] != '\n') --complete;
    if (complete == 0) return;
    complete_ = complete;
    // The lines put back are now in the cut, so another Fill has to follow even at the file's end.
    last_ = false;
}

}  // namespace bz::chart_host
