// The programs reach files by names outside the Windows code page (Greek, CJK) and by names of
// Windows-1252 letters, and show those names as they are: under Wine through the wide calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "standins/chart_host/programs/sample_data.h"
#include "standins/chart_host/tests/run_program.h"
#include "standins/common/day_serial.h"
#include "standins/common/system_path.h"

namespace bz::chart_host {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::RunProgram;

constexpr char kOmega[] = "\xCE\xA9mega";              // Ωmega
constexpr char kCafe[] = "caf\xC3\xA9";                // café, a Windows-1252 name
constexpr char kJapan[] = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本

class FileNames : public ::testing::Test {
  protected:
    void SetUp() override {
        // A folder of each test's own: the tests run side by side.
        folder_ = std::string(BRK_SCRATCH) + "/names/" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/" + kOmega +
                  " " + kCafe + " " + kJapan;
        fs::remove_all(standins::FilePath(folder_));
        fs::create_directories(standins::FilePath(folder_));
    }

    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(standins::FilePath(folder_ + "/" + name), std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream file(standins::FilePath(folder_ + "/" + name), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    bool Exists(const std::string& name) const {
        return fs::is_regular_file(standins::FilePath(folder_ + "/" + name));
    }
    ProgramRun Run(const char* program, std::vector<std::string> args,
                   const std::string& input = "") const {
        return RunProgram({program, std::move(args), standins::SystemPath(folder_), input, {}});
    }

    std::string folder_;
};

TEST_F(FileNames, ChartHostReadsAndWritesThemAndShowsTheChartsNameAsItIs) {
    SampleShape shape;
    shape.first_day = *standins::ParseIsoDate("2024-03-04");
    shape.days = 2;
    shape.bars_per_day = 30;
    const std::string bars = std::string(kCafe) + ".csv";
    Write(bars, MakeSampleData(shape).bars_csv);
    const std::string login = std::string(kJapan) + ".txt";
    Write(login, "trader/s3cret/zones\n");
    // The study too, loaded by a name the code page cannot hold.
    fs::create_directories(standins::FilePath(folder_ + "/" + kJapan));
    const std::string study = folder_ + "/" + kJapan + "/" + kOmega + ".dll";
    fs::copy_file(standins::FilePath(BRK_FIXTURE_STUDY), standins::FilePath(study));

    const std::string output = std::string(kOmega) + "/" + kJapan;
    const ProgramRun run = Run(
        BRK_CHART_HOST, {"--study", standins::SystemPath(study), "--study-name", "DayMarks",
                         "--chart", bars, "--instance", "--login-file", login, "--output", output});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    for (const char* file : {"/chart-1.svg", "/chart-1.html", "/drawings.json"}) {
        EXPECT_TRUE(Exists(output + file)) << file;
    }
    const std::string svg = Read(output + "/chart-1.svg");
    EXPECT_NE(svg.find("Chart 1: " + bars + ","), std::string::npos) << svg.substr(0, 800);
    EXPECT_NE(svg.find("trader/********/zones"), std::string::npos);
    EXPECT_EQ(svg.find("\xEF\xBF\xBD"), std::string::npos);  // no U+FFFD anywhere

    // show_defaults loads it too (and finds the fixture without the product's study in it).
    const ProgramRun shown = Run(BRK_SHOW_DEFAULTS, {standins::SystemPath(study)});
    EXPECT_EQ(shown.exit_code, 1);
    EXPECT_EQ(shown.err, "show_defaults: " + standins::SystemPath(study) +
                             ": does not export scdll_DLLName, scdll_DLLVersion and "
                             "scsf_BrackmoorZones\n");
}

TEST_F(FileNames, MakeSampleDataAndZoneAdminReadAndWriteThem) {
    fs::create_directories(standins::FilePath(folder_ + "/" + kOmega));
    const std::string zones = std::string(kOmega) + "/zones.csv";  // a zone name is plain
    const std::string bars = std::string(kOmega) + "/" + kCafe + ".csv";
    ProgramRun run = Run(BRK_MAKE_SAMPLE_DATA, {"--bars", bars, "--zones", zones});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(Exists(bars));
    EXPECT_TRUE(Exists(zones));

    run = Run(BRK_ZONE_ADMIN, {"check", zones});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find(zones), std::string::npos) << run.out;

    // A site folder of such a name: its users file made, read back and changed under its lock.
    Write("password.txt", "Pa55-word-long\n");
    const std::string site = std::string(kCafe) + " " + kJapan;
    fs::create_directories(standins::FilePath(folder_ + "/" + site));
    run = Run(BRK_ZONE_ADMIN,
              {"--folder", site, "add-user", "ann", "--all-zones", "--iterations", "100000"},
              standins::SystemPath(folder_ + "/password.txt"));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(Exists(site + "/users.txt"));
    run = Run(BRK_ZONE_ADMIN, {"--folder", site, "list-users"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("ann"), std::string::npos) << run.out;

    // The reader in that folder, loaded by its name, finds its users and zone files beside itself.
    fs::copy_file(standins::FilePath(BRK_READER_LIBRARY),
                  standins::FilePath(folder_ + "/" + site + "/BRKZoneReader.dll"));
    fs::create_directories(standins::FilePath(folder_ + "/" + site + "/zones"));
    fs::copy_file(standins::FilePath(folder_ + "/" + zones),
                  standins::FilePath(folder_ + "/" + site + "/zones/es.csv"));
    run = Run(BRK_ZONE_ADMIN, {"--folder", site, "open", "ann", "es"},
              standins::SystemPath(folder_ + "/password.txt"));
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(": 5 dates, 3 zones each"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace bz::chart_host
