// What a process's first open of a login costs at the default PBKDF2 cost (or at the cost given
// after the label), and what an unknown user costs, beside the platform's own one-call PBKDF2 at
// that cost: built for both targets, so that scripts/bench prints the figures of the 32-bit
// reader under Wine beside the native ones.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "standins/zone_reader/crypto.h"
#include "standins/zone_reader/password_hash.h"
#include "standins/zone_reader/reader.h"
#include "standins/zone_reader/users_file.h"

namespace {

namespace fs = std::filesystem;
using namespace bz::zone_reader;

// The best of a few runs, in milliseconds.
template <typename Open>
double BestMilliseconds(Open open) {
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        open();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = took.count() < best ? took.count() : best;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const char* label = argc > 1 ? argv[1] : "natively";
    const std::uint32_t iterations =
        argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10))
                 : kDefaultIterations;
    if (iterations == 0) {
        std::fprintf(stderr, "first_login_cost: the iterations are a whole number above 0\n");
        return 2;
    }
    const fs::path folder =
        fs::temp_directory_path() / ("brk-first-login-" + std::to_string(std::rand()));
    fs::create_directories(folder / "zones");
    UsersFile users;
    const auto hash = HashPassword("pa/ss", iterations);
    if (!hash) return 1;
    users.Put(UserRecord{"ann", true, {}, *hash});
    std::ofstream(folder / kUsersFileName) << users.Format();
    std::ofstream(folder / "zones" / "small.csv") << "date,top1,bottom1\n2026-12-22,2,1\n";
    const std::string prefix = (folder / "").string();
    bool opened = true;
    const double known = BestMilliseconds([&] {
        Reader reader{prefix};
        opened = opened && reader.Open("ann/pa/ss/small") >= 1;
    });
    const double unknown = BestMilliseconds([&] {
        Reader reader{prefix};
        opened = opened && reader.Open("nobody/pa/ss/small") == kLoginRefused;
    });
    fs::remove_all(folder);
    std::uint8_t key[32];
    const double platform = BestMilliseconds(
        [&] { opened = opened && PlatformPbkdf2HmacSha256("pa/ss", hash->salt, iterations, key); });
    const double derivation = BestMilliseconds(
        [&] { opened = opened && Pbkdf2HmacSha256("pa/ss", hash->salt, iterations, key); });
    if (!opened) {
        std::fprintf(stderr, "first_login_cost: the open did not go as expected\n");
        return 1;
    }
    std::printf(
        "first login at %s%u iterations, %s: %.0f ms (unknown user, at the default: %.0f ms)\n",
        iterations == kDefaultIterations ? "the default " : "", static_cast<unsigned>(iterations),
        label, known, unknown);
    std::printf("  its derivation: %.0f ms; the platform's own PBKDF2 call: %.0f ms\n", derivation,
                platform);
    return 0;
}
