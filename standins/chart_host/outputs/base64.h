// Standard base64 (RFC 4648) with padding, no line breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace bz::chart_host {

// The text made as the bytes come, in pieces of any length, and handed to `sink` in pieces.
class Base64Writer {
  public:
    explicit Base64Writer(std::function<void(std::string_view)> sink);
    void Put(std::string_view bytes);
    // The last group, padded, and whatever text is still held.
    void Finish();

  private:
    void Group(std::uint32_t group);

    std::function<void(std::string_view)> sink_;
    std::string text_;
    std::size_t used_ = 0;
    unsigned char held_[2] = {};  // the bytes of a group not yet whole
    std::size_t held_count_ = 0;
};

std::string Base64(std::string_view bytes);

// The text of `bytes`, padded, into `out`, which holds at least (bytes.size() + 2) / 3 * 4
// characters; returns how many it wrote.
std::size_t Base64Text(std::string_view bytes, char* out);

}  // namespace bz::chart_host
