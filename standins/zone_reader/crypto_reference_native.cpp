/*
 * Provides the one-call PBKDF2 through libcrypto, as a second implementation to compare the
 * reader's own derivation with.
 */
#include <openssl/evp.h>

#include <climits>

#include "standins/zone_reader/crypto.h"

namespace bz::zone_reader {

bool PlatformPbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt,
                              std::uint32_t iterations, std::span<std::uint8_t> key) {
    // Checked before the casts below: libcrypto takes these values as int, and a larger one would
    // change in the conversion.
    if (iterations == 0 || iterations > INT_MAX || password.size() > INT_MAX ||
        salt.size() > INT_MAX || key.size() > INT_MAX) {
        return false;
    }
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), static_cast<int>(iterations),
                             EVP_sha256(), static_cast<int>(key.size()), key.data()) == 1;
}

}  // namespace bz::zone_reader
