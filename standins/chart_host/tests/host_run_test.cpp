/*
 * Takes the chart host from command-line arguments to finished files inside the test process, and
 * checks its exit status, both text streams and what it leaves on disk. Each test writes small
 * input files into the fixture's folder, calls Run, then reads the outputs back from that folder.
 * Printed times differ from run to run, so the summary is compared only after TimesMarked has
 * replaced them. The failure test needs a successful run first, because those outputs are what
 * each failing run must leave as they were.
 */
#include "standins/chart_host/run/host_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "standins/chart_host/tests/sample_charts.h"
#include "standins/common/system_path.h"

namespace bz::chart_host {
namespace {

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;
    std::string out, err;
};

// Runs in this process, on the fixture study, with the bars of three days (bars.csv) and of two
// (other.csv) in a folder of the test's own.
// `text` with each time in seconds, three decimals and " s", as "T s".
std::string TimesMarked(const std::string& text) {
    const auto digit = [&](std::size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9';
    };
    std::string marked;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = at;
        while (digit(end)) ++end;
        // The digit checks must come before the last compare: three digits after the point prove
        // that end + 4 is within the text, and compare throws when its start lies past the end.
        // For "0.125 s", end is 1 and at moves to 5, so 'T' replaces the number and the " s" is
        // copied by the following rounds.
        if (end > at && text.compare(end, 1, ".") == 0 && digit(end + 1) && digit(end + 2) &&
            digit(end + 3) && text.compare(end + 4, 2, " s") == 0) {
            marked += 'T';
            at = end + 4;
        } else if (end > at) {
            // A run of digits that is no time is copied whole, so the 300 of "300 bars" stays as
            // it is.
            marked.append(text, at, end - at);
            at = end;
        } else {
            marked += text[at++];
        }
    }
    return marked;
}

class HostRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = testing::SampleChartsFolder(std::string(BRK_SCRATCH) + "/run");
    }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    void Write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before a run opens it. Binary mode keeps each "\n" a single byte on Windows too.
        std::ofstream(standins::SystemPath(Path(name)), std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        // A file that cannot be opened reads as empty text, the same as an empty file. Binary mode
        // makes the size of the result the file's size in bytes, which the summary test relies on.
        std::ifstream file(standins::SystemPath(Path(name)), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    bool Exists(const std::string& name) const {
        return fs::exists(standins::SystemPath(Path(name)));
    }

    // `args` after --study and --study-name, as a command line gives them.
    RunResult Run(std::vector<std::string> args, const std::string& study = BRK_FIXTURE_STUDY) {
        args.insert(args.begin(), {"chart_host", "--study", study, "--study-name", "DayMarks"});
        std::vector<const char*> argv;
        // The pointers refer to the strings in args, so the insertion above has to come first and
        // args must not change until the options are parsed.
        for (const std::string& arg : args) argv.push_back(arg.c_str());
        Options options;
        std::string error;
        // An ASSERT here would not compile, because it returns without a value from a function
        // that has one to return.
        EXPECT_TRUE(ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error))
            << error;
        std::ostringstream out, err;
        RunResult result;
        result.status = RunChartHost(std::move(options), "chart_host", out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    std::string folder_;
};

// The login file is given between the two --chart options and counts for the first chart alone:
// its 3 requests are all refused, while the 2 of the second chart are drawn. That gives the
// summary's 5 requests, 3 refused and 2 zones, over 3 + 2 = 5 days. Refusals do not make the run
// fail.
TEST_F(HostRunTest, CountsEachChartsRefusalsOnceForItsPageAndTheSummary) {
    Write("login.txt", "u/wrong-version/z\n");
    const RunResult run = Run({"--chart", Path("bars.csv"), "--login-file", Path("login.txt"),
                               "--chart", Path("other.csv"), "--output", Path("out")});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    const std::string page1 = Read("out/chart-1.html"), page2 = Read("out/chart-2.html");
    // The sizes are taken from the files themselves, so the summary's byte counts must equal what
    // was written, whatever the drawings look like.
    const std::size_t svg_bytes = Read("out/chart-1.svg").size() + Read("out/chart-2.svg").size();
    EXPECT_EQ(
        TimesMarked(run.out),
        "chart_host: 2 charts, 300 bars, 5 days, 2 zones drawn (5 drawing requests, 3 "
        "refused), svg " +
            std::to_string(svg_bytes) + " bytes, page " +
            std::to_string(page1.size() + page2.size()) +
            " bytes; time T s (bars T s, study T s from T s, outputs T s (svg T s beside report "
            "T s, then waiting T s), renames T s)\n");
    EXPECT_NE(page1.find("(3 drawing requests, 3 refused)"), std::string::npos);
    EXPECT_NE(page2.find("(2 drawing requests, 0 refused)"), std::string::npos);
    // The instance that drew nothing is explained after the summary, on the error stream.
    EXPECT_EQ(run.err.rfind("chart_host: chart 1, instance ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(": no zones drawn: "), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

// A failure at any step is one line on the error stream; no output of an earlier run is replaced
// and no temporary is left.
TEST_F(HostRunTest, AFailedStepSaysWhyInOneLineAndReplacesNothing) {
    ASSERT_EQ(Run({"--chart", Path("bars.csv"), "--output", Path("out")}).status, kExitWritten);
    const std::string report = Read("out/drawings.json"), svg = Read("out/chart-1.svg");
    const std::string page = Read("out/chart-1.html");
    // The second row lacks its last price, leaving 4 fields where the first has 5, so the message
    // must name row 2.
    Write("bad.csv", "2024-03-04T09:30,100,101,99,100\n2024-03-04T09:31,100,101,99\n");
    // A plain file where the last case needs a folder, so that no folder can be made beneath it.
    Write("in-the-way", "a file\n");
    const struct {
        const char* step;
        std::vector<std::string> args;
        std::string study;
        std::string says;
    } cases[] = {
        {"the login",
         {"--login-file", Path("none.txt")},
         BRK_FIXTURE_STUDY,
         Path("none.txt") + ": the login file cannot be opened ("},
        {"the bars",
         {"--chart", Path("bad.csv")},
         BRK_FIXTURE_STUDY,
         Path("bad.csv") + ":2: the row has 4 fields"},
        {"the study",
         {},
         Path("none.dll"),
         Path("none.dll") + ": cannot be loaded as a study library ("},
        {"the pictured days",
         {"--from", "2024-04-01", "--to", "2024-04-02"},
         BRK_FIXTURE_STUDY,
         "chart-1: no bars on the days from 2024-04-01 to 2024-04-02"},
        {"the output folder",
         {"--output", Path("in-the-way/out")},
         BRK_FIXTURE_STUDY,
         Path("in-the-way/out") + ": cannot be made ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // The colour was not given in the first run, so that outputs replaced by mistake can be
        // told from the earlier ones. A case's own arguments follow these: a further --chart adds
        // a chart, and a second --output takes the place of the first.
        std::vector<std::string> args = {"--chart", Path("bars.csv"), "--color",
                                         "#00ff00", "--output",       Path("out")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult run = Run(args, c.study);
        EXPECT_EQ(run.status, kExitFailed);
        EXPECT_EQ(run.out, "");
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        // Where the expected text ends in "(", the reason that follows is not compared.
        EXPECT_EQ(run.err.rfind("chart_host: " + c.says, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(Read("out/drawings.json"), report);
        EXPECT_EQ(Read("out/chart-1.svg"), svg);
        // Compared as a truth value, so a mismatch does not print two whole pages.
        EXPECT_TRUE(Read("out/chart-1.html") == page);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(standins::SystemPath(Path("out")))) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no fixed order, so the names are sorted before the comparison. A
        // temporary left behind would show up as an extra name.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names,
                  (std::vector<std::string>{"chart-1.html", "chart-1.svg", "drawings.json"}));
    }
    EXPECT_FALSE(Exists("in-the-way/out"));
}

}  // namespace
}  // namespace bz::chart_host
