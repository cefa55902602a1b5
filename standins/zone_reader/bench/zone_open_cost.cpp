// The zone file open's figure on either target, without the benchmark library: scripts/bench
// prints it for the 32-bit reader under Wine beside zone_reader_bench's native one.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "standins/zone_reader/bench/open_over_read.h"
#include "standins/zone_reader/password_hash.h"
#include "standins/zone_reader/reader.h"
#include "standins/zone_reader/users_file.h"

namespace {

namespace fs = std::filesystem;
using namespace bz::zone_reader;

bool OpenAndClose(Reader& reader) {
    // The password itself holds a slash ("pa/ss"), so it spans the two middle parts between the
    // user name and the file name.
    const std::int32_t handle = reader.Open("ann/pa/ss/large");
    reader.Close(handle);
    return handle >= 1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* label = argc > 1 ? argv[1] : "natively";
    const fs::path folder =
        fs::temp_directory_path() / ("brk-zone-open-cost-" + std::to_string(std::rand()));
    fs::create_directories(folder / "zones");
    UsersFile users;
    // The low iteration count keeps the setup short; it does not touch the figure, since the
    // derivation happens before the timed rounds.
    const auto hash = HashPassword("pa/ss", 1000);  // the login is verified once, outside
    if (!hash) return 1;
    users.Put(UserRecord{"ann", true, {}, *hash});
    std::ofstream(folder / kUsersFileName) << users.Format();
    const std::string path = (folder / "zones" / "large.csv").string();
    WriteLargeZoneFile(path);
    Reader threads{(folder / "").string()};
    Reader one_thread{(folder / "").string(), 1};
    // These first opens get the login verification out of the way for both readers, so that the
    // timed opens measure the file work. If the first fails, the second is skipped and opened is
    // already false.
    bool opened = OpenAndClose(threads) && OpenAndClose(one_thread);
    // The open stands before `&& opened` so that it still runs, and is timed, after an earlier
    // failure; one failure keeps opened false to the end.
    const OpenOverRead ratio = PairedOpenOverRead(
        path, [&] { return opened = OpenAndClose(threads) && opened; },
        [&] { return opened = OpenAndClose(one_thread) && opened; });
    // Removed before the result is looked at, so a failed run leaves no folder behind either.
    fs::remove_all(folder);
    if (!opened) {
        std::fprintf(stderr, "zone_open_cost: an open of the large zone file failed\n");
        return 1;
    }
    std::printf(
        "open of %d dates x %d zones / read and find line ends, %s, median of %d paired rounds: "
        "%.2f with up to %d threads (goal: at most 3), %.2f on one thread\n"
        "  medians: read and find line ends %.1f ms, open %.1f ms, open on one thread %.1f ms\n",
        kLargeFileDates, kLargeFileZones, label, kPairedRounds, ratio.threads, kMaxParseThreads,
        ratio.one_thread, ratio.read_ms, ratio.threads_ms, ratio.one_thread_ms);
    return 0;
}
