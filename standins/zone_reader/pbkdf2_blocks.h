// The PBKDF2 loop (RFC 8018, section 5.2) over a keyed HMAC-SHA256 of either back end.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace bz::zone_reader {

inline constexpr std::size_t kPbkdf2BlockSize = 32;

// `mac(first, second, out)` writes HMAC(password, first || second) to `out`, which may be
// `first`; false when the platform refuses. Fills `key` entirely.
template <typename Mac>
bool DerivePbkdf2Blocks(std::span<const std::uint8_t> salt, std::uint32_t iterations,
                        std::span<std::uint8_t> key, Mac mac) {
    std::array<std::uint8_t, kPbkdf2BlockSize> u{};
    std::array<std::uint8_t, kPbkdf2BlockSize> sum{};
    std::uint32_t index = 1;
    for (std::size_t done = 0; done < key.size(); done += kPbkdf2BlockSize, ++index) {
        const std::array<std::uint8_t, 4> big_endian_index{
            static_cast<std::uint8_t>(index >> 24), static_cast<std::uint8_t>(index >> 16),
            static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
        if (!mac(salt, big_endian_index, u)) return false;
        sum = u;
        for (std::uint32_t i = 1; i < iterations; ++i) {
            if (!mac(u, {}, u)) return false;
            for (std::size_t k = 0; k < sum.size(); ++k) sum[k] ^= u[k];
        }
        const std::size_t take = std::min(kPbkdf2BlockSize, key.size() - done);
        std::copy_n(sum.begin(), take, key.begin() + static_cast<std::ptrdiff_t>(done));
    }
    return true;
}

}  // namespace bz::zone_reader
