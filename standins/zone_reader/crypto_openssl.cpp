/*
 * Implements the derivation, the platform's one-call PBKDF2 and random bytes on OpenSSL's
 * libcrypto. Pbkdf2HmacSha256 keys a KeyedHmacSha256 once and hands its Mac to DerivePbkdf2Blocks
 * as a callback, so the password is not processed again for each message. PlatformPbkdf2HmacSha256
 * leaves the whole work to libcrypto. Both refuse the same arguments up front.
 */
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <climits>
#include <memory>

#include "standins/zone_reader/crypto.h"
#include "standins/zone_reader/pbkdf2_blocks.h"

namespace bz::zone_reader {
namespace {

struct MdCtxFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// The size of SHA-256's input block, to which HMAC pads its key; the digest is 32 bytes.
constexpr std::size_t kSha256BlockSize = 64;

// HMAC-SHA256 held as its two digest states after the padded key (RFC 2104), so that each
// message costs a copy and one compression per state. The library's HMAC object re-reads its
// key states through several context copies per message, half of PBKDF2's cost.
class KeyedHmacSha256 {
  public:
    // Has to return true before Mac is used. The block starts zeroed, so a short password is
    // already padded; one over 64 bytes is replaced by its 32-byte digest and 32 zeros, as HMAC
    // prescribes. A password of exactly 64 bytes is used as it is.
    bool Key(std::string_view password) {
        std::array<std::uint8_t, kSha256BlockSize> block{};
        bool keyed = true;
        if (password.size() > block.size()) {
            keyed = EVP_Digest(password.data(), password.size(), block.data(), nullptr,
                               EVP_sha256(), nullptr) == 1;
        } else {
            std::copy(password.begin(), password.end(), block.begin());
        }
        for (auto& byte : block) byte ^= 0x36;
        keyed = keyed && Start(inner_, block);
        // The block already holds key ^ 0x36, so XOR with 0x36 ^ 0x5c = 0x6a cancels the inner pad
        // and leaves key ^ 0x5c.
        for (auto& byte : block) byte ^= 0x36 ^ 0x5c;
        keyed = keyed && Start(outer_, block);
        // Wipes the padded key from the stack, also when keying failed; OPENSSL_cleanse is not
        // optimised away as a plain memset might be.
        OPENSSL_cleanse(block.data(), block.size());
        // Start has checked the inner and outer contexts for a failed allocation; work_ is checked
        // here, so Mac can use all three unchecked.
        return keyed && work_ != nullptr;
    }

    // MACs first followed by second as one message. The keyed states are copied into work_ and
    // stay intact for the next call. out holds the inner digest before the final one; both inputs
    // are consumed before it is written, so they may overlap it.
    bool Mac(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
             std::span<std::uint8_t, kPbkdf2BlockSize> out) {
        return EVP_MD_CTX_copy_ex(work_.get(), inner_.get()) == 1 &&
               EVP_DigestUpdate(work_.get(), first.data(), first.size()) == 1 &&
               EVP_DigestUpdate(work_.get(), second.data(), second.size()) == 1 &&
               EVP_DigestFinal_ex(work_.get(), out.data(), nullptr) == 1 &&
               EVP_MD_CTX_copy_ex(work_.get(), outer_.get()) == 1 &&
               EVP_DigestUpdate(work_.get(), out.data(), out.size()) == 1 &&
               EVP_DigestFinal_ex(work_.get(), out.data(), nullptr) == 1;
    }

  private:
    static bool Start(MdCtx& context, std::span<const std::uint8_t> padded_key) {
        // The padded key is exactly one block, so its compression is done once here and not per
        // message.
        return context != nullptr && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1 &&
               EVP_DigestUpdate(context.get(), padded_key.data(), padded_key.size()) == 1;
    }

    MdCtx inner_{EVP_MD_CTX_new()};
    MdCtx outer_{EVP_MD_CTX_new()};
    MdCtx work_{EVP_MD_CTX_new()};
};

bool Refused(std::string_view password, std::span<const std::uint8_t> salt,
             std::uint32_t iterations, std::span<std::uint8_t> key) {
    // OpenSSL's one-call PBKDF2 takes its lengths and iteration count as int; these limits keep
    // the casts from turning negative.
    return iterations == 0 || iterations > INT_MAX || password.size() > INT_MAX ||
           salt.size() > INT_MAX || key.size() > INT_MAX;
}

}  // namespace

bool Pbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt,
                      std::uint32_t iterations, std::span<std::uint8_t> key) {
    if (Refused(password, salt, iterations, key)) return false;
    KeyedHmacSha256 hmac;
    if (!hmac.Key(password)) return false;
    return DerivePbkdf2Blocks(
        salt, iterations, key,
        [&](std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
            std::span<std::uint8_t, kPbkdf2BlockSize> out) {
            return hmac.Mac(first, second, out);
        });
}

bool PlatformPbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt,
                              std::uint32_t iterations, std::span<std::uint8_t> key) {
    if (Refused(password, salt, iterations, key)) return false;
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), static_cast<int>(iterations),
                             EVP_sha256(), static_cast<int>(key.size()), key.data()) == 1;
}

bool FillRandom(std::span<std::uint8_t> bytes) {
    // RAND_bytes takes an int length and reports success as exactly 1, so other results count as
    // failure.
    return bytes.size() <= INT_MAX && RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1;
}

}  // namespace bz::zone_reader
