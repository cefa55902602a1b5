/*
 * Implements the one-call PBKDF2 and the random bytes on Windows' CNG. The derivation goes through
 * a single process-wide HMAC-SHA256 provider, opened on first use; Refused checks that provider
 * and the argument sizes before a call is made. Failures of CNG come back as false, with no
 * exception or error code.
 */
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <limits>

#include "standins/zone_reader/crypto.h"

namespace bz::zone_reader {
namespace {

// NTSTATUS carries its severity in the top bits: success and informational codes are non-negative,
// warnings and errors negative.
bool Succeeded(NTSTATUS status) { return status >= 0; }

// CNG takes lengths as 32-bit ULONGs, so in a 64-bit build a larger size would be cut short by the
// casts below.
bool FitsUlong(std::size_t size) { return size <= std::numeric_limits<ULONG>::max(); }

// CNG wants a non-null buffer even for an empty one.
PUCHAR Bytes(std::span<const std::uint8_t> bytes) {
    static UCHAR empty = 0;
    // The cast only drops const to suit CNG's parameter types; the password and salt passed this
    // way are inputs.
    return bytes.empty() ? &empty : const_cast<PUCHAR>(bytes.data());
}

PUCHAR Bytes(std::string_view text) {
    return Bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The HMAC-SHA256 provider, opened once for the process and closed when the module unloads.
class HmacSha256Provider {
  public:
    HmacSha256Provider() {
        // BCryptDeriveKeyPBKDF2 needs a provider opened with the HMAC flag; a plain SHA-256 hash
        // provider will not do.
        if (!Succeeded(BCryptOpenAlgorithmProvider(&handle_, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                   BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
            handle_ = nullptr;
        }
        ULONG written = 0;
        if (handle_ != nullptr &&
            !Succeeded(BCryptGetProperty(handle_, BCRYPT_OBJECT_LENGTH,
                                         reinterpret_cast<PUCHAR>(&object_size_),
                                         sizeof object_size_, &written, 0))) {
            // A provider without its object size counts as not opened: the handle is closed and
            // nulled, so the destructor does not close it again and Refused sees the failure.
            BCryptCloseAlgorithmProvider(handle_, 0);
            handle_ = nullptr;
        }
    }
    ~HmacSha256Provider() {
        if (handle_ != nullptr) BCryptCloseAlgorithmProvider(handle_, 0);
    }
    HmacSha256Provider(const HmacSha256Provider&) = delete;
    HmacSha256Provider& operator=(const HmacSha256Provider&) = delete;
    BCRYPT_ALG_HANDLE get() const { return handle_; }
    ULONG object_size() const { return object_size_; }

  private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
    ULONG object_size_ = 0;
};

const HmacSha256Provider& Provider() {
    // Initialisation of a local static is thread-safe, so concurrent first derivations open one
    // provider between them. A failed open is kept too, and is not tried again.
    static const HmacSha256Provider provider;
    return provider;
}

bool Refused(std::string_view password, std::span<const std::uint8_t> salt,
             std::uint32_t iterations, std::span<std::uint8_t> key) {
    return Provider().get() == nullptr || iterations == 0 || !FitsUlong(password.size()) ||
           !FitsUlong(salt.size()) || !FitsUlong(key.size());
}

}  // namespace

bool PlatformPbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt,
                              std::uint32_t iterations, std::span<std::uint8_t> key) {
    if (Refused(password, salt, iterations, key)) return false;
    return Succeeded(BCryptDeriveKeyPBKDF2(Provider().get(), Bytes(password),
                                           static_cast<ULONG>(password.size()), Bytes(salt),
                                           static_cast<ULONG>(salt.size()), iterations, key.data(),
                                           static_cast<ULONG>(key.size()), 0));
}

bool FillRandom(std::span<std::uint8_t> bytes) {
    // The null algorithm handle is valid only together with the flag for the system's preferred
    // generator.
    return FitsUlong(bytes.size()) &&
           Succeeded(BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                     BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

}  // namespace bz::zone_reader
