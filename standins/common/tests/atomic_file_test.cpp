#include "standins/common/atomic_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#if defined(_WIN32)
#include <process.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "standins/common/flush_behind.h"
#include "standins/common/interrupt_cleanup.h"
#include "standins/common/owner_only.h"
#include "standins/common/stale_temporaries.h"
#include "standins/common/system_path.h"
#include "standins/common/testing/unix_files.h"

namespace bz::standins {
namespace {

namespace fs = std::filesystem;

// A fresh folder; `unix_files`: for links or FIFOs made by a Unix program, which only a Unix
// program removes where Wine runs the test (a run of a Unix program from Wine is a slow start of
// Wine's desktop, so only then).
std::string Scratch(const std::string& name, bool unix_files = false) {
    const std::string folder = std::string(BRK_SCRATCH) + "/atomic_file/" + name;
    if (unix_files) testing::RemoveUnixFolder(SystemPath(folder));
    fs::remove_all(SystemPath(folder));
    fs::create_directories(SystemPath(folder));
    return folder;
}

std::string Read(const std::string& path) {
    std::ifstream file(SystemPath(path), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(SystemPath(path), std::ios::binary) << text;
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(SystemPath(folder))) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

int ProcessId() {
#if defined(_WIN32)
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

// A symbolic link at `at` to `target`; false where none can be made.
bool PlantLink(const std::string& target, const std::string& at) {
    std::error_code failure;
    fs::create_symlink(SystemPath(target), SystemPath(at), failure);
    if (!failure && fs::is_symlink(fs::symlink_status(SystemPath(at)))) return true;
    // Under Wine a Unix link, which Wine follows without showing it as a link.
    return testing::MakeUnixLink(SystemPath(target), SystemPath(at));
}

TEST(ReplaceFileAtomically, WritesAndReplacesWholeLeavingNoTemporaryFile) {
    const std::string folder = Scratch("replace");
    const std::string path = folder + "/out.json";
    std::string error;
    ASSERT_TRUE(ReplaceFileAtomically(path, "first\n", error)) << error;
    EXPECT_EQ(Read(path), "first\n");
    const std::string binary("a\0b\r\nc", 6);
    ASSERT_TRUE(ReplaceFileAtomically(path, binary, error)) << error;
    EXPECT_EQ(Read(path), binary);
    EXPECT_EQ(Names(folder), std::set<std::string>{"out.json"});
}

TEST(ReplaceFileAtomically, AFailureSaysWhereAndWhyAndLeavesTheOldFile) {
    const std::string folder = Scratch("fail");
    std::string error;
    EXPECT_FALSE(ReplaceFileAtomically(folder + "/missing/out.svg", "x", error));
    EXPECT_EQ(error.rfind(folder + "/missing/out.svg: cannot be written (", 0), 0u) << error;
    EXPECT_GT(error.size(), (folder + "/missing/out.svg: cannot be written ()").size()) << error;

    // A folder in the way: nothing is written and the folder stays.
    fs::create_directories(SystemPath(folder + "/taken/inner"));
    EXPECT_FALSE(ReplaceFileAtomically(folder + "/taken", "x", error));
    EXPECT_EQ(error.rfind(folder + "/taken: cannot be written", 0), 0u) << error;
    EXPECT_TRUE(fs::is_directory(SystemPath(folder + "/taken/inner")));
    EXPECT_EQ(Names(folder), std::set<std::string>{"taken"});
}

TEST(ReplaceFileAtomically, ALinkAtTheTargetIsReplacedNotFollowed) {
    const std::string folder = Scratch("link_target", true);
    Write(folder + "/victim", "keep\n");
    if (!PlantLink(folder + "/victim", folder + "/out.svg")) GTEST_SKIP() << "no symbolic links";
    std::string error;
    ASSERT_TRUE(ReplaceFileAtomically(folder + "/out.svg", "new\n", error)) << error;
    EXPECT_EQ(Read(folder + "/victim"), "keep\n");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(SystemPath(folder + "/out.svg"))));
    EXPECT_EQ(Read(folder + "/out.svg"), "new\n");
}

TEST(ReplaceFileAtomically, LinksPlantedAtGuessableTemporaryNamesAreNotWrittenThrough) {
    const std::string folder = Scratch("link_temporary", true);
    const std::string target = folder + "/out.svg";
    Write(folder + "/victim", "keep\n");
    // The names a writer of process id and counter would pick: the chart host's old
    // ".tmp<pid>" and the Windows build's ".tmp-<pid>-<n>".
    const std::string pid = std::to_string(ProcessId());
    std::set<std::string> planted{"out.svg.tmp" + pid};
    for (int n = 0; n < 8; ++n) planted.insert("out.svg.tmp-" + pid + "-" + std::to_string(n));
    // Where the system makes no links (Wine), plain files stand at those names instead: the
    // writer must pass them over as well.
    const bool links = PlantLink(folder + "/victim", folder + "/" + *planted.begin());
    for (const std::string& name : planted) {
        if (!links) {
            Write(folder + "/" + name, "keep\n");
        } else if (name != *planted.begin()) {
            ASSERT_TRUE(PlantLink(folder + "/victim", folder + "/" + name)) << name;
        }
    }
    std::string error;
    ASSERT_TRUE(ReplaceFileAtomically(target, "new\n", error)) << error;
    EXPECT_EQ(Read(folder + "/victim"), "keep\n");
    for (const std::string& name : planted) EXPECT_EQ(Read(folder + "/" + name), "keep\n") << name;
    EXPECT_EQ(Read(target), "new\n");
    std::set<std::string> expected = planted;
    expected.insert({"victim", "out.svg"});
    EXPECT_EQ(Names(folder), expected);
}

// A FIFO, a device or a link to one stays what it is: only a regular file is replaced.
TEST(ReplaceFileAtomically, ReplacesOnlyARegularFileAndNamesWhatIsInTheWay) {
    const std::string folder = Scratch("not_regular", true);
    ASSERT_TRUE(testing::MakeUnixFifo(folder + "/fifo.svg"));
    std::string error;
    EXPECT_FALSE(ReplaceFileAtomically(folder + "/fifo.svg", "x", error));
#if defined(_WIN32)
    EXPECT_EQ(error, folder +
                         "/fifo.svg: cannot be written (a pipe is in the way; only a regular "
                         "file is replaced)");
#else
    EXPECT_EQ(error, folder +
                         "/fifo.svg: cannot be written (a FIFO is in the way; only a regular "
                         "file is replaced)");
    ASSERT_TRUE(testing::MakeUnixLink("fifo.svg", folder + "/link.svg"));
    EXPECT_FALSE(ReplaceFileAtomically(folder + "/link.svg", "x", error));
    EXPECT_EQ(error, folder +
                         "/link.svg: cannot be written (a FIFO is in the way; only a regular "
                         "file is replaced)");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder + "/link.svg")));
    // The device of /dev/full, made here rather than risking the system's own; root alone may.
    const std::string device = folder + "/full";
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
        EXPECT_FALSE(ReplaceFileAtomically(device, "x", error));
        EXPECT_EQ(error, device +
                             ": cannot be written (a device is in the way; only a regular "
                             "file is replaced)");
        EXPECT_TRUE(fs::is_character_file(fs::status(device)));
        fs::remove(device);
    }
    fs::remove(folder + "/link.svg");
#endif
    EXPECT_TRUE(fs::is_fifo(fs::status(SystemPath(folder + "/fifo.svg"))) ||
                !fs::is_regular_file(fs::status(SystemPath(folder + "/fifo.svg"))));
    EXPECT_EQ(Names(folder), std::set<std::string>{"fifo.svg"});
    testing::RemoveUnixFile(folder + "/fifo.svg");
}

#if defined(_WIN32)
// A replaced file's access list goes to the new one; a new one gets the owner alone only when its
// writer asks for it.
TEST(ReplaceFileAtomically, KeepsTheAccessListOfTheFileItReplaces) {
    const std::string folder = Scratch("access");
    std::string error;
    ASSERT_TRUE(
        ReplaceFileAtomically(folder + "/users.txt", "a\n", error, NewFileAccess::kOwnerOnly))
        << error;
    EXPECT_TRUE(IsOwnerOnly(SystemPath(folder + "/users.txt")));
    ASSERT_TRUE(ReplaceFileAtomically(folder + "/users.txt", "b\n", error)) << error;
    EXPECT_TRUE(IsOwnerOnly(SystemPath(folder + "/users.txt")));
    ASSERT_TRUE(ReplaceFileAtomically(folder + "/chart.svg", "c\n", error)) << error;
    EXPECT_FALSE(IsOwnerOnly(SystemPath(folder + "/chart.svg")));
}
#else
mode_t CurrentUmask() {
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// A replace keeps the mode, group and owner of what it replaces; a new file follows the umask,
// or is its owner's alone when asked.
TEST(ReplaceFileAtomically, KeepsModeGroupAndOwnerAndGivesANewFileTheUmasksMode) {
    const std::string folder = Scratch("modes");
    std::string error;
    ASSERT_TRUE(ReplaceFileAtomically(folder + "/chart.svg", "a", error)) << error;
    struct stat status {};
    ASSERT_EQ(stat((folder + "/chart.svg").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~CurrentUmask());
    ASSERT_TRUE(ReplaceFileAtomically(folder + "/users.txt", "a", error, NewFileAccess::kOwnerOnly))
        << error;
    ASSERT_EQ(stat((folder + "/users.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    ASSERT_EQ(chmod((folder + "/users.txt").c_str(), 0640), 0);
    const uid_t owner = geteuid() == 0 ? 4242 : geteuid();
    const gid_t group = geteuid() == 0 ? 4343 : getegid();
    ASSERT_EQ(chown((folder + "/users.txt").c_str(), owner, group), 0);
    ASSERT_TRUE(ReplaceFileAtomically(folder + "/users.txt", "b", error, NewFileAccess::kOwnerOnly))
        << error;
    ASSERT_EQ(stat((folder + "/users.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_uid, owner);
    EXPECT_EQ(status.st_gid, group);
    EXPECT_EQ(Read(folder + "/users.txt"), "b");
}

// Interrupted while it writes, the process removes its temporary and ends by the signal; past a
// file-size limit the write fails and says so.
TEST(RemoveTemporariesOnInterrupt, AnInterruptedWriterLeavesNoTemporaryAndALimitIsAFailure) {
    const std::string folder = Scratch("interrupted");
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RemoveTemporariesOnInterrupt();
            StagedFile file;
            std::string error;
            file.Stage(
                folder + "/out.svg",
                [&](const StagedFile::PieceWriter& write) {
                    write("part");
                    raise(signal_number);
                    write("rest");
                },
                error);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
        EXPECT_EQ(Names(folder), std::set<std::string>{}) << signal_number;
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RemoveTemporariesOnInterrupt();
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool written =
            ReplaceFileAtomically(folder + "/out.svg", std::string(8192, 'x'), error);
        _exit(!written && error == folder + "/out.svg: cannot be written (File too large)" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Names(folder), std::set<std::string>{});
}
#endif

void RemoveNow(const char* path) { std::remove(path); }

// What an interrupt's handler does (on Windows from a thread of its own while the writer holds
// the temporary open): each temporary registered is removed, even while it is being written.
TEST(RemoveTemporariesOnInterrupt, RemovesATemporaryWhileItIsWritten) {
    const std::string folder = Scratch("removed_while_written");
    StagedFile file;
    std::string error;
    std::set<std::string> while_written;
    ASSERT_TRUE(file.Stage(
        folder + "/out.svg",
        [&](const StagedFile::PieceWriter& write) {
            write("part");
            while_written = Names(folder);
            ForEachRegisteredTemporary(&RemoveNow);
            write("rest");
        },
        error))
        << error;
    ASSERT_EQ(while_written.size(), 1u);
    EXPECT_TRUE(while_written.begin()->starts_with("out.svg.tmp-")) << *while_written.begin();
    EXPECT_EQ(Names(folder), std::set<std::string>{});
    EXPECT_FALSE(file.Commit(error));
    EXPECT_EQ(Names(folder), std::set<std::string>{});
}

// A temporary is swept only when it is certainly stale: an output's name and this build's suffix,
// and no live writer.
TEST(SweepStaleTemporaries, RemovesOnlyTheStaleTemporariesOfTheOutputsNamed) {
    const std::string folder = Scratch("sweep");
#if defined(_WIN32)
    const std::string suffix = "4000000001-3";
#else
    const std::string suffix = "Zq81xA";
#endif
    Write(folder + "/out.svg.tmp-" + suffix, "stale");
    Write(folder + "/other.svg.tmp-" + suffix, "not an output");
    Write(folder + "/out.svg.tmp-" + suffix + "x", "not a temporary's name");
    StagedFile live;
    std::string error;
    ASSERT_TRUE(live.Stage(folder + "/out.svg", "live", error)) << error;
    const std::string live_name = fs::path(live.temporary()).filename().string();
    const auto removed =
        SweepStaleTemporaries(folder, [](std::string_view name) { return name == "out.svg"; });
    EXPECT_EQ(removed, std::vector<std::string>{"out.svg.tmp-" + suffix});
    EXPECT_EQ(Names(folder), (std::set<std::string>{"other.svg.tmp-" + suffix,
                                                    "out.svg.tmp-" + suffix + "x", live_name}));
    ASSERT_TRUE(live.Commit(error)) << error;
    EXPECT_EQ(Read(folder + "/out.svg"), "live");
}

TEST(ReplaceFilesAtomically, WritesAllOrLeavesEveryOldFile) {
    const std::string folder = Scratch("several");
    std::string error;
    ASSERT_TRUE(
        ReplaceFilesAtomically({{folder + "/a.svg", "a1"}, {folder + "/b.json", "b1"}}, error))
        << error;
    EXPECT_EQ(Read(folder + "/a.svg"), "a1");
    EXPECT_EQ(Read(folder + "/b.json"), "b1");
    // The third cannot be written: the first two keep their old text, no temporary is left.
    fs::create_directories(SystemPath(folder + "/c.json"));
    EXPECT_FALSE(ReplaceFilesAtomically(
        {{folder + "/a.svg", "a2"}, {folder + "/b.json", "b2"}, {folder + "/c.json", "c2"}},
        error));
    EXPECT_EQ(error.rfind(folder + "/c.json: cannot be written", 0), 0u) << error;
    EXPECT_EQ(Read(folder + "/a.svg"), "a1");
    EXPECT_EQ(Read(folder + "/b.json"), "b1");
    EXPECT_EQ(Names(folder), (std::set<std::string>{"a.svg", "b.json", "c.json"}));
}

TEST(StagedFile, DiscardingRemovesTheTemporaryAndLeavesTheTarget) {
    const std::string folder = Scratch("staged");
    Write(folder + "/out.svg", "old");
    std::string error;
    {
        StagedFile file;
        ASSERT_TRUE(file.Stage(folder + "/out.svg", "new", error)) << error;
        EXPECT_EQ(Names(folder).size(), 2u);
    }
    EXPECT_EQ(Read(folder + "/out.svg"), "old");
    EXPECT_EQ(Names(folder), std::set<std::string>{"out.svg"});
}

// Made in pieces, with or without flushes of what is written so far along the way.
TEST(StagedFile, ATextMadeInPiecesIsWrittenWholeAndReplacesTheTargetOnlyOnCommit) {
    for (const int flush_every : {0, 1, 700}) {
        SCOPED_TRACE(flush_every);
        const std::string folder = Scratch("pieces-" + std::to_string(flush_every));
        const std::string path = folder + "/report.json";
        Write(path, "old");
        std::string expected;
        StagedFile file;
        std::string error;
        const auto pieces = [&](const StagedFile::PieceWriter& write,
                                const StagedFile::Flusher& flush_so_far) {
            for (int i = 0; i < 5000; ++i) {
                const std::string piece = "piece " + std::to_string(i) + "\n";
                expected += piece;
                write(piece);
                if (flush_every != 0 && i % flush_every == 0 && i < 2000) flush_so_far();
            }
        };
        // Told once the text is whole, before the last flush: the size and CRC-32 are final.
        int told = 0;
        std::uint64_t told_size = 0;
        std::uint32_t told_crc = 0;
        const auto written = [&] {
            ++told;
            told_size = file.size();
            told_crc = file.crc32();
        };
        const bool staged =
            flush_every == 0
                ? file.Stage(
                      path, [&](const StagedFile::PieceWriter& write) { pieces(write, [] {}); },
                      error, written)
                : file.Stage(path, pieces, error, written);
        ASSERT_TRUE(staged) << error;
        EXPECT_EQ(told, 1);
        EXPECT_EQ(told_size, expected.size());
        EXPECT_EQ(told_size, file.size());
        EXPECT_EQ(told_crc, file.crc32());
        EXPECT_EQ(told_crc,
                  crc32_z(0, reinterpret_cast<const Bytef*>(expected.data()), expected.size()));
        EXPECT_EQ(Read(path), "old");
        ASSERT_TRUE(file.Commit(error)) << error;
        EXPECT_EQ(Read(path), expected);
        EXPECT_EQ(Names(folder), std::set<std::string>{"report.json"});
    }
}

// Pieces of every size over several stretches, flushed behind the writing while it goes on.
TEST(StagedFile, ATextOfManyStretchesIsWrittenWholeWhileItIsFlushed) {
    const std::string folder = Scratch("stretches");
    const std::string path = folder + "/page.html";
    Write(path, "old");
    std::string expected;
    for (std::size_t i = 0; expected.size() < 3 * FlushBehind::kStretch + 12345; ++i) {
        expected += std::string(1 + (i * 7919) % 200000, static_cast<char>('a' + i % 26));
    }
    StagedFile file;
    std::string error;
    ASSERT_TRUE(file.Stage(
        path,
        [&](const StagedFile::PieceWriter& write) {
            for (std::size_t at = 0, i = 0; at < expected.size(); ++i) {
                const std::size_t size = std::min(expected.size() - at, 1 + (i * 104729) % 700000);
                write(std::string_view(expected).substr(at, size));
                at += size;
            }
        },
        error))
        << error;
    EXPECT_EQ(Read(path), "old");
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_TRUE(Read(path) == expected);
    EXPECT_EQ(Names(folder), std::set<std::string>{"page.html"});
}

}  // namespace
}  // namespace bz::standins
