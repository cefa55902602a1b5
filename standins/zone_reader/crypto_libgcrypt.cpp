#include <gcrypt.h>

#include "standins/zone_reader/crypto.h"

namespace bz::zone_reader {
namespace {

// Set up once a process, on the first derivation. Nothing here asks for secure memory, so none
// is set aside.
bool LibraryReady() {
    static const bool ready = [] {
        if (gcry_check_version(GCRYPT_VERSION) == nullptr) return false;
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    return ready;
}

}  // namespace

// libgcrypt's PBKDF2 keeps the keyed HMAC states and restores them on each iteration: two
// compressions an iteration, on the processor's SHA instructions where it has them. CNG's call
// keys its HMAC afresh each time under Wine.
bool Pbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt,
                      std::uint32_t iterations, std::span<std::uint8_t> key) {
    if (iterations == 0 || !LibraryReady()) return false;
    if (key.empty()) return true;
    // libgcrypt refuses an empty salt, which the reader's own salts (16 bytes) never are; the
    // platform's slower call derives it.
    if (salt.empty()) return PlatformPbkdf2HmacSha256(password, salt, iterations, key);
    static const char kNoBytes = 0;  // libgcrypt wants a pointer even for an empty password
    return gcry_kdf_derive(password.empty() ? &kNoBytes : password.data(), password.size(),
                           GCRY_KDF_PBKDF2, GCRY_MD_SHA256, salt.data(), salt.size(), iterations,
                           key.size(), key.data()) == 0;
}

}  // namespace bz::zone_reader
