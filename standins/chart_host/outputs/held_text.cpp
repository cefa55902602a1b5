/*
 * Add writes to the temporary file until a write falls short, and from then on keeps text in
 * memory, so that the file's text comes before the memory's. Release plays the two back in that
 * order, reading just the in_file_ bytes known to be written, then leaves the object empty with
 * its file closed.
 */
#include "standins/chart_host/outputs/held_text.h"

#include <algorithm>
#include <stdexcept>

namespace bz::chart_host {
namespace {

constexpr std::size_t kReadBytes = 256 * 1024;

}  // namespace

HeldText::HeldText(Place place) {
    if (place == Place::kMemory) return;
    file_ = std::tmpfile();
    // Unbuffered: what a write takes is on its way to the file, so that a failure shows at once.
    if (file_ != nullptr && std::setvbuf(file_, nullptr, _IONBF, 0) != 0) CloseFile();
}

HeldText::~HeldText() { CloseFile(); }

void HeldText::CloseFile() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

void HeldText::Add(std::string_view text) {
    if (text.empty()) return;
    // Once in_memory_ holds a piece the file is passed over: a later write there would come out
    // ahead of that piece.
    if (file_ != nullptr && in_memory_.empty()) {
        const std::size_t written = std::fwrite(text.data(), 1, text.size(), file_);
        in_file_ += written;
        // If 60 of 100 bytes are written, the other 40 go to memory.
        text.remove_prefix(written);
        if (text.empty()) return;
    }
    in_memory_.emplace_back(text);
}

void HeldText::Release(const std::function<void(std::string_view)>& sink) {
    if (in_file_ > 0) {
        if (std::fseek(file_, 0, SEEK_SET) != 0) {
            throw std::runtime_error("the page's held bars: their temporary file cannot be read");
        }
        std::string piece(kReadBytes, '\0');
        for (std::uint64_t left = in_file_; left > 0;) {
            const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, kReadBytes));
            if (std::fread(piece.data(), 1, wanted, file_) != wanted) {
                throw std::runtime_error(
                    "the page's held bars: their temporary file gave back less than it took");
            }
            sink(std::string_view(piece.data(), wanted));
            left -= wanted;
        }
    }
    CloseFile();
    in_file_ = 0;
    for (std::string& text : in_memory_) {
        sink(text);
        // The swap frees this piece's buffer at once, so memory shrinks as the sink takes the
        // text.
        std::string().swap(text);
    }
    in_memory_.clear();
}

}  // namespace bz::chart_host
