// The chart_host program as a user runs it, on the tests' fixture study.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif
#include <sstream>

#include "standins/chart_host/programs/sample_data.h"
#include "standins/chart_host/tests/run_program.h"
#include "standins/chart_host/tests/sample_charts.h"
#include "standins/common/day_serial.h"
#include "standins/common/system_error.h"
#include "standins/common/system_path.h"

namespace bz::chart_host {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::RunProgram;

// Whether `xml` is well formed as far as an SVG of the host's needs: every tag closed in order,
// every attribute quoted, nothing after the root element.
bool WellFormed(const std::string& xml) {
    // A stack of the names of the elements still open, the innermost last. A closing tag has to
    // match its top, which is how wrongly nested tags are caught.
    std::vector<std::string> open;
    // The scan starts at the root tag, so what stands before it, such as an XML declaration, is
    // not looked at.
    std::size_t at = xml.find("<svg");
    if (at == std::string::npos) return false;
    bool root_closed = false;
    while (at < xml.size()) {
        if (xml[at] != '<') {
            // Once the root is closed only line ends may follow. The next check is stricter than
            // XML, which lets a bare '>' stand in most text: here the writer has to escape it.
            if (root_closed && xml[at] != '\n') return false;
            if (xml[at] == '>') return false;
            ++at;
            continue;
        }
        const std::size_t end = xml.find('>', at);
        // A tag that is never ended fails, and so does any tag after the root: "<svg></svg><g>" is
        // refused at "<g>".
        if (end == std::string::npos || root_closed) return false;
        const std::string tag = xml.substr(at + 1, end - at - 1);
        // A tag that lacks its '>' runs on into the next one: "<g <rect>" is cut as "g <rect", and
        // the '<' inside gives it away.
        if (tag.find('<') != std::string::npos) return false;
        // An odd number of quotes means an open attribute value. A bare '>' inside a value ends up
        // here too: a="x>y" is cut after x, which leaves one quote in the tag.
        if (std::count(tag.begin(), tag.end(), '"') % 2 != 0) return false;
        if (tag.starts_with("/")) {
            // The empty test has to come first, as back() on an empty vector is undefined. For
            // "<g><text></g>" the top is "text", not "g", so the nesting is refused.
            if (open.empty() || open.back() != tag.substr(1)) return false;
            open.pop_back();
            // Only a closing tag can set this, so a root written as "<svg/>" leaves it false and
            // the whole text counts as not well formed.
            root_closed = open.empty();
        } else if (!tag.ends_with("/")) {
            // The name ends at the first space or line end; for a tag with no attributes
            // find_first_of gives npos, and substr then takes the whole tag.
            open.push_back(tag.substr(0, tag.find_first_of(" \n")));
        }
        at = end + 1;
    }
    // A text that ends with elements still open gets here without the root having been closed, and
    // is refused.
    return root_closed;
}

// Runs the host in a scratch folder of sample charts. Write, Read and Exists take names relative
// to folder_, and Host makes the same folder the program's working directory, so
// "out/drawings.json" read by a test is the file that "--output out" made the program write.
class HostProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = testing::SampleChartsFolder(std::string(BRK_SCRATCH) + "/program");
    }

    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // file before a program is started on it. Binary mode keeps "\r\n" and zero bytes as given
        // on Windows too.
        std::ofstream(standins::SystemPath(folder_ + "/" + name), std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        // A file that cannot be opened reads as an empty string, not as an error. A test that a
        // text is absent would therefore pass on a missing file, and needs a test beside it that
        // something is present.
        std::ifstream file(standins::SystemPath(folder_ + "/" + name), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    bool Exists(const std::string& name) const {
        return fs::exists(standins::SystemPath(folder_ + "/" + name));
    }

    ProgramRun Host(std::vector<std::string> args) const {
        // The study's options go in front, so that the caller's list follows in its own order;
        // that order matters because chart and instance options apply to the chart or instance
        // named before them.
        args.insert(args.begin(), {"--study", standins::SystemPath(BRK_FIXTURE_STUDY),
                                   "--study-name", "DayMarks"});
        // The fourth member names the file given as standard input, left empty here; the login and
        // password tests below fill it in.
        return RunProgram({BRK_CHART_HOST, args, standins::SystemPath(folder_), "", {}});
    }

    std::string folder_;
};

TEST_F(HostProgram, WritesEachChartAndTheRequestsAndSumsUpInOneLine) {
    // This login belongs to the first instance alone: options after an --instance are that
    // instance's. The second instance is given only an adjustment, so its login and colour stay at
    // what the study sets by itself.
    Write("login.txt", "trader/s3cret-Pa55/zones\n");
    const ProgramRun run = Host({"--chart", "bars.csv", "--instance", "--login-file", "login.txt",
                                 "--color", "#00ff00", "--instance", "--adjustment", "0.25",
                                 "--chart", "other.csv", "--output", "out"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1);
    // rfind with position 0 can match only at the very start, so this is a "starts with" test that
    // does not search the rest of the text. The tests below use it the same way.
    EXPECT_EQ(run.out.rfind("chart_host: 2 charts, 300 bars, 5 days, 8 zones drawn (8 drawing "
                            "requests, 0 refused)",
                            0),
              0u)
        << run.out;
    // The end of the line holds times that differ from run to run, so only the words around them
    // are compared.
    EXPECT_NE(run.out.find(" s (bars "), std::string::npos);

    const auto json = nlohmann::json::parse(Read("out/drawings.json"));
    EXPECT_EQ(json["library"]["name"], "Fixture");
    EXPECT_EQ(json["zones_drawn"], 8);
    ASSERT_EQ(json["charts"].size(), 2u);
    const auto& instances = json["charts"][0]["instances"];
    // The mask is eight asterisks whatever the password's length: "s3cret-Pa55" has eleven
    // characters, and the "s3cret" of a later test has six and shows the same.
    EXPECT_EQ(instances[0]["text_input"], "trader/********/zones");
    EXPECT_EQ(instances[0]["color"], 0x00FF00);
    EXPECT_EQ(instances[1]["text_input"], "fixture/********/zones");
    EXPECT_EQ(instances[1]["adjustment"], 0.25);
    EXPECT_EQ(instances[1]["storage"], nlohmann::json::parse("[0, 2, 0, 0, 0, 0]"));
    const auto& requests = json["requests"];
    ASSERT_EQ(requests.size(), 8u);
    // The requests are listed in the order of charts and instances: the first carries the first
    // instance's colour, and the last, at index 7, belongs to the second chart.
    EXPECT_EQ(requests[0]["first_color"], 0x00FF00);
    EXPECT_EQ(requests[3]["first_price"], 101.25);
    // Dates are day numbers counted from 1899-12-30: 45352 is 2024-03-01, so 45355 is 2024-03-04,
    // and the zone ends one day later at 45356.
    EXPECT_EQ(requests[3]["first_date_time"], 45355);
    EXPECT_EQ(requests[3]["second_date_time"], 45356);
    EXPECT_EQ(requests[7]["chart"], 2);
    EXPECT_EQ(requests[7]["record_size"], 1016);
    EXPECT_EQ(requests[7]["record_version"], 1764);
    EXPECT_EQ(requests[7]["integers"]["284"], 12);

    // The closing tag shows both that the file is there and that it was written to its end. It
    // also gives the searches for the passwords below something to search, as a missing file would
    // read as empty and pass them.
    for (const char* svg : {"out/chart-1.svg", "out/chart-2.svg"}) {
        EXPECT_NE(Read(svg).find("</svg>"), std::string::npos) << svg;
    }
    EXPECT_NE(Read("out/chart-1.svg").find("trader/********/zones"), std::string::npos);
    // The password shows nowhere, and no temporary file is left.
    for (const char* page : {"out/chart-1.html", "out/chart-2.html"}) {
        EXPECT_NE(Read(page).find("</html>"), std::string::npos) << page;
    }
    EXPECT_NE(Read("out/chart-1.html").find("trader/********/zones"), std::string::npos);
    for (const std::string& text :
         {run.out, run.err, Read("out/drawings.json"), Read("out/chart-1.svg"),
          Read("out/chart-2.svg"), Read("out/chart-1.html"), Read("out/chart-2.html")}) {
        EXPECT_EQ(text.find("s3cret"), std::string::npos);
        EXPECT_EQ(text.find("hunter2"), std::string::npos);
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry :
         fs::directory_iterator(standins::SystemPath(folder_ + "/out"))) {
        ++files;
    }
    // Two pages, two pictures and the report make five; a temporary left behind would be a sixth.
    EXPECT_EQ(files, 5u);
}

TEST_F(HostProgram, WritesThePagesAndPicturesAskedFor) {
    // The options and the names they leave in the output folder, in sorted order. The report is in
    // all four cases, as neither option turns it off.
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> written;
    } cases[] = {
        {{}, {"chart-1.html", "chart-1.svg", "drawings.json"}},
        {{"--no-svg"}, {"chart-1.html", "drawings.json"}},
        {{"--no-page"}, {"chart-1.svg", "drawings.json"}},
        {{"--no-page", "--no-svg"}, {"drawings.json"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--chart", "bars.csv", "--output", "out"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // Without this the files of the case before would still be there and be counted as written
        // by this one.
        fs::remove_all(standins::SystemPath(folder_ + "/out"));
        const ProgramRun run = Host(args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        std::vector<std::string> written;
        for (const auto& entry : fs::directory_iterator(standins::SystemPath(folder_ + "/out"))) {
            written.push_back(entry.path().filename().string());
        }
        // A directory iterator gives names in no set order, so they are sorted before they are
        // compared with the table.
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, c.written);
    }
}

TEST_F(HostProgram, PicturesTheDaysAskedForOrSaysThereAreNone) {
    // The same day as both ends gives that one day, so --to counts its own day in. The days on
    // either side have to be absent from the picture.
    ProgramRun run = Host(
        {"--chart", "bars.csv", "--from", "2024-03-05", "--to", "2024-03-05", "--output", "out"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string svg = Read("out/chart-1.svg");
    EXPECT_NE(svg.find("2024-03-05 to 2024-03-05"), std::string::npos);
    EXPECT_EQ(svg.find("2024-03-04"), std::string::npos);
    EXPECT_EQ(svg.find("2024-03-06"), std::string::npos);

    // The folder goes first, so that the last check of this test shows that the failed run did not
    // make it again. With no --to, the message names the range's end as "the last".
    fs::remove_all(standins::SystemPath(folder_ + "/out"));
    run = Host({"--chart", "bars.csv", "--from", "2024-04-01", "--output", "out"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "chart_host: chart-1: no bars on the days from 2024-04-01 to the last\n");
    EXPECT_FALSE(Exists("out"));
}

TEST_F(HostProgram, ABadBarsFileIsReportedWhereAndNothingIsWritten) {
    Write("bad.csv", "2024-03-04T09:30,100,101,99,100\n2024-03-04T09:31,100,101,99\n");
    // The good chart comes first, so the run has one chart it could have written; a fault in any
    // chart has to keep back the outputs of all.
    ProgramRun run = Host({"--chart", "bars.csv", "--chart", "bad.csv", "--output", "out"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err,
              "chart_host: bad.csv:2: the row has 4 fields, needs "
              "datetime,open,high,low,close[,volume]\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(Exists("out"));

    // An earlier run's outputs stay as they were.
    ASSERT_EQ(Host({"--chart", "bars.csv", "--output", "out"}).exit_code, 0);
    const std::string json = Read("out/drawings.json");
    run = Host({"--chart", "bars.csv", "--chart", "bad.csv", "--output", "out"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(Read("out/drawings.json"), json);
    // The earlier run had one chart only, so a second picture could come from nothing but the
    // failed run.
    EXPECT_FALSE(Exists("out/chart-2.svg"));
}

TEST_F(HostProgram, AnOutputThatCannotBeWrittenLeavesEveryOldOutputAndNoTemporary) {
    const ProgramRun first =
        Host({"--chart", "bars.csv", "--chart", "other.csv", "--output", "out"});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    // What the folder holds before any round. The rounds below compare with these bytes, not with
    // the output of the round before.
    const std::string svg1 = Read("out/chart-1.svg"), svg2 = Read("out/chart-2.svg");
    const std::string page1 = Read("out/chart-1.html"), page2 = Read("out/chart-2.html");
    const std::string report = Read("out/drawings.json");
    // Each output's place taken by a folder in turn: the report, written beside the SVGs while
    // the pages are finished; the second chart's page, which fails while the first one's is being
    // written; the first chart's page; the second chart's SVG, written beside the report.
    for (const std::string blocked :
         {"drawings.json", "chart-2.html", "chart-1.html", "chart-2.svg"}) {
        SCOPED_TRACE(blocked);
        const std::string place = folder_ + "/out/" + blocked;
        // The folder put in the output's place holds another folder, so it cannot be cleared away
        // as an empty one could. The old file has to go first, or no folder of that name could be
        // made.
        fs::remove(standins::SystemPath(place));
        fs::create_directories(standins::SystemPath(place + "/inner"));
        // The charts change places and one gets a colour, so that outputs of this run would differ
        // from the saved ones. With the same command as before, a replaced file could look like
        // one left alone.
        const ProgramRun run = Host({"--chart", "other.csv", "--color", "#00ff00", "--chart",
                                     "bars.csv", "--output", "out"});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.err,
                  "chart_host: out/" + blocked + ": cannot be written (a folder is in the way)\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Read("out/chart-1.svg"), svg1);
        // The blocked output is a folder in this round and has no old text to compare, so it is
        // left out. The first chart's picture is not among the blocked names and is compared in
        // each round.
        if (blocked != "chart-2.svg") {
            EXPECT_EQ(Read("out/chart-2.svg"), svg2);
        }
        if (blocked != "chart-1.html") {
            // The comparison is made inside EXPECT_TRUE, so a failure does not print two whole
            // pages.
            EXPECT_TRUE(Read("out/chart-1.html") == page1);
        }
        if (blocked != "chart-2.html") {
            EXPECT_TRUE(Read("out/chart-2.html") == page2);
        }
        if (blocked != "drawings.json") {
            EXPECT_EQ(Read("out/drawings.json"), report);
        }
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(standins::SystemPath(folder_ + "/out"))) {
            names.insert(entry.path().filename().string());
        }
        // The blocked name is still listed, now as a folder, so the count stays at five; a
        // temporary left by the failed run would show as an extra name.
        EXPECT_EQ(names, (std::set<std::string>{"chart-1.html", "chart-1.svg", "chart-2.html",
                                                "chart-2.svg", "drawings.json"}));
        // Puts the missing output back for the next round by repeating the first command. The next
        // round compares with the first run's bytes, so this works only as long as the same
        // command gives the same pages, pictures and report.
        fs::remove_all(standins::SystemPath(place));
        ASSERT_EQ(
            Host({"--chart", "bars.csv", "--chart", "other.csv", "--output", "out"}).exit_code, 0);
    }
}

// The CRC-32 of zlib and most tools, bit by bit.
std::uint32_t Crc32(const std::string& bytes) {
    // Starting from all ones makes leading zero bytes count. The end inverts again, so an empty
    // text gives 0.
    std::uint32_t crc = 0xffffffffu;
    for (const unsigned char byte : bytes) {
        // The loop reads the bytes as unsigned char; a plain char may be negative from 0x80 on and
        // would then change the upper bits as well.
        crc ^= byte;
        // 0u - (crc & 1u) is all ones when the lowest bit is set and zero when it is not, so the
        // polynomial is mixed in only when a 1 is shifted out, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Whether every output the report lists has the size and CRC-32 listed: the check a reader of the
// outputs makes to know that they are one run's.
bool OneRunsSet(const nlohmann::json& report, const std::function<std::string(std::string)>& read,
                std::string& why) {
    // at() throws when a key is missing, so a report without the list fails the test instead of
    // passing as one with nothing to check.
    for (const auto& output : report.at("outputs")) {
        const std::string bytes = read(output.at("file").get<std::string>());
        // Eight digits and the ending zero take nine of the sixteen bytes. The width matters as
        // the sums are compared as text: 0x1a2b has to read "00001a2b".
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(Crc32(bytes)));
        // The size is compared as well as the sum. A listed file that is gone reads as empty, so
        // it fails here unless it was listed with no bytes.
        if (bytes.size() != output.at("bytes").get<std::size_t>() ||
            output.at("crc32").get<std::string>() != crc) {
            // Set only on failure, for the first output that differs; after a success the string
            // still holds whatever it held before.
            why = output.at("file").get<std::string>() + " is not the run's";
            return false;
        }
    }
    return true;
}

TEST_F(HostProgram, TheReportListsItsSiblingsSoThatAMixedSetShows) {
    ASSERT_EQ(Host({"--chart", "bars.csv", "--chart", "other.csv", "--output", "out"}).exit_code,
              0);
    // The report lists bare file names, so the output folder is put in front here.
    const auto read = [&](const std::string& name) { return Read("out/" + name); };
    const nlohmann::json first = nlohmann::json::parse(Read("out/drawings.json"));
    std::vector<std::string> listed;
    for (const auto& output : first.at("outputs")) listed.push_back(output.at("file"));
    // The pages come first and then the pictures, both in chart order. The report does not list
    // itself.
    EXPECT_EQ(listed, (std::vector<std::string>{"chart-1.html", "chart-2.html", "chart-1.svg",
                                                "chart-2.svg"}));
    std::string why;
    EXPECT_TRUE(OneRunsSet(first, read, why)) << why;
    const std::string old_page = Read("out/chart-1.html");

    // A run stopped after its page was renamed into place, before the rest: the new page beside
    // the old report is found out.
    ASSERT_EQ(Host({"--chart", "bars.csv", "--color", "#00ff00", "--chart", "other.csv", "--output",
                    "out"})
                  .exit_code,
              0);
    const std::string new_page = Read("out/chart-1.html");
    // The rest proves something only if the two runs gave different pages, so the test stops here
    // if the colour made no difference.
    ASSERT_NE(new_page, old_page);
    // The mix is made the other way round, with the old page beside the new report. The check is
    // the same for both: the page's bytes are not those that the report lists.
    Write("out/chart-1.html", old_page);
    EXPECT_FALSE(OneRunsSet(nlohmann::json::parse(Read("out/drawings.json")), read, why));
    EXPECT_EQ(why, "chart-1.html is not the run's");

    // Outputs not written by the run are not listed as its own.
    ASSERT_EQ(Host({"--chart", "bars.csv", "--no-svg", "--output", "out"}).exit_code, 0);
    const nlohmann::json pages_only = nlohmann::json::parse(Read("out/drawings.json"));
    // Earlier runs used this folder for two charts with pictures, yet the list holds just the one
    // page that this run wrote.
    ASSERT_EQ(pages_only.at("outputs").size(), 1u);
    EXPECT_EQ(pages_only.at("outputs")[0].at("file"), "chart-1.html");
    EXPECT_TRUE(OneRunsSet(pages_only, read, why)) << why;
}

TEST_F(HostProgram, SweepsTheTemporariesOfAStoppedRunAndSaysSo) {
    // Opening a file for writing makes no folders, so the output folder has to be there before the
    // leftovers are written into it.
    fs::create_directories(standins::SystemPath(folder_ + "/out"));
    // The names this build's writer gives: mkstemp's six characters natively, the process and
    // the attempt on Windows (a process id that no live process has).
#if defined(_WIN32)
    const std::string suffix = "4000000001-0";
#else
    const std::string suffix = "Q7x2Za";
#endif
    // Names of outputs with a temporary's ending. chart-12 is beyond the one chart of this run, so
    // the sweep goes by the form of the name and not by the charts at hand.
    const std::vector<std::string> stale{"chart-1.svg.tmp-" + suffix, "drawings.json.tmp-" + suffix,
                                         "chart-12.html.tmp-" + suffix};
    // Each of these breaks one part of the form: notes.txt is no output of the host, "x" is no
    // ending that the writer gives, and chart-x has no number. Such files may be the user's own
    // and have to stay.
    const std::vector<std::string> kept{"notes.txt.tmp-" + suffix, "chart-1.svg.tmp-x",
                                        "chart-x.svg.tmp-" + suffix};
    for (const std::string& name : stale) Write("out/" + name, "left\n");
    for (const std::string& name : kept) Write("out/" + name, "mine\n");
    const ProgramRun run = Host({"--chart", "bars.csv", "--output", "out"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    for (const std::string& name : stale) {
        // The notice is looked for with its line end, as a line of its own for each file removed,
        // on standard output because the run itself succeeds.
        EXPECT_NE(run.out.find("chart_host: removed " + name +
                               ", left by a chart_host that was stopped\n"),
                  std::string::npos)
            << run.out;
        EXPECT_FALSE(Exists("out/" + name)) << name;
    }
    for (const std::string& name : kept) EXPECT_EQ(Read("out/" + name), "mine\n") << name;
}

#if !defined(_WIN32)
// A file-size limit makes the write fail, with the system's reason, instead of killing the run;
// nothing is replaced and no temporary is left.
TEST_F(HostProgram, AFileSizeLimitIsAFailedWriteNotAKill) {
    // A run without the limit first, so that there is a report that the failing run could damage.
    ASSERT_EQ(Host({"--chart", "bars.csv", "--output", "out"}).exit_code, 0);
    const std::string report = Read("out/drawings.json");
    // The shell takes the first word after its script as $0 and the rest as "$@", so the host's
    // path and options pass through unsplit. exec puts the host in the shell's place, which makes
    // the exit code the host's own. POSIX counts ulimit -f in units of 512 bytes, so 16 is 8 KiB.
    std::vector<std::string> args{"-c",
                                  "ulimit -f 16 && exec \"$0\" \"$@\"",
                                  BRK_CHART_HOST,
                                  "--study",
                                  BRK_FIXTURE_STUDY,
                                  "--study-name",
                                  "DayMarks",
                                  "--chart",
                                  "bars.csv",
                                  "--color",
                                  "#00ff00",
                                  "--output",
                                  "out"};
    const ProgramRun run = RunProgram({"/bin/sh", args, folder_, "", {}});
    // Going past the limit raises SIGXFSZ, which ends a process by default. An exit code of 1 with
    // the system's text for EFBIG shows that the write came back as an error instead.
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find("cannot be written (File too large)"), std::string::npos) << run.err;
    EXPECT_EQ(Read("out/drawings.json"), report);
    for (const auto& entry : fs::directory_iterator(folder_ + "/out")) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << entry.path();
    }
}
#endif

// A study named without a folder is a file in the current one, as every file the host is given;
// a system library of that name on the loader's search path is never taken for it.
TEST_F(HostProgram, AStudyNamedWithoutAFolderIsAFileInTheCurrentOne) {
    // The bare name is the point: the system's loader, given a name without a folder, looks along
    // its own search path and not simply in the current folder. The library is therefore copied to
    // where the host runs and named without a path.
    const std::string name = fs::path(BRK_FIXTURE_STUDY).filename().string();
    fs::copy_file(standins::SystemPath(BRK_FIXTURE_STUDY),
                  standins::SystemPath(folder_ + "/" + name));
    ProgramRun run =
        RunProgram({BRK_CHART_HOST,
                    {"--study", name, "--study-name", "DayMarks", "--chart", "bars.csv"},
                    standins::SystemPath(folder_),
                    "",
                    {}});
    EXPECT_EQ(run.exit_code, 0) << run.err;
#if defined(_WIN32)
    // A library that the loader would find by this name anywhere. No such file is in the test's
    // folder, so loading has to fail.
    const std::string system_library = "kernel32.dll";
#else
    const std::string system_library = "libc.so.6";
#endif
    run = RunProgram({BRK_CHART_HOST,
                      {"--study", system_library, "--chart", "bars.csv"},
                      standins::SystemPath(folder_),
                      "",
                      {}});
    EXPECT_EQ(run.exit_code, 1);
    // The text in the brackets is the system's and differs between systems, so the comparison
    // stops at the opening bracket.
    EXPECT_EQ(run.err.rfind(
                  "chart_host: " + system_library + ": cannot be loaded as a study library (", 0),
              0u)
        << run.err;
}

TEST_F(HostProgram, ALongUserNameInALoginFileIsShownWholeInAWellFormedSvg) {
    // Long, but within what a login may have: 600 bytes and the 13 of "/s3cret/zones" make 613,
    // below the limit of 1024 that a later test meets.
    const std::string user(600, 'u');
    Write("login.txt", user + "/s3cret/zones\n");
    const ProgramRun run = Host({"--chart", "bars.csv", "--login-file", "login.txt"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // With no --output the files go to the folder that the program runs in.
    const std::string svg = Read("chart-1.svg");
    EXPECT_TRUE(WellFormed(svg));
    EXPECT_NE(svg.find(user + "/********/zones"), std::string::npos);
    EXPECT_EQ(svg.find("s3cret"), std::string::npos);
}

TEST_F(HostProgram, ReportsRefusedRequestsAndCommandLineMistakes) {
    // This password makes the fixture study send its requests with record version 1, as the
    // refusals below show. Refused requests do not fail the run: it exits with 0 and the report
    // gives the reason for each.
    Write("login.txt", "u/wrong-version/z");
    ProgramRun run = Host({"--chart", "bars.csv", "--login-file", "login.txt"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto json = nlohmann::json::parse(Read("drawings.json"));
    ASSERT_EQ(json["requests"].size(), 3u);
    EXPECT_EQ(json["requests"][0]["added"], false);
    EXPECT_EQ(json["requests"][0]["refused"], "RecordVersion 1 is not 1764");
    EXPECT_EQ(json["zones_drawn"], 0);
    EXPECT_NE(run.out.find("0 zones drawn (3 drawing requests, 3 refused)"), std::string::npos);

    run = Host({"--chart", "bars.csv", "--login-file", "none.txt"});
    EXPECT_EQ(run.exit_code, 1);
    // The system's text for a missing file is asked for, not written out, as its wording depends
    // on the platform.
    EXPECT_EQ(run.err, "chart_host: none.txt: the login file cannot be opened (" +
                           standins::ErrnoText(ENOENT) + ")\n");
    // Some systems let a folder be opened and fail only when it is read, so this case has a
    // message of its own.
    fs::create_directories(standins::SystemPath(folder_ + "/folder.txt"));
    run = Host({"--chart", "bars.csv", "--login-file", "folder.txt"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(
        run.err,
        "chart_host: folder.txt: the login file cannot be read (it is a folder, not a file)\n");
    // A study library that does not load says the system's reason.
    run = RunProgram({BRK_CHART_HOST,
                      {"--study", "none.dll", "--chart", "bars.csv"},
                      standins::SystemPath(folder_),
                      "",
                      {}});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err.rfind("chart_host: none.dll: cannot be loaded as a study library (", 0), 0u)
        << run.err;
    // Empty brackets would mean that the system's reason was lost on the way.
    EXPECT_EQ(run.err.find("library ()"), std::string::npos) << run.err;
    run = Host({"--chart", "bars.csv", "--password", "x"});
    // 2 stands for a mistake on the command line, 1 for a run that failed, as with the missing
    // files above.
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "chart_host: unknown option --password\ntry chart_host --help\n");
    run = RunProgram({BRK_CHART_HOST, {"--help"}, standins::SystemPath(folder_), "", {}});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out.rfind("usage: chart_host --study LIBRARY", 0), 0u);
}

#if !defined(_WIN32)
// A login that comes late on standard input, as one typed at the terminal does, is no part of
// the time taken to load the bars.
TEST_F(HostProgram, TheTimeALoginTakesToComeIsNotCountedAsLoadingTheBars) {
    const std::string typed = folder_ + "/typed";
    // mkfifo fails when the name is taken, so nothing may leave a "typed" in the folder before
    // this test.
    ASSERT_EQ(mkfifo(typed.c_str(), 0600), 0);
    // Started without waiting for its end, since the host and this test have to run side by side:
    // opening a pipe for reading waits for a writer, and the writer is the block below.
    standins::testing::ChildProcess host({BRK_CHART_HOST,
                                          {"--study", BRK_FIXTURE_STUDY, "--study-name", "DayMarks",
                                           "--chart", "bars.csv", "--login-file", "-"},
                                          folder_,
                                          typed,
                                          {}});
    constexpr double kTyping = 0.4;  // seconds
    {
        std::ofstream typing(typed);  // opens once the host has its end open
        std::this_thread::sleep_for(std::chrono::duration<double>(kTyping));
        // The block's end closes the pipe, which gives the host the end of its input.
        typing << "trader/s3cret/zones\n";
    }
    const ProgramRun& run = host.Wait();
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::size_t at = run.out.find("(bars ");
    // Without this check a missing text would make at + 6 a meaningless place. "(bars " has six
    // characters, so the number starts at at + 6, and stod reads up to the first character that is
    // no part of it. Had the wait been counted, the time would be at least 0.4.
    ASSERT_NE(at, std::string::npos) << run.out;
    EXPECT_LT(std::stod(run.out.substr(at + 6)), kTyping) << run.out;
}
#endif

// Every program of the stand-ins answers --help, -h and --version on standard output, and a
// mistake with one line and where to look, on standard error.
TEST(EveryProgram, AnswersHelpAndVersionAndSaysAMistakeInOneLine) {
    const struct {
        const char* name;
        const char* path;
        std::vector<std::string> mistake;  // a wrong command line other than an unknown option
        const char* says;                  // what the mistake's line says
    } programs[] = {
        {"chart_host", BRK_CHART_HOST, {"--chart"}, "--chart needs a value"},
        {"zone_admin", BRK_ZONE_ADMIN, {"frobnicate"}, "unknown command \"frobnicate\""},
        {"make_sample_data", BRK_MAKE_SAMPLE_DATA, {"--days", "0"}, "\"0\" is not a whole"},
        {"show_defaults", BRK_SHOW_DEFAULTS, {}, "give one study library"},
        {"brackmoor_check", BRK_BRACKMOOR_CHECK, {"install"}, "install needs the study"},
    };
    const std::string folder = std::string(BRK_SCRATCH) + "/program";
    // These tests do not use the fixture, so they make the working folder themselves and can run
    // alone.
    fs::create_directories(standins::SystemPath(folder));
    const auto run = [&](const char* path, std::vector<std::string> args) {
        return RunProgram({path, std::move(args), standins::SystemPath(folder), "", {}});
    };
    for (const auto& program : programs) {
        const std::string name = program.name;
        for (const char* help : {"--help", "-h"}) {
            const ProgramRun shown = run(program.path, {help});
            EXPECT_EQ(shown.exit_code, 0) << name << " " << help;
            EXPECT_EQ(shown.out.rfind("usage:", 0), 0u) << name << " " << help << ": " << shown.out;
            EXPECT_EQ(shown.err, "") << name;
            // One voice: the shell's layout, none of the parser's stock phrases.
            const std::string& text = shown.out;
            EXPECT_NE(text.find("\n  -h, --help              shows this text\n"
                                "  --version               shows the program's version\n"),
                      std::string::npos)
                << name << ": " << text;
            // The last paragraph starts after the last empty line. Its line ends become spaces, so
            // that a sentence is found wherever it was wrapped; the final line end becomes the
            // space after the full stop expected below.
            std::string last = text.substr(text.rfind("\n\n") + 2);
            std::replace(last.begin(), last.end(), '\n', ' ');
            EXPECT_EQ(last.rfind("Exit status: 0 ", 0), 0u) << name << ": " << last;
            EXPECT_TRUE(last.ends_with(", 2 for a mistake on the command line. ")) << name;
            for (const char* stock : {"OPTIONS", "SUBCOMMAND", "REQUIRED", "Positionals",
                                      "Print this help", "TEXT", "INT"}) {
                EXPECT_EQ(text.find(stock), std::string::npos) << name << ": " << stock;
            }
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);) {
                EXPECT_LE(line.size(), 80u) << name << ": " << line;
            }
        }
        const ProgramRun version = run(program.path, {"--version"});
        EXPECT_EQ(version.exit_code, 0) << name;
        // The number in brackets is the record version that the host asks of a drawing request; a
        // request with another one is refused.
        EXPECT_EQ(version.out, name + " 1.0.0 (study interface 1764)\n");
        EXPECT_EQ(version.err, "") << name;

        const ProgramRun unknown = run(program.path, {"--bogus"});
        EXPECT_EQ(unknown.exit_code, 2) << name;
        EXPECT_EQ(unknown.err, name + ": unknown option --bogus\ntry " + name + " --help\n");
        EXPECT_EQ(unknown.out, "") << name;

        const ProgramRun wrong = run(program.path, program.mistake);
        EXPECT_EQ(wrong.exit_code, 2) << name;
        EXPECT_EQ(wrong.err.rfind(name + ": ", 0), 0u) << wrong.err;
        EXPECT_NE(wrong.err.find(program.says), std::string::npos) << wrong.err;
        // Two line ends: one for the message and one for the line that says where to look.
        EXPECT_EQ(std::count(wrong.err.begin(), wrong.err.end(), '\n'), 2) << wrong.err;
        EXPECT_TRUE(wrong.err.ends_with("\ntry " + name + " --help\n")) << wrong.err;
    }
}

// An argument that a program does not take is named in the same words by every program.
TEST(EveryProgram, NamesAnArgumentItDoesNotTakeInTheSameWords) {
    // Programs that take a command call a stray first word an unknown command; a word too many
    // elsewhere is an unexpected argument. brackmoor_check is listed twice because it can meet
    // both.
    const struct {
        const char* name;
        const char* path;
        std::vector<std::string> args;
        const char* says;
    } programs[] = {
        {"chart_host",
         BRK_CHART_HOST,
         {"--study", "x.dll", "--chart", "a.csv", "stray"},
         "unexpected argument \"stray\""},
        {"make_sample_data",
         BRK_MAKE_SAMPLE_DATA,
         {"--bars", "b.csv", "stray"},
         "unexpected argument \"stray\""},
        {"brackmoor_check",
         BRK_BRACKMOOR_CHECK,
         {"contract", "x.dll", "stray"},
         "unexpected argument \"stray\""},
        {"show_defaults", BRK_SHOW_DEFAULTS, {"x.dll", "stray"}, "unexpected argument \"stray\""},
        {"brackmoor_check", BRK_BRACKMOOR_CHECK, {"stray"}, "unknown command \"stray\""},
        {"zone_admin", BRK_ZONE_ADMIN, {"--folder", ".", "stray"}, "unknown command \"stray\""},
    };
    const std::string folder = std::string(BRK_SCRATCH) + "/program";
    fs::create_directories(standins::SystemPath(folder));
    for (const auto& program : programs) {
        const ProgramRun run =
            RunProgram({program.path, program.args, standins::SystemPath(folder), "", {}});
        const std::string name = program.name;
        // This test makes none of the files named in the table. An exit code of 2 and not 1 shows
        // that the command line is judged before any of them is opened.
        EXPECT_EQ(run.exit_code, 2) << name;
        EXPECT_EQ(run.err, name + ": " + program.says + "\ntry " + name + " --help\n");
        EXPECT_EQ(run.out, "") << name;
    }
}

// A path from the root ("/tmp/x", as Wine's programs get the files of the Linux side) is an
// argument, never an option written the Windows way.
TEST(EveryProgram, TakesAPathFromTheRootAsAnArgument) {
    const std::string folder = std::string(BRK_SCRATCH) + "/program/from_root";
    // Emptied first, so that the two files named below are surely missing.
    fs::remove_all(standins::SystemPath(folder));
    fs::create_directories(standins::SystemPath(folder));
    const auto run = [&](const char* path, std::vector<std::string> args) {
        return RunProgram({path, std::move(args), standins::SystemPath(folder), "", {}});
    };
    ProgramRun checked = run(BRK_ZONE_ADMIN, {"check", folder + "/none.csv"});
    // A path taken for an option would be a mistake on the command line and give 2. With 1 and the
    // path in the message, the program took it as a file and looked for it.
    EXPECT_EQ(checked.exit_code, 1);
    EXPECT_EQ(checked.err.rfind(folder + "/none.csv: no such file\n", 0), 0u) << checked.err;
    checked = run(BRK_SHOW_DEFAULTS, {folder + "/none.dll"});
    EXPECT_EQ(checked.exit_code, 1);
    EXPECT_EQ(checked.err.rfind("show_defaults: " + folder + "/none.dll: cannot be loaded", 0), 0u)
        << checked.err;
}

// An input with no line end (a device, a binary) ends the run at once with the limit it broke,
// and the logins of a BOM-starting file read as written.
TEST_F(HostProgram, ReadsNoEndlessLineAndTakesAByteOrderMark) {
    for (const char* endless : {"/dev/zero", "zeros.bin"}) {
        // 6 << 20 is 6291456 zero bytes, more than the 4194304 that a line may have and far more
        // than a login's 1024. The file stays for the zone_admin runs below.
        if (std::string(endless) == "zeros.bin") Write(endless, std::string(6 << 20, '\0'));
        ProgramRun run = Host({"--chart", "bars.csv", "--login-file", endless});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.err, std::string("chart_host: ") + endless +
                               ":1: the login is longer than 1024 bytes, the most the reader "
                               "takes\n");
        run = Host({"--chart", endless});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.err, std::string("chart_host: ") + endless +
                               ":1: the line is longer than 4 MiB (4194304 bytes)\n");
    }
    // zone_admin's password on standard input, which no login text could carry.
    for (const std::string& endless : {std::string("/dev/zero"), folder_ + "/zeros.bin"}) {
        const ProgramRun run =
            RunProgram({BRK_ZONE_ADMIN,
                        {"--folder", standins::SystemPath(folder_), "add-user", "ann", "--zones",
                         "es", "--allow-missing-zones", "--iterations", "100000"},
                        standins::SystemPath(folder_),
                        endless,
                        {}});
        EXPECT_EQ(run.exit_code, 1);
        // 1017 agrees with the login's limit of 1024 bytes: "ann/" before the password and "/es"
        // after it take seven.
        EXPECT_NE(run.err.find("the password is longer than a login text can carry (at most 1017"),
                  std::string::npos)
            << run.err;
        // The password is refused before the user is stored, so no list of users appears.
        EXPECT_FALSE(Exists("users.txt"));
    }
    // Both the mark at the start and the "\r\n" at the end have to go, or they would become part
    // of the user's name and of the last field.
    Write("login.txt", "\xEF\xBB\xBFtrader/s3cret/zones\r\n");
    Write("marked.csv", "\xEF\xBB\xBF" + Read("bars.csv"));
    const ProgramRun run = Host({"--chart", "marked.csv", "--login-file", "login.txt"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto json = nlohmann::json::parse(Read("drawings.json"));
    EXPECT_NE(json.dump().find("trader/********/zones"), std::string::npos) << json.dump();
    EXPECT_EQ(json.dump().find("\\ufeff"), std::string::npos);
}

// What a program quotes of its input in a message shows the input's control characters escaped:
// a terminal acts on none of them.
TEST(EveryProgram, ShowsTheControlCharactersOfItsInputEscaped) {
    const std::string folder = std::string(BRK_SCRATCH) + "/program/controls";
    fs::remove_all(standins::SystemPath(folder));
    fs::create_directories(standins::SystemPath(folder + "/zones"));
    // The literals are split because a hex escape takes all the hex digits that follow: in
    // "\x9b6n" the 6 would be read as part of the escape. The text holds a lone byte 0x9b, which
    // is not valid UTF-8, and the same control as the valid pair c2 9b.
    const std::string raw =
        "\x1b]0;owned\x07\x1b[2J\x9b"
        "6n\xc2\x9b"
        "6n\x7f";
    const std::string shown = "\\x1b]0;owned\\x07\\x1b[2J\\x9b6n\\u009b6n\\x7f";
    // An argument reaches a Windows program as UTF-8 from its wide command line, where ill-formed
    // bytes cannot be: there, controls alone.
    const std::string argument =
        "\x1b]0;owned\x07\x1b[2J\xc2\x9b"
        "6n\x7f";
    const std::string argument_shown = "\\x1b]0;owned\\x07\\x1b[2J\\u009b6n\\x7f";
    // The zero byte is added as a string with its length given, since a plain "\0" would end at
    // once and add nothing. It shows as \x00 at the end of the fifth field.
    std::ofstream(standins::SystemPath(folder + "/bars.csv"), std::ios::binary)
        << "2024-03-04T09:30,1,2,0," << raw << std::string("\0", 1) << "\n";
    std::ofstream(standins::SystemPath(folder + "/zones/es.csv"), std::ios::binary)
        << "date,top1,bottom1\n2026-12-22,1," << raw << "\n";
    // Input of both kinds, from files and from arguments: the rows that read a file expect the
    // longer text, and the rows with the control text on the command line expect the other.
    const struct {
        const char* program;
        std::vector<std::string> args;
        std::string says;
    } runs[] = {
        {BRK_CHART_HOST,
         {"--study", standins::SystemPath(BRK_FIXTURE_STUDY), "--study-name", "DayMarks", "--chart",
          "bars.csv"},
         "field 5 (close) \"" + shown + "\\x00\" is not a number"},
        {BRK_CHART_HOST,
         {"--study", "x.dll", "--chart", "b.csv", "--width", argument},
         argument_shown},
        {BRK_ZONE_ADMIN, {"check", "zones/es.csv"}, "bottom of zone 1 \"" + shown + "\""},
        {BRK_ZONE_ADMIN, {argument}, argument_shown},
        {BRK_MAKE_SAMPLE_DATA, {"--bars", "b.csv", "--start", argument}, argument_shown},
        {BRK_SHOW_DEFAULTS, {"--" + argument}, argument_shown},
    };
    for (const auto& r : runs) {
        const ProgramRun run =
            RunProgram({r.program, r.args, standins::SystemPath(folder), "", {}});
        // Bad files and bad command lines end with different codes, so only success is ruled out
        // here.
        EXPECT_NE(run.exit_code, 0) << r.says;
        EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err;
        // The byte 0x9b stands for two cases, alone and as the second half of c2 9b. The line end
        // is not in the list, as the messages themselves end with one.
        for (const char control : {'\x1b', '\x07', '\0', '\x7f', '\x9b'}) {
            EXPECT_EQ(run.err.find(control), std::string::npos) << run.err;
        }
    }
}

// make_sample_data writes only what the chart host reads as it was meant (days of the years 1900
// to 9999, a sample that fits), and never one output over the other.
TEST(MakeSampleData, RefusesDaysPastTheCalendarTooManyBarsAndOneFileForBoth) {
    const std::string folder = std::string(BRK_SCRATCH) + "/sample_mistakes";
    fs::remove_all(standins::SystemPath(folder));
    // This folder lets one file be named by different paths, such as "./sub/../x.csv" for x.csv.
    fs::create_directories(standins::SystemPath(folder + "/sub"));
    const auto run = [&](std::vector<std::string> args) {
        return RunProgram(
            {BRK_MAKE_SAMPLE_DATA, std::move(args), standins::SystemPath(folder), "", {}});
    };
    // Each row breaks one limit. From Thursday 9999-12-30 only that day and Friday are left, hence
    // "there are 2". 2000000 days of 1440 bars make 2880000000, which is more than a signed 32-bit
    // number can hold, so the product needs a wider type to be compared with the limit at all.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } refused[] = {
        {{"--bars", "b.csv", "--days", "100000000"},
         "100000000 trading days from 2024-03-04 run past 9999-12-31 (there are "},
        {{"--bars", "b.csv", "--start", "9999-12-30", "--days", "5"},
         "5 trading days from 9999-12-30 run past 9999-12-31 (there are 2)"},
        {{"--bars", "b.csv", "--start", "1899-12-30"}, "--start: 1899-12-30 is outside the years"},
        {{"--bars", "b.csv", "--start", "1900-01-01", "--days", "2000000", "--bars-per-day",
          "1440"},
         "2880000000 bars are more than a sample holds (100000000)"},
        {{"--bars", "x.csv", "--zones", "x.csv"}, "--bars and --zones name the same file (x.csv)"},
        {{"--bars", "x.csv", "--zones", "./sub/../x.csv"}, "name the same file"},
        {{"--bars", "x.csv", "--zones", folder + "/x.csv"}, "name the same file"},
        {{"--bars", "sub/x.csv", "--zones", "sub//x.csv"}, "name the same file"},
    };
    for (const auto& c : refused) {
        const ProgramRun refusal = run(c.args);
        EXPECT_EQ(refusal.exit_code, 2) << c.says;
        EXPECT_NE(refusal.err.find(c.says), std::string::npos) << refusal.err;
        EXPECT_TRUE(refusal.err.ends_with("\ntry make_sample_data --help\n")) << refusal.err;
    }
    // The refusals have to come before any writing: not one of the files named in the table may
    // exist now.
    EXPECT_TRUE(fs::is_empty(standins::SystemPath(folder + "/sub")));
    EXPECT_FALSE(fs::exists(standins::SystemPath(folder + "/b.csv")));
    EXPECT_FALSE(fs::exists(standins::SystemPath(folder + "/x.csv")));

    // Once the file is there, a name of it in another case is the same file where names are
    // compared so.
    ASSERT_EQ(run({"--bars", "x.csv"}).exit_code, 0);
#if defined(_WIN32)
    EXPECT_EQ(run({"--bars", "x.csv", "--zones", "X.CSV"}).exit_code, 2);
#endif
    // The last days of the calendar, to the last.
    const ProgramRun last = run({"--bars", "b.csv", "--zones", "z.csv", "--start", "9999-12-27",
                                 "--days", "5", "--bars-per-day", "2"});
    // 9999-12-27 is a Monday, so five days end exactly on Friday, the 31st, with none to spare.
    ASSERT_EQ(last.exit_code, 0) << last.err;
    std::ifstream bars(standins::SystemPath(folder + "/b.csv"), std::ios::binary);
    // The extra brackets around the first argument keep this from being read as the declaration of
    // a function.
    const std::string text((std::istreambuf_iterator<char>(bars)), {});
    EXPECT_EQ(text.find('?'), std::string::npos);
    // Two bars a day fall at 09:30 and 09:31, so this is the very last one. The line end in front
    // ties the date to the start of a row.
    EXPECT_NE(text.find("\n9999-12-31T09:31,"), std::string::npos) << text;
}

}  // namespace
}  // namespace bz::chart_host
