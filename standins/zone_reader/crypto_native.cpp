#include <nettle/pbkdf2.h>
#include <sys/random.h>

#include <cerrno>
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

// The kernel's generator: a reader that loads no library for a few salt bytes.
bool FillRandom(std::span<std::uint8_t> bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t got = getrandom(bytes.data() + done, bytes.size() - done, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace bz::zone_reader
