// Figures of the zone reader, through the built library's own entry points: opening a large zone
// file against only reading its bytes and finding its line ends, repeat opens, lookups, and the
// first login at the default cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/figures/figure_reporter.h"
#include "standins/zone_reader/file_access.h"
#include "standins/zone_reader/password_hash.h"
#include "standins/zone_reader/reader.h"
#include "standins/zone_reader/reader_library.h"
#include "standins/zone_reader/users_file.h"
#include "standins/zone_reader/zone_file.h"

namespace {

namespace fs = std::filesystem;
using namespace bz::zone_reader;

constexpr int kDates = 100'000;
constexpr int kZones = 10;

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
        WriteLargeFile();
        std::ofstream(folder / "zones" / "small.csv") << "date,top1,bottom1\n2026-12-22,2,1\n";
        fs::copy_file(BRK_ZONE_READER_LIBRARY, folder / "BRKZoneReader.dll");
        std::string error;
        if (!LoadReaderLibrary((folder / "BRKZoneReader.dll").string(), reader, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
    }
    ~Site() { fs::remove_all(folder); }

    void WriteLargeFile() {
        std::string text = "date";
        for (int z = 1; z <= kZones; ++z) {
            text += ",top" + std::to_string(z) + ",bottom" + std::to_string(z);
        }
        text += '\n';
        const char* fractions[] = {"", ".25", ".5", ".75", ".1", ".05"};
        for (int i = 0; i < kDates; ++i) {
            text += std::to_string(36528 + i);  // from 2000-01-03 onwards, as day numbers
            for (int z = 0; z < 2 * kZones; ++z) {
                const unsigned mixed = static_cast<unsigned>(i) * 2654435761u + z * 40503u;
                text += ',' + std::to_string(1000 + (mixed >> 8) % 4000) + fractions[mixed % 6];
            }
            text += '\n';
        }
        std::ofstream(large_path(), std::ios::binary) << text;
        bytes = text.size();
    }

    std::string large_path() const { return (folder / "zones" / "large.csv").string(); }

    fs::path folder;
    std::size_t bytes = 0;
    ReaderLibrary reader;
};

Site& TheSite() {
    static Site site;
    return site;
}

// What an open cannot do without: read the bytes and find where each line ends.
std::size_t ReadAndFindLineEnds(const std::string& path) {
    const auto stamp = StampOf(path);
    const auto bytes = ReadFileBytes(path, stamp->size);
    const std::string_view view = bytes->view();
    std::size_t lines = 0;
    for (const char* p = view.data();
         const void* end = std::memchr(p, '\n', view.data() + view.size() - p);
         p = static_cast<const char*>(end) + 1) {
        ++lines;
    }
    return lines;
}

// Marks the large file changed, so that the next open reads and parses it again.
void TouchLargeFile(Site& site) {
    static const auto modified = fs::last_write_time(site.large_path());
    static int change = 0;
    fs::last_write_time(site.large_path(), modified + std::chrono::seconds(++change));
}

// A known login opening the large file after it changed: read, parsed, laid out, closed; through
// the library (up to its parse threads), or by a reader in this process parsing on one thread.
bool OpenChanged(Site& site) {
    const std::int32_t handle = site.reader.new_slash("ann/pa/ss/large");
    site.reader.del(handle);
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

// The opens over the bare read, each the median of the ratios of rounds that time the three in
// turn: on a shared machine the speed drifts between benchmarks run one after the other, but
// hardly within one round.
struct OpenOverRead {
    double threads, one_thread;
};
constexpr int kPairedRounds = 41;
OpenOverRead PairedOpenOverRead() {
    Site& site = TheSite();
    const auto seconds = [](const auto& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    OpenChanged(site), OpenChangedOneThread(site);  // logins verified, outside
    std::vector<double> threads, one_thread;
    for (int round = 0; round < kPairedRounds; ++round) {
        const double read =
            seconds([&] { benchmark::DoNotOptimize(ReadAndFindLineEnds(site.large_path())); });
        TouchLargeFile(site);
        threads.push_back(seconds([&] { OpenChanged(site); }) / read);
        TouchLargeFile(site);
        one_thread.push_back(seconds([&] { OpenChangedOneThread(site); }) / read);
    }
    for (auto* ratios : {&threads, &one_thread}) {
        std::sort(ratios->begin(), ratios->end());
    }
    return {threads[kPairedRounds / 2], one_thread[kPairedRounds / 2]};
}

// The open a study makes on every calculation: known login, unchanged file.
void BM_RepeatOpenOfCachedLargeFile(benchmark::State& state) {
    Site& site = TheSite();
    site.reader.del(site.reader.new_slash("ann/pa/ss/large"));
    for (auto _ : state) {
        const std::int32_t handle = site.reader.new_slash("ann/pa/ss/large");
        if (handle < 1) state.SkipWithError("open failed");
        site.reader.del(handle);
    }
}
BENCHMARK(BM_RepeatOpenOfCachedLargeFile)->Unit(benchmark::kMicrosecond);

void BM_QLXDate(benchmark::State& state) {
    Site& site = TheSite();
    const std::int32_t handle = site.reader.new_slash("ann/pa/ss/large");
    std::int32_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(site.reader.date(handle, index));
        index = index + 1 == kDates ? 0 : index + 1;
    }
    site.reader.del(handle);
}
BENCHMARK(BM_QLXDate);

void BM_QLXZoneTop(benchmark::State& state) {
    Site& site = TheSite();
    const std::int32_t handle = site.reader.new_slash("ann/pa/ss/large");
    std::int32_t index = 0, zone = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(site.reader.zone_top(handle, index, zone));
        if (++zone == kZones) {
            zone = 0;
            index = index + 1 == kDates ? 0 : index + 1;
        }
    }
    site.reader.del(handle);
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
        const OpenOverRead ratio = PairedOpenOverRead();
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
