// Salted password hashes: PBKDF2-HMAC-SHA256 with its iteration count. The password itself is
// never kept.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace bz::zone_reader {

// The cost of a new hash: current guidance for PBKDF2-HMAC-SHA256.
inline constexpr std::uint32_t kDefaultIterations = 600'000;
// The least zone_admin gives a new hash (a users file may hold less, from before or by hand; the
// tool's list says so).
inline constexpr std::uint32_t kMinIterations = 100'000;
// The most a users file may ask for: a first login must stay affordable (about twice the default:
// under half a second natively, a few seconds on a slow machine).
inline constexpr std::uint32_t kMaxIterations = 1'200'000;
// What an unknown user costs: a fixed hash, as long as a wrong password of a user at the default.
inline constexpr std::uint32_t kUnknownUserIterations = kDefaultIterations;

struct PasswordHash {
    std::uint32_t iterations = 0;
    std::array<std::uint8_t, 16> salt{};
    std::array<std::uint8_t, 32> key{};
    bool operator==(const PasswordHash&) const = default;
};

// A hash of `password` under a fresh random salt; nullopt when the platform's crypto fails or
// the iteration count is outside 1..kMaxIterations.
std::optional<PasswordHash> HashPassword(std::string_view password, std::uint32_t iterations);

// Whether `password` gives `hash`, compared in constant time.
bool PasswordMatches(std::string_view password, const PasswordHash& hash);

}  // namespace bz::zone_reader
