#include <nettle/pbkdf2.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

#include "standins/zone_reader/crypto.h"

namespace bz::zone_reader {
namespace {

bool Refused(std::string_view password, std::span<const std::uint8_t> salt,
             std::uint32_t iterations, std::span<std::uint8_t> key) {
    return iterations == 0 || iterations > INT_MAX || password.size() > INT_MAX ||
           salt.size() > INT_MAX || key.size() > INT_MAX;
}

}  // namespace

bool Pbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt,
                      std::uint32_t iterations, std::span<std::uint8_t> key) {
    if (Refused(password, salt, iterations, key)) return false;
    // Nettle keeps the keyed HMAC states as plain values: each iteration is two compressions and
    // two copies, a third of libcrypto's one-call PBKDF2.
    pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const std::uint8_t*>(password.data()),
                       iterations, salt.size(), salt.data(), key.size(), key.data());
    return true;
}

bool PlatformPbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt,
                              std::uint32_t iterations, std::span<std::uint8_t> key) {
    if (Refused(password, salt, iterations, key)) return false;
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), static_cast<int>(iterations),
                             EVP_sha256(), static_cast<int>(key.size()), key.data()) == 1;
}

bool FillRandom(std::span<std::uint8_t> bytes) {
    return bytes.size() <= INT_MAX && RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1;
}

}  // namespace bz::zone_reader
