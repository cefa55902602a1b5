// The platform's crypto as this build has it (libcrypto natively, CNG on Windows), checked
// against published PBKDF2-HMAC-SHA256 vectors and against the platform's own PBKDF2 call.
#include "standins/zone_reader/crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standins/zone_reader/password_hash.h"

namespace bz::zone_reader {
namespace {

// A view of the text's own bytes, not a copy, so the text has to outlive it. The length comes from
// the view, which keeps zero bytes inside a salt.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Writes the high four bits of a byte first, then the low four: 0x9c gives "9c". Keys are compared
// in this form so that a failure prints readable digits.
std::string Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

TEST(Pbkdf2HmacSha256, GivesThePublishedVectors) {
    using namespace std::string_view_literals;
    const struct {
        // Views rather than C strings, for the case with zero bytes inside: "pass\0word"sv is 9
        // bytes long, where a plain literal turned into a view would stop after "pass".
        std::string_view password, salt;
        std::uint32_t iterations;
        const char* key;
    } cases[] = {
        // RFC 7914, section 11.
        {"passwd", "salt", 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"Password", "NaCl", 80000,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
        // The widely published "password"/"salt" vectors for SHA-256.
        {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096,
         "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
        {"pass\0word"sv, "sa\0lt"sv, 4096, "89b69d0516f829893c696226650a8687"},
    };
    for (const auto& c : cases) {
        // The size of the buffer tells the derivation how many bytes to make, and two hex digits
        // stand for one byte. The 128 digits of the first case ask for 64 bytes, two whole SHA-256
        // blocks; the 80 digits of the "passwordPASSWORDpassword" case ask for 40, so its second
        // block is cut after 8.
        std::vector<std::uint8_t> key(std::string_view(c.key).size() / 2);
        ASSERT_TRUE(Pbkdf2HmacSha256(c.password, Bytes(c.salt), c.iterations, key)) << c.key;
        EXPECT_EQ(Hex(key), c.key) << c.iterations << " iterations";
        // A buffer of its own, so that the platform's call cannot pass on the bytes the first call
        // left behind.
        std::vector<std::uint8_t> platform_key(key.size());
        ASSERT_TRUE(
            PlatformPbkdf2HmacSha256(c.password, Bytes(c.salt), c.iterations, platform_key));
        EXPECT_EQ(Hex(platform_key), c.key) << c.iterations << " iterations, platform's call";
    }
}

// Passwords around HMAC's 64-byte block (a longer one is hashed first), empty salts and
// passwords, and key lengths that end inside a 32-byte block or span several.
TEST(Pbkdf2HmacSha256, AgreesWithThePlatformsOwnDerivation) {
    // The last password is 5 + 200 = 205 bytes with a zero byte in fifth place. The explicit
    // length 5 keeps that byte, so code that stopped at a zero would derive from "long" alone and
    // disagree.
    const std::string passwords[] = {"",
                                     "x",
                                     "pa/ss",
                                     std::string(63, 'p'),
                                     std::string(64, 'q'),
                                     std::string(65, 'r'),
                                     std::string("long\0", 5) + std::string(200, 's')};
    const std::string salts[] = {"", "salt", std::string(16, '\x9c'), std::string(100, 'n')};
    // A key of 33 bytes takes one byte of a second block, and 100 bytes take three whole blocks
    // and 4 bytes of a fourth. Few iterations keep the 7 * 4 * 7 = 196 combinations quick.
    const struct {
        std::uint32_t iterations;
        std::size_t key_size;
    } costs[] = {{1, 1}, {1, 32}, {2, 31}, {3, 33}, {2, 64}, {1000, 32}, {50, 100}};
    for (const auto& password : passwords) {
        for (const auto& salt : salts) {
            for (const auto& cost : costs) {
                std::vector<std::uint8_t> key(cost.key_size), expected(cost.key_size);
                // Both calls must succeed before the keys are compared: two buffers left untouched
                // are all zeros and would count as equal.
                ASSERT_TRUE(Pbkdf2HmacSha256(password, Bytes(salt), cost.iterations, key));
                ASSERT_TRUE(
                    PlatformPbkdf2HmacSha256(password, Bytes(salt), cost.iterations, expected));
                EXPECT_EQ(Hex(key), Hex(expected))
                    << "password of " << password.size() << " bytes, salt of " << salt.size()
                    << " bytes, " << cost.iterations << " iterations, " << cost.key_size
                    << "-byte key";
            }
        }
    }
}

// Zero iterations must be refused by both derivations, since PBKDF2 needs at least one round. An
// empty password is a valid HMAC key and must not be taken for a failure.
TEST(Pbkdf2HmacSha256, RefusesZeroIterationsAndTakesAnEmptyPassword) {
    std::uint8_t key[32] = {};
    EXPECT_FALSE(Pbkdf2HmacSha256("password", Bytes("salt"), 0, key));
    EXPECT_FALSE(PlatformPbkdf2HmacSha256("password", Bytes("salt"), 0, key));
    std::uint8_t empty_key[32] = {};
    std::uint8_t other_key[32] = {};
    // One iteration and 32 bytes make the key a single HMAC, so a plain HMAC-SHA256 value can
    // check it. The block number after the salt is the four bytes 00 00 00 01.
    ASSERT_TRUE(Pbkdf2HmacSha256("", Bytes("salt"), 1, empty_key));
    ASSERT_TRUE(Pbkdf2HmacSha256("x", Bytes("salt"), 1, other_key));
    // HMAC-SHA256 with an empty key over "salt" || INT(1).
    EXPECT_EQ(Hex(empty_key), "f135c27993baf98773c5cdb40a5706ce6a345cde61b000a67858650cd6a324d7");
}

// Two fills of 32 bytes agree by chance once in 2^256, so equal arrays mean the random source is
// not working.
TEST(CryptoHelpers, RandomBytesDifferAndComparisonSeesEveryByte) {
    std::array<std::uint8_t, 32> a{}, b{};
    ASSERT_TRUE(FillRandom(a));
    ASSERT_TRUE(FillRandom(b));
    EXPECT_NE(a, b);
    EXPECT_TRUE(ConstantTimeEqual(a, a));
    // The first, a middle and the last byte are tried in turn. Flipping just the top bit shows
    // that a difference of one bit is enough.
    for (std::size_t i : {std::size_t{0}, std::size_t{17}, std::size_t{31}}) {
        auto changed = a;
        changed[i] ^= 0x80;
        EXPECT_FALSE(ConstantTimeEqual(a, changed)) << i;
    }
    // The 31 bytes match the start of the other span, so the difference in length alone has to
    // make the answer false.
    EXPECT_FALSE(ConstantTimeEqual(std::span(a).first(31), a));
}

// Hashing one password twice must give different salts and therefore different keys, so equal
// passwords cannot be told from their records.
TEST(PasswordHash, MatchesOnlyItsPasswordUnderAFreshSalt) {
    const auto first = HashPassword("s3cret/with/slashes", 1000);
    const auto second = HashPassword("s3cret/with/slashes", 1000);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->salt, second->salt);
    EXPECT_NE(first->key, second->key);
    EXPECT_TRUE(PasswordMatches("s3cret/with/slashes", *first));
    EXPECT_FALSE(PasswordMatches("s3cret/with/slashe", *first));
    EXPECT_FALSE(PasswordMatches("", *first));
    // The iteration count is stored with the hash and used again when matching. With 999 instead
    // of 1000 the same password and salt derive another key, so the match fails.
    auto cheaper = *first;
    cheaper.iterations = 999;
    EXPECT_FALSE(PasswordMatches("s3cret/with/slashes", cheaper));
    // Counts just outside the range 1 to kMaxIterations give no hash at all, rather than one with
    // an adjusted count.
    EXPECT_FALSE(HashPassword("x", 0));
    EXPECT_FALSE(HashPassword("x", kMaxIterations + 1));
}

}  // namespace
}  // namespace bz::zone_reader
