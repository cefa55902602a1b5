#include "standins/common/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

#include "standins/common/flush_behind.h"
#include "standins/common/system_path.h"

namespace bz::standins {
namespace {

namespace fs = std::filesystem;

std::string Scratch(const std::string& name) {
    const std::string folder = std::string(BRK_SCRATCH) + "/atomic_file/" + name;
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

// A symbolic link at `at` to `target`; false where the system (or Wine) makes none.
bool PlantLink(const std::string& target, const std::string& at) {
    std::error_code failure;
    fs::create_symlink(SystemPath(target), SystemPath(at), failure);
    return !failure && fs::is_symlink(fs::symlink_status(SystemPath(at)));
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
    const std::string folder = Scratch("link_target");
    Write(folder + "/victim", "keep\n");
    if (!PlantLink(folder + "/victim", folder + "/out.svg")) GTEST_SKIP() << "no symbolic links";
    std::string error;
    ASSERT_TRUE(ReplaceFileAtomically(folder + "/out.svg", "new\n", error)) << error;
    EXPECT_EQ(Read(folder + "/victim"), "keep\n");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(SystemPath(folder + "/out.svg"))));
    EXPECT_EQ(Read(folder + "/out.svg"), "new\n");
}

TEST(ReplaceFileAtomically, LinksPlantedAtGuessableTemporaryNamesAreNotWrittenThrough) {
    const std::string folder = Scratch("link_temporary");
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
        const bool staged =
            flush_every == 0
                ? file.Stage(
                      path, [&](const StagedFile::PieceWriter& write) { pieces(write, [] {}); },
                      error)
                : file.Stage(path, pieces, error);
        ASSERT_TRUE(staged) << error;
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
