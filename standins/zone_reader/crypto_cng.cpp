#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <limits>

#include "standins/zone_reader/crypto.h"

namespace bz::zone_reader {
namespace {

bool Succeeded(NTSTATUS status) { return status >= 0; }

bool FitsUlong(std::size_t size) { return size <= std::numeric_limits<ULONG>::max(); }

// The HMAC-SHA256 provider, opened once for the process and closed when the module unloads.
class HmacSha256Provider {
  public:
    HmacSha256Provider() {
        if (!Succeeded(BCryptOpenAlgorithmProvider(&handle_, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                   BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
            handle_ = nullptr;
        }
    }
    ~HmacSha256Provider() {
        if (handle_ != nullptr) BCryptCloseAlgorithmProvider(handle_, 0);
    }
    HmacSha256Provider(const HmacSha256Provider&) = delete;
    HmacSha256Provider& operator=(const HmacSha256Provider&) = delete;
    BCRYPT_ALG_HANDLE get() const { return handle_; }

  private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

}  // namespace

bool Pbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt,
                      std::uint32_t iterations, std::span<std::uint8_t> key) {
    static const HmacSha256Provider provider;
    if (provider.get() == nullptr || iterations == 0 || !FitsUlong(password.size()) ||
        !FitsUlong(salt.size()) || !FitsUlong(key.size())) {
        return false;
    }
    // CNG wants a non-null buffer even for an empty password.
    UCHAR empty = 0;
    auto* password_bytes =
        password.empty() ? &empty : reinterpret_cast<PUCHAR>(const_cast<char*>(password.data()));
    return Succeeded(
        BCryptDeriveKeyPBKDF2(provider.get(), password_bytes, static_cast<ULONG>(password.size()),
                              const_cast<PUCHAR>(salt.data()), static_cast<ULONG>(salt.size()),
                              iterations, key.data(), static_cast<ULONG>(key.size()), 0));
}

bool FillRandom(std::span<std::uint8_t> bytes) {
    return FitsUlong(bytes.size()) &&
           Succeeded(BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                     BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

}  // namespace bz::zone_reader
