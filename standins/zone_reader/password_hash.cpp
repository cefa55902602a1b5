/*
 * Makes and checks password hashes, with both sides refusing an iteration count of 0 or above
 * kMaxIterations before any hashing.
 */
#include "standins/zone_reader/password_hash.h"

#include "standins/zone_reader/crypto.h"

namespace bz::zone_reader {

std::optional<PasswordHash> HashPassword(std::string_view password, std::uint32_t iterations) {
    if (iterations == 0 || iterations > kMaxIterations) return std::nullopt;
    PasswordHash hash;
    hash.iterations = iterations;
    if (!FillRandom(hash.salt) || !Pbkdf2HmacSha256(password, hash.salt, iterations, hash.key)) {
        return std::nullopt;
    }
    return hash;
}

bool PasswordMatches(std::string_view password, const PasswordHash& hash) {
    if (hash.iterations == 0 || hash.iterations > kMaxIterations) return false;
    std::array<std::uint8_t, 32> key{};
    // A failed derivation counts as no match; && stops there, so the zeroed key is never compared.
    return Pbkdf2HmacSha256(password, hash.salt, hash.iterations, key) &&
           ConstantTimeEqual(key, hash.key);
}

}  // namespace bz::zone_reader
