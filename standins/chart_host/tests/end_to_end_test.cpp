// The whole road on the real artefacts: the chart_host program runs BrackmoorZones, which loads
// BRKZoneReader from "\Brackmoor\" on the current drive, on sample bars and a zone file for them.
// Under Wine the drives are letters of the prefix; natively BRACKMOOR_DRIVE_ROOT stands in.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "standins/chart_host/programs/sample_data.h"
#include "standins/chart_host/tests/run_program.h"
#include "standins/common/day_serial.h"
#include "standins/common/system_path.h"
#include "standins/common/testing/drive_mapping_check.h"

namespace bz::chart_host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ProgramRun;
using testing::RunProgram;

// These two size the sample and most expected counts, but some expected texts spell the result
// out: "480 bars, 4 days, 12 zones", the dates up to 2024-03-07 and "zones_drawn": 36. Change them
// together.
constexpr int kDays = 4;
constexpr int kZonesPerDay = 3;

struct Login {
    std::string user, password, zone_file;
};

// Splits at the first and the last slash, so a password may itself hold slashes: "a/b/c/d" gives
// user a, password b/c and zone file d. The text needs at least two slashes.
Login DefaultLogin() {
    const std::string text = BRK_DEFAULT_LOGIN;
    const std::size_t first = text.find('/'), last = text.rfind('/');
    return {text.substr(0, first), text.substr(first + 1, last - first - 1), text.substr(last + 1)};
}

// A file that cannot be opened reads as an empty string, not as an error, so a caller that needs
// the file must check for that. Binary mode keeps line ends as they are for the byte comparisons.
std::string Read(const std::string& path) {
    std::ifstream file(standins::SystemPath(path), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Makes the parent folders first, since opening a stream does not. The temporary stream is closed
// at the end of its statement, so a program started next sees the whole text.
void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(standins::SystemPath(path)).parent_path());
    std::ofstream(standins::SystemPath(path), std::ios::binary) << text;
}

// 4 days of 120 bars make 480 bars, and bar 120 is the first of day 2. The test that removes an
// instance after 130 bars counts on that boundary.
SampleShape Sample() {
    SampleShape shape;
    shape.first_day = *standins::ParseIsoDate("2024-03-04");
    shape.days = kDays;
    shape.bars_per_day = 120;
    shape.zones_per_day = kZonesPerDay;
    return shape;
}

// A drive: a folder, and how a program whose current directory is on it names that directory.
struct Drive {
    char letter;
    std::string folder;
    std::string Directory() const {
#if defined(_WIN32)
        return std::string(1, letter) + ":\\work";
#else
        return folder + "/work";
#endif
    }
    // How the host names the drive, and the reader's path on it.
    std::string Name() const {
#if defined(_WIN32)
        // Upper case, as the expected messages name the drive, while `letter` is lower case: 'm'
        // gives "M:".
        return std::string(1, static_cast<char>(std::toupper(letter))) + ":";
#else
        return folder;
#endif
    }
    std::string Reader() const {
#if defined(_WIN32)
        return Name() + "\\Brackmoor\\BRKZoneReader.dll";
#else
        return folder + "/Brackmoor/BRKZoneReader.dll";
#endif
    }
};

#if defined(_WIN32)
// A literal and not a constant, so that it joins the neighbouring string literals in the command
// the host is expected to print.
#define BRK_PROGRAM_SUFFIX ".exe"
#else
#define BRK_PROGRAM_SUFFIX ""
#endif

// The JSON page data of a chart page.
json PageData(const std::string& page) {
    // The page must hold this tag exactly as written, attributes in this order. The closing tag is
    // searched for from the end of the opening one, so scripts earlier in the page do not matter.
    const std::string start = "<script type=\"application/json\" id=\"brk-data\">";
    const std::size_t from = page.find(start) + start.size();
    return json::parse(page.substr(from, page.find("</script>", from) - from));
}

// Each test starts from freshly installed drives, runs the host through Host and reads what it
// wrote through Report or Read, with ZoneRows giving the expected prices. All tests use the same
// drive and scratch folders, so two running at once would delete each other's files.
class EndToEnd : public ::testing::Test {
  protected:
    // Drives m and n hold the reader with a users file and a zone file; drive o holds none.
    void SetUp() override {
        scratch_ = std::string(BRK_SCRATCH) + "/end_to_end";
        for (const Drive& drive : {kWithReader, kOtherDrive, kNoReader}) {
            // Checked before anything is deleted: when a letter does not lead to its folder, the
            // assertion leaves SetUp here and the test body does not run.
            const std::string problem =
                standins::testing::DriveMappingProblem(drive.letter, drive.folder);
            ASSERT_EQ(problem, "");
            // Clears what an earlier test left, such as a zone file it removed or a users file
            // that already holds the user. The work folder is kept.
            fs::remove_all(standins::SystemPath(drive.folder + "/Brackmoor"));
            fs::create_directories(standins::SystemPath(drive.folder + "/work"));
        }
        const SampleData sample = MakeSampleData(Sample());
        Write(scratch_ + "/bars.csv", sample.bars_csv);
        // The text of the zone file, not its path. It must be set before InstallReader, which
        // writes it to the drive; ZoneRows later parses the same text for the expected values.
        zone_file_ = sample.zone_file;
        for (const Drive& drive : {kWithReader, kOtherDrive}) InstallReader(drive);
    }

    // Lays out a Brackmoor folder as the reader expects it: the library, the zone file under
    // zones, and users.txt, which the admin program makes, so the login passes through the same
    // code as a real one.
    void InstallReader(const Drive& drive) {
        const std::string folder = drive.folder + "/Brackmoor";
        fs::create_directories(standins::SystemPath(folder + "/zones"));
        fs::copy_file(standins::SystemPath(BRK_READER_LIBRARY),
                      standins::SystemPath(folder + "/BRKZoneReader.dll"),
                      fs::copy_options::overwrite_existing);
        const Login login = DefaultLogin();
        Write(folder + "/zones/" + login.zone_file + ".csv", zone_file_);
        // The password reaches the admin program through its input, not its arguments, and the
        // file is removed as soon as the user is added.
        Write(scratch_ + "/password.txt", login.password + "\n");
        const ProgramRun added =
            RunProgram({BRK_ZONE_ADMIN,
                        {"--folder", standins::SystemPath(folder), "add-user", login.user,
                         "--zones", login.zone_file, "--iterations", "100000"},
                        standins::SystemPath(scratch_),
                        scratch_ + "/password.txt",
                        {}});
        ASSERT_EQ(added.exit_code, 0) << added.err;
        fs::remove(standins::SystemPath(scratch_ + "/password.txt"));
        // The users file must not hold the password as it was typed.
        ASSERT_EQ(Read(folder + "/users.txt").find(login.password), std::string::npos);
    }

    // Runs the host on `drive` with the bars file for every --chart "bars"; writes to "out".
    ProgramRun Host(const Drive& drive, std::vector<std::string> args) {
        for (std::string& arg : args) {
            if (arg == "bars") arg = standins::SystemPath(scratch_ + "/bars.csv");
        }
        // Put before the test's own options, so a test lists just its charts and instances, with
        // the options that follow each of them.
        args.insert(args.begin(), {"--study", standins::SystemPath(BRK_STUDY_LIBRARY), "--output",
                                   standins::SystemPath(drive.folder + "/work/out")});
        // Without this, a run that wrote nothing could pass on the files of the run before, as
        // some tests call Host twice.
        fs::remove_all(standins::SystemPath(drive.folder + "/work/out"));
        // The program starts in the drive's work folder, which is why a test can name its login
        // file plainly as "login.txt".
        return RunProgram({BRK_CHART_HOST,
                           args,
                           drive.Directory(),
                           "",
                           {{"BRACKMOOR_DRIVE_ROOT", drive.folder}}});
    }
    // Throws when the report is missing or cut short, so the tests assert the exit code first.
    json Report(const Drive& drive) const {
        return json::parse(Read(drive.folder + "/work/out/drawings.json"));
    }

    // The zone file's rows: day serial, then top and bottom of each zone.
    std::vector<std::vector<double>> ZoneRows() const {
        std::vector<std::vector<double>> rows;
        std::istringstream lines(zone_file_);
        std::string line;
        std::getline(lines, line);  // header
        while (std::getline(lines, line)) {
            std::vector<double> row{
                static_cast<double>(*standins::ParseIsoDate(line.substr(0, 10)))};
            // Skips the ten characters of the date and the comma after it. With three zones a row
            // ends up with 1 + 2 * 3 = 7 numbers.
            std::istringstream fields(line.substr(11));
            for (std::string field; std::getline(fields, field, ',');)
                row.push_back(std::stod(field));
            rows.push_back(row);
        }
        return rows;
    }

    const Drive kWithReader{'m', std::string(BRK_SCRATCH) + "/drives/drive-m"};
    const Drive kOtherDrive{'n', std::string(BRK_SCRATCH) + "/drives/drive-n"};
    const Drive kNoReader{'o', std::string(BRK_SCRATCH) + "/drives/drive-o"};
    std::string scratch_;
    std::string zone_file_;
};

TEST_F(EndToEnd, DrawsTheZonesOfEachDayOfTheZoneFile) {
    const ProgramRun run = Host(kWithReader, {"--chart", "bars"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // A search from the back limited to position 0 means "starts with", so the host may print more
    // after this.
    EXPECT_EQ(run.out.rfind("chart_host: 1 chart, 480 bars, 4 days, 12 zones drawn (12 drawing "
                            "requests, 0 refused)",
                            0),
              0u)
        << run.out;
    const json report = Report(kWithReader);
    const json& requests = report["requests"];
    const auto rows = ZoneRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kDays));
    ASSERT_EQ(requests.size(), static_cast<std::size_t>(kDays * kZonesPerDay));
    // The first drawing number must therefore be 2 or more, and each one after it higher than the
    // last.
    std::int64_t previous_number = 1;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const json& r = requests[i];
        // Requests come day by day, and zone by zone within a day: request 7 is row 2, zone 1,
        // whose prices are row[3] and row[4].
        const auto& row = rows[i / kZonesPerDay];
        const std::size_t zone = i % kZonesPerDay;
        EXPECT_EQ(r["added"], true);
        EXPECT_EQ(r["chart"], 1);
        EXPECT_EQ(r["first_date_time"], row[0]) << i;
        // A rectangle covers one whole day, from the day's serial to the next.
        EXPECT_EQ(r["second_date_time"], row[0] + 1) << i;
        // Compared as floats: the file's decimal is narrowed the same way first, since as a double
        // it would differ in the last digits.
        EXPECT_EQ(r["first_price"].get<float>(), static_cast<float>(row[1 + 2 * zone])) << i;
        EXPECT_EQ(r["second_price"].get<float>(), static_cast<float>(row[2 + 2 * zone])) << i;
        EXPECT_EQ(r["first_color"], 255);
        EXPECT_EQ(r["second_color"], 255);
        // The 32-bit and the native run are held to the same size and version, so a change to the
        // record's layout in either build shows here.
        EXPECT_EQ(r["record_size"], 1016);
        EXPECT_EQ(r["record_version"], 1764);
        EXPECT_EQ(r["integers"],
                  json::parse(R"({"8": 0, "40": 0, "284": 12, "288": 1, "292": 3})"));
        EXPECT_GT(r["drawing_number"].get<std::int64_t>(), previous_number);
        previous_number = r["drawing_number"];
    }
    EXPECT_EQ(report["charts"][0]["drawings_on_chart"].size(), requests.size());
    // Closed on the last call: no handle held, the counts of the last open kept.
    EXPECT_EQ(report["charts"][0]["instances"][0]["storage"], json::array({0, 0, -1, kDays, 3, 0}));

    const std::string svg = Read(kWithReader.folder + "/work/out/chart-1.svg");
    std::size_t zones = 0;
    for (std::size_t at = svg.find("class=\"zone\""); at != std::string::npos;
         at = svg.find("class=\"zone\"", at + 1)) {
        ++zones;
    }
    EXPECT_EQ(zones, requests.size());
    const Login login = DefaultLogin();
    // The password may not turn up in anything the host prints or writes. The chart shows the
    // login with the password masked, whatever its length.
    for (const std::string& text :
         {run.out, run.err, svg, Read(kWithReader.folder + "/work/out/drawings.json")}) {
        EXPECT_EQ(text.find(login.password), std::string::npos);
    }
    EXPECT_NE(svg.find(login.user + "/********/" + login.zone_file), std::string::npos);
    const json& instance = report["charts"][0]["instances"][0];
    EXPECT_EQ(instance["zones_drawn"], kDays * kZonesPerDay);
    // The key is absent, not empty, when zones were drawn.
    EXPECT_EQ(instance.count("no_zones_reason"), 0u);
    EXPECT_EQ(run.err, "");
}

TEST_F(EndToEnd, DrawsTheSameWithTheCurrentDirectoryOnAnotherDrive) {
    ASSERT_EQ(Host(kWithReader, {"--chart", "bars"}).exit_code, 0);
    const ProgramRun run = Host(kOtherDrive, {"--chart", "bars"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(Report(kOtherDrive)["zones_drawn"], kDays * kZonesPerDay);
    // Equal byte for byte, so nothing in the report may depend on the drive the host ran from.
    EXPECT_EQ(Read(kOtherDrive.folder + "/work/out/drawings.json"),
              Read(kWithReader.folder + "/work/out/drawings.json"));
}

TEST_F(EndToEnd, WithoutTheReaderNothingIsDrawnAndTheChartStillRenders) {
    const ProgramRun run = Host(kNoReader, {"--chart", "bars"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json report = Report(kNoReader);
    EXPECT_EQ(report["zones_drawn"], 0);
    EXPECT_TRUE(report["requests"].empty());
    // All still zero: no open was tried. A refused open, as with a wrong password, sets the second
    // number to 1 instead.
    EXPECT_EQ(report["charts"][0]["instances"][0]["storage"], json::parse("[0, 0, 0, 0, 0, 0]"));
    const std::string svg = Read(kNoReader.folder + "/work/out/chart-1.svg");
    // The group's opening tag directly followed by a line shows that candles were drawn, not just
    // an empty group.
    EXPECT_NE(svg.find("<g class=\"candles\">\n<line"), std::string::npos);
    EXPECT_EQ(svg.find("class=\"zone\""), std::string::npos);

    // Why, per instance: on standard error, in the report and in the page.
    const std::string reason =
        "there is no zone reader at " + kNoReader.Reader() +
        ": the study looks for it in \\Brackmoor\\ on the drive of the current folder (" +
        kNoReader.Name() +
        "), not where the study library is; copy the Brackmoor folder to the root of " +
        kNoReader.Name() + ", or run from the drive that has it";
    // The whole of standard error is compared, so the reason must come once and nothing else with
    // it.
    EXPECT_EQ(run.err, "chart_host: chart 1, instance 1: no zones drawn: " + reason + "\n");
    const json& instance = report["charts"][0]["instances"][0];
    EXPECT_EQ(instance["zones_drawn"], 0);
    EXPECT_EQ(instance["no_zones_reason"], reason);
    const std::string page = Read(kNoReader.folder + "/work/out/chart-1.html");
    EXPECT_EQ(PageData(page)["instances"][0]["zones_drawn"], 0);
    EXPECT_EQ(PageData(page)["instances"][0]["no_zones_reason"], reason);
}

TEST_F(EndToEnd, AWrongPasswordOpensNothingAndDrawsNothing) {
    const Login login = DefaultLogin();
    Write(kWithReader.folder + "/work/login.txt",
          login.user + "/not-" + login.password + "/" + login.zone_file + "\n");
    const ProgramRun run = Host(kWithReader, {"--chart", "bars", "--login-file", "login.txt"});
    // Drawing no zones is not a failure of the host: it still exits with 0 and explains itself on
    // standard error.
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json report = Report(kWithReader);
    EXPECT_EQ(report["zones_drawn"], 0);
    EXPECT_TRUE(report["requests"].empty());
    const json& storage = report["charts"][0]["instances"][0]["storage"];
    EXPECT_EQ(storage[1], 1);  // the open failed
    // Less than 1 means no open zone set, whether the number was never set or was reset to -1.
    EXPECT_LT(storage[2].get<int>(), 1);
    EXPECT_EQ(report["charts"][0]["instances"][0]["text_input"],
              login.user + "/********/" + login.zone_file);
    // The wrong password starts with "not-", so finding that prefix would mean the report gives
    // away what was typed.
    EXPECT_EQ(Read(kWithReader.folder + "/work/out/drawings.json").find("not-"), std::string::npos);

    // The reader is there: what the host cannot tell, and the check that can.
    const std::string reason =
        "the zone reader " + kWithReader.Reader() +
        " is there, so it refused the login or the zone file, or the zone file holds no day of "
        "the chart (2024-03-04 to 2024-03-07); this tells which: ";
    EXPECT_EQ(run.err.rfind("chart_host: chart 1, instance 1: no zones drawn: " + reason, 0), 0u)
        << run.err;
    // brackmoor_check beside the host, on the study and the login file the host was given.
    const std::string command = "brackmoor_check" BRK_PROGRAM_SUFFIX " install " +
                                standins::SystemPath(BRK_STUDY_LIBRARY) +
                                " --login-file login.txt\n";
    EXPECT_TRUE(run.err.ends_with(command)) << run.err;
    // The report holds the same text as standard error from the reason on, less the final line
    // break, which the -1 in the length drops.
    EXPECT_EQ(report["charts"][0]["instances"][0]["no_zones_reason"],
              run.err.substr(run.err.find(reason), run.err.size() - 1 - run.err.find(reason)));

    // Without --login-file the instance ran with the study's default login, and says so.
    fs::remove(
        standins::SystemPath(kWithReader.folder + "/Brackmoor/zones/" + login.zone_file + ".csv"));
    // The reader is still installed, so this run fails for want of the zone file and gets the same
    // kind of message, worded for an instance without a login file.
    const ProgramRun no_file = Host(kWithReader, {"--chart", "bars"});
    ASSERT_EQ(no_file.exit_code, 0) << no_file.err;
    EXPECT_NE(no_file.err.find("; the instance has no --login-file, so it ran with the study's "
                               "default login; this tells which: "),
              std::string::npos)
        << no_file.err;
    EXPECT_TRUE(no_file.err.ends_with(" --login-file -\n")) << no_file.err;
}

TEST_F(EndToEnd, TwoChartsAndTwoInstancesNumberTheirDrawingsRisingAcrossCharts) {
    // Options apply to the instance they follow: the colour and the adjustment belong to the
    // second instance of chart 1, while chart 2 runs with the defaults.
    const ProgramRun run =
        Host(kWithReader, {"--chart", "bars", "--instance", "--instance", "--color", "#0000ff",
                           "--adjustment", "0.5", "--chart", "bars"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json report = Report(kWithReader);
    const json& requests = report["requests"];
    // 12 here: requests 0 to 11 are the first instance's, 12 to 23 the second's and 24 to 35 those
    // of chart 2.
    const std::size_t per_instance = kDays * kZonesPerDay;
    ASSERT_EQ(requests.size(), 3 * per_instance);
    EXPECT_EQ(report["zones_drawn"], 3 * per_instance);
    for (std::size_t i = 1; i < requests.size(); ++i) {
        EXPECT_GT(requests[i]["drawing_number"], requests[i - 1]["drawing_number"]);
    }
    for (std::size_t i = 0; i < per_instance; ++i) {
        const json& first = requests[i];
        const json& second = requests[per_instance + i];
        EXPECT_EQ(first["chart"], 1);
        EXPECT_EQ(second["chart"], 1);
        EXPECT_EQ(requests[2 * per_instance + i]["chart"], 2);
        // The option is written red, green, blue, but the record holds blue in the highest byte,
        // so "#0000ff" becomes 0xFF0000.
        EXPECT_EQ(second["first_color"], 0xFF0000);
        EXPECT_EQ(second["first_date_time"], first["first_date_time"]);
        // The shift is added in double and narrowed afterwards; 0.5 is exact in binary, so it
        // brings in no rounding of its own.
        EXPECT_EQ(second["first_price"].get<float>(),
                  static_cast<float>(static_cast<double>(first["first_price"].get<float>()) + 0.5))
            << i;
    }
}

TEST_F(EndToEnd, RecalculationsLeaveOneRectanglePerZoneOnTheChart) {
    const ProgramRun run = Host(kWithReader, {"--chart", "bars", "--recalculations", "3"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json report = Report(kWithReader);
    const std::size_t zones = kDays * kZonesPerDay;
    // Three recalculations come on top of the first calculation: 4 * 12 = 48 requests, of which
    // just the last 12 stay on the chart.
    EXPECT_EQ(report["requests"].size(), 4 * zones);
    EXPECT_EQ(report["zones_drawn"], zones);
    const json& on_chart = report["charts"][0]["drawings_on_chart"];
    ASSERT_EQ(on_chart.size(), zones);
    // What stays is the last calculation's, one rectangle per zone, none twice.
    std::set<std::tuple<double, float, float>> rectangles;
    for (std::size_t i = 3 * zones; i < 4 * zones; ++i) {
        const json& r = report["requests"][i];
        EXPECT_EQ(r["calculation"], 4);
        // The chart's list keeps the order of the requests, so request 36 matches its entry 0.
        EXPECT_EQ(r["drawing_number"], on_chart[i - 3 * zones]);
        rectangles.insert({r["first_date_time"].get<double>(), r["first_price"].get<float>(),
                           r["second_price"].get<float>()});
    }
    EXPECT_EQ(rectangles.size(), zones);
    // Each calculation from the first bar opened a zone set, and the last call closed the one held.
    const json& storage = report["charts"][0]["instances"][0]["storage"];
    EXPECT_EQ(storage, json::array({0, 0, -1, kDays, 3, 0}));
}

TEST_F(EndToEnd, AnInstanceRemovedPartWayKeepsNoDrawings) {
    const ProgramRun run =
        Host(kWithReader, {"--chart", "bars", "--instance", "--remove-after", "130", "--instance"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json report = Report(kWithReader);
    const json& requests = report["requests"];
    // The first instance drew days 1 and 2 (bar 120 starts day 2) before it went.
    ASSERT_EQ(requests.size(), (2 + kDays) * kZonesPerDay);
    for (std::size_t i = 0; i < 2 * kZonesPerDay; ++i) EXPECT_EQ(requests[i]["instance"], 1);
    // The 6 drawings of the removed instance no longer count: 18 requests were made, and the 12 of
    // the instance that stayed remain.
    EXPECT_EQ(report["zones_drawn"], kDays * kZonesPerDay);
    // Removal closes the instance's zone set just as the end of a full run does.
    EXPECT_EQ(report["charts"][0]["instances"][0]["storage"][2], -1);
}

#if defined(BRK_NATIVE_JSON_DIR)
// The 32-bit run of a scenario reports and pages exactly what the native run of the same scenario
// did.
TEST_F(EndToEnd, Writes32BitJsonAndPagesByteForByteAsTheNativeRun) {
    // The native suite must have run first, as its own version of this scenario writes these
    // files.
    const std::string native = Read(std::string(BRK_NATIVE_JSON_DIR) + "/two_instances.json");
    ASSERT_FALSE(native.empty()) << "the native suite has not run: no " BRK_NATIVE_JSON_DIR;
    ASSERT_EQ(Host(kWithReader, {"--chart", "bars", "--instance", "--instance", "--color",
                                 "#0000ff", "--adjustment", "0.35", "--chart", "bars"})
                  .exit_code,
              0);
    EXPECT_EQ(Read(kWithReader.folder + "/work/out/drawings.json"), native);
    for (const std::string page : {"chart-1.html", "chart-2.html"}) {
        const std::string native_page =
            Read(std::string(BRK_NATIVE_JSON_DIR) + "/two_instances-" + page);
        ASSERT_FALSE(native_page.empty()) << page;
        // Whole, not compared with EXPECT_EQ: a difference would print megabytes.
        EXPECT_TRUE(Read(kWithReader.folder + "/work/out/" + page) == native_page) << page;
    }
}
#else
// Kept for the 32-bit run to compare against.
TEST_F(EndToEnd, WritesTheJsonThe32BitRunIsComparedWith) {
    // These arguments must stay the same as in the 32-bit test, or the two outputs differ for that
    // reason alone. 0.35 has no exact binary form, so the comparison also covers how prices are
    // rounded.
    ASSERT_EQ(Host(kWithReader, {"--chart", "bars", "--instance", "--instance", "--color",
                                 "#0000ff", "--adjustment", "0.35", "--chart", "bars"})
                  .exit_code,
              0);
    const std::string json = Read(kWithReader.folder + "/work/out/drawings.json");
    // Three instances, two on chart 1 and one on chart 2, with 12 zones each.
    EXPECT_NE(json.find("\"zones_drawn\": 36"), std::string::npos);
    Write(std::string(BRK_SCRATCH) + "/json/two_instances.json", json);
    for (const std::string page : {"chart-1.html", "chart-2.html"}) {
        const std::string text = Read(kWithReader.folder + "/work/out/" + page);
        // The closing tag shows that the page was written to its end before it is kept for
        // comparison.
        EXPECT_NE(text.find("</html>"), std::string::npos) << page;
        Write(std::string(BRK_SCRATCH) + "/json/two_instances-" + page, text);
    }
}
#endif

}  // namespace
}  // namespace bz::chart_host
