// The platform's crypto, behind a few calls. On Windows, libgcrypt for the derivation and CNG
// (bcrypt) for random bytes and the one-call derivation; natively, Nettle for the derivation, the
// kernel's generator for random bytes, and libcrypto for the one-call derivation
// (brk_zone_reader_reference, which the reader itself does not link).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace bz::zone_reader {

// PBKDF2 with HMAC-SHA256. Fills `key` entirely; false when the platform refuses. The HMAC is
// keyed once per call, so each iteration costs two SHA-256 compressions.
bool Pbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt,
                      std::uint32_t iterations, std::span<std::uint8_t> key);

// The same function through the platform's own one-call PBKDF2 (CNG's; libcrypto's natively),
// which the one above must agree with; it does more work per iteration on both back ends.
bool PlatformPbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt,
                              std::uint32_t iterations, std::span<std::uint8_t> key);

// Bytes from the platform's cryptographic random generator; false when it fails.
bool FillRandom(std::span<std::uint8_t> bytes);

// Equal contents, compared in time that depends on the length only.
bool ConstantTimeEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

}  // namespace bz::zone_reader
