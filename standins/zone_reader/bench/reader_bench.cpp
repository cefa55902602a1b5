// Figures of the zone reader, through the built library's own entry points: opening a large zone
// file against only reading its bytes and finding its line ends, repeat opens, lookups, and the
// first login at the default cost.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/figures/figure_reporter.h"
#include "standins/zone_reader/bench/open_over_read.h"
#include "standins/zone_reader/password_hash.h"
#include "standins/zone_reader/reader.h"
#include "standins/zone_reader/reader_library.h"
#include "standins/zone_reader/users_file.h"
#include "standins/zone_reader/zone_file.h"

namespace {

namespace fs = std::filesystem;
using namespace bz::zone_reader;

constexpr int kDates = kLargeFileDates;
constexpr int kZones = kLargeFileZones;

// A reader folder with a copy of the library, a login at the default cost and two zone files:
// "large" (kDates dates of kZones zones) and "small".
struct Site {
    Site() {
        folder = fs::temp_directory_path() / ("brk-zone-reader-bench-" + std::to_string(getpid()));
        fs::create_directories(folder / "zones");
        UsersFile users;
        UserRecord user{"ann", true, {}, *HashPassword("pa/ss", kDefaultIterations)};
        users.Put(user);
        std::ofstream(folder / kUsersFileName) << users.Format();
        bytes = WriteLargeZoneFile(large_path());
        std::ofstream(folder / "zones" / "small.csv") << "date,top1,bottom1\n2026-12-22,2,1\n";
        fs::copy_file(BRK_ZONE_READER_LIBRARY, folder / "BRKZoneReader.dll");
        std::string error;
        if (!LoadReaderLibrary((folder / "BRKZoneReader.dll").string(), reader, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
    }
    ~Site() { fs::remove_all(folder); }

    std::string large_path() const { return (folder / "zones" / "large.csv").string(); }

    fs::path folder;
    std::size_t bytes = 0;
    ReaderLibrary reader;
};

Site& TheSite() {
    static Site site;
    return site;
}

// Marks the large file changed, so that the next open reads and parses it again.
void TouchLargeFile(Site& site) { TouchFile(site.large_path()); }

// A known login opening the large file after it changed: read, parsed, laid out, closed; through
// the library (up to its parse threads), or by a reader in this process parsing on one thread.
bool OpenChanged(Site& site) {
    const std::int32_t handle = site.reader.open("ann/pa/ss/large");
    site.reader.close(handle);
    return handle >= 1;
}
Reader& OneThreadReader(Site& site) {
    static Reader reader{(site.folder / "").string(), 1};
    return reader;
}
bool OpenChangedOneThread(Site& site) {
    Reader& reader = OneThreadReader(site);
    const std::int32_t handle = reader.Open("ann/pa/ss/large");
    reader.Close(handle);
    return handle >= 1;
}

void BM_ReadLargeFileAndFindLineEnds(benchmark::State& state) {
    Site& site = TheSite();
    for (auto _ : state) benchmark::DoNotOptimize(ReadAndFindLineEnds(site.large_path()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(site.bytes));
}
BENCHMARK(BM_ReadLargeFileAndFindLineEnds)->Unit(benchmark::kMillisecond);

template <bool (*Open)(Site&)>
void BM_Open(benchmark::State& state) {
    Site& site = TheSite();
    Open(site);  // the login is verified once, outside
    for (auto _ : state) {
        state.PauseTiming();
        TouchLargeFile(site);
        state.ResumeTiming();
        if (!Open(site)) state.SkipWithError("open failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(site.bytes));
}
void BM_OpenLargeFileChanged(benchmark::State& state) { BM_Open<OpenChanged>(state); }
BENCHMARK(BM_OpenLargeFileChanged)->Unit(benchmark::kMillisecond);
void BM_OpenLargeFileChangedOneThread(benchmark::State& state) {
    BM_Open<OpenChangedOneThread>(state);
}
BENCHMARK(BM_OpenLargeFileChangedOneThread)->Unit(benchmark::kMillisecond);

OpenOverRead SiteOpenOverRead() {
    Site& site = TheSite();
    OpenChanged(site), OpenChangedOneThread(site);  // logins verified, outside
    return PairedOpenOverRead(
        site.large_path(), [&] { return OpenChanged(site); },
        [&] { return OpenChangedOneThread(site); });
}

// The open a study makes on every calculation: known login, unchanged file.
void BM_RepeatOpenOfCachedLargeFile(benchmark::State& state) {
    Site& site = TheSite();
    site.reader.close(site.reader.open("ann/pa/ss/large"));
    for (auto _ : state) {
        const std::int32_t handle = site.reader.open("ann/pa/ss/large");
        if (handle < 1) state.SkipWithError("open failed");
        site.reader.close(handle);
    }
}
BENCHMARK(BM_RepeatOpenOfCachedLargeFile)->Unit(benchmark::kMicrosecond);

void BM_QLXDate(benchmark::State& state) {
    Site& site = TheSite();
    const std::int32_t handle = site.reader.open("ann/pa/ss/large");
    std::int32_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(site.reader.date(handle, index));
        index = index + 1 == kDates ? 0 : index + 1;
    }
    site.reader.close(handle);
}
BENCHMARK(BM_QLXDate);

void BM_QLXZoneTop(benchmark::State& state) {
    Site& site = TheSite();
    const std::int32_t handle = site.reader.open("ann/pa/ss/large");
    std::int32_t index = 0, zone = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(site.reader.zone_top(handle, index, zone));
        if (++zone == kZones) {
            zone = 0;
            index = index + 1 == kDates ? 0 : index + 1;
        }
    }
    site.reader.close(handle);
}
BENCHMARK(BM_QLXZoneTop);

// An open of a known login and an unchanged file with its close, on a reader that has made
// range(0) opens before: the cost of an open must not grow with the opens a process has made (a
// chart host opens once per instance per recalculation, for as long as it runs).
void BM_OpenAfterOpens(benchmark::State& state) {
    Site& site = TheSite();
    Reader reader{(site.folder / "").string()};
    for (std::int64_t i = 0; i < state.range(0); ++i) reader.Close(reader.Open("ann/pa/ss/small"));
    for (auto _ : state) {
        const std::int32_t handle = reader.Open("ann/pa/ss/small");
        if (handle < 1) state.SkipWithError("open failed");
        reader.Close(handle);
    }
}
BENCHMARK(BM_OpenAfterOpens)
    ->Arg(1)
    ->Arg(200'000)
    ->Iterations(20'000)
    ->Unit(benchmark::kMicrosecond);

// The users file of a large site, parsed as the reader does when it changes.
void BM_ParseUsersFileOf20000Users(benchmark::State& state) {
    UsersFile users;
    const PasswordHash hash = *HashPassword("x", 1);
    for (int i = 0; i < 20'000; ++i)
        users.Put(UserRecord{"user" + std::to_string(i), false, {"es"}, hash});
    const std::string text = users.Format();
    for (auto _ : state) {
        const UsersFileParse parse = ParseUsersFile(text);
        if (!parse.errors.empty()) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(parse);
    }
}
BENCHMARK(BM_ParseUsersFileOf20000Users)->Unit(benchmark::kMillisecond);

// A process's first open of a login: the full password hash at the default cost.
void BM_FirstLoginAtDefaultCost(benchmark::State& state) {
    Site& site = TheSite();
    for (auto _ : state) {
        Reader reader{(site.folder / "").string()};
        if (reader.Open("ann/pa/ss/small") < 1) state.SkipWithError("open failed");
    }
    state.counters["iterations"] = kDefaultIterations;
}
BENCHMARK(BM_FirstLoginAtDefaultCost)->Unit(benchmark::kMillisecond);

// After the table: the ratio of an open to the bare read, and the other figures with their goals.
void PrintFigures(const bz::bench::FigureReporter& reporter) {
    if (reporter.Time("BM_OpenLargeFileChanged") > 0) {
        const OpenOverRead ratio = SiteOpenOverRead();
        std::printf(
            "open of %d dates x %d zones / read and find line ends, median of %d paired "
            "rounds: %.2f with up to %d threads (goal: at most 3), %.2f on one thread\n",
            kDates, kZones, kPairedRounds, ratio.threads, kMaxParseThreads, ratio.one_thread);
    }
    const double early = reporter.Time("BM_OpenAfterOpens/1");
    const double late = reporter.Time("BM_OpenAfterOpens/200000");
    if (early > 0 && late > 0) {
        std::printf("open after 200,000 opens / open after 1: %.2f (goal: about 1)\n",
                    late / early);
    }
    const double login = reporter.Time("BM_FirstLoginAtDefaultCost");  // in its unit, ms
    if (login > 0) {
        std::printf("first login at the default %u iterations, natively: %.0f ms\n",
                    kDefaultIterations, login);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TheSite();
    bz::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintFigures(reporter);
    benchmark::Shutdown();
}
