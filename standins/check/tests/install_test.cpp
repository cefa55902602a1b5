// brackmoor_check install as a user runs it, on an installation laid out as the release's
// README.txt says: the study in a folder of the application, \Brackmoor on the application's
// drive with the reader, a users file and zone files. Each misplacement has its own failure line.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "standins/chart_host/tests/run_program.h"
#include "standins/common/day_serial.h"
#include "standins/common/system_path.h"
#include "standins/common/testing/drive_mapping_check.h"

namespace bz::check {
namespace {

namespace fs = std::filesystem;
using chart_host::testing::ProgramRun;
using chart_host::testing::RunProgram;

// A drive: a folder, and how a program whose current directory is on it names a path on it.
struct Drive {
    char letter;
    std::string folder;
    std::string Path(const std::string& inside) const {
#if defined(_WIN32)
        std::string path = std::string(1, letter) + ":\\" + inside;
        for (char& c : path) c = c == '/' ? '\\' : c;
        return path;
#else
        return folder + "/" + inside;
#endif
    }
    // The same path as the check names it: the drive letter as Windows writes it.
    std::string Named(const std::string& inside) const {
        std::string path = Path(inside);
#if defined(_WIN32)
        path[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
#endif
        return path;
    }
};

void Write(const std::string& path, const std::string& text) {
    std::ofstream(standins::SystemPath(path), std::ios::binary) << text;
}

std::string IsoDate(int serial) { return standins::FlooredDayText(serial); }

// Zone rows for `days` days from the serial `first`, one zone each.
std::string ZoneFile(int first, int days) {
    std::string text = "date,top1,bottom1\n";
    for (int day = first; day < first + days; ++day) text += IsoDate(day) + ",4712.25,4710.5\n";
    return text;
}

int Today() {
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    return *standins::DaySerial(std::chrono::year_month_day{today});
}

class Install : public ::testing::Test {
  protected:
    // Drive r holds the study and the reader's folder; drive s the study alone.
    void SetUp() override {
        for (const Drive* drive : {&kSite, &kOther}) {
            const std::string problem =
                standins::testing::DriveMappingProblem(drive->letter, drive->folder);
            ASSERT_EQ(problem, "");
            fs::remove_all(standins::SystemPath(drive->folder));
            fs::create_directories(standins::SystemPath(drive->folder + "/study"));
            fs::copy_file(standins::SystemPath(BRK_STUDY_LIBRARY),
                          standins::SystemPath(drive->folder + "/study/" + StudyFile()));
        }
        const std::string site = kSite.folder + "/Brackmoor";
        fs::create_directories(standins::SystemPath(site + "/zones"));
        fs::copy_file(standins::SystemPath(BRK_READER_LIBRARY),
                      standins::SystemPath(site + "/BRKZoneReader.dll"));
        Write(site + "/zones/es.csv", ZoneFile(Today() - 3, 10));
        Write(site + "/zones/old.csv", ZoneFile(Today() - 370, 5));
        Write(Scratch() + "/password.txt", "s3cret/pw\n");
        const ProgramRun added = RunProgram({BRK_ZONE_ADMIN,
                                             {"--folder", standins::SystemPath(site), "add-user",
                                              "ann", "--all-zones", "--iterations", "100000"},
                                             standins::SystemPath(Scratch()),
                                             Scratch() + "/password.txt",
                                             {}});
        ASSERT_EQ(added.exit_code, 0) << added.err;
        Login("good", "ann/s3cret/pw/es");
        Login("wrong", "ann/guess/es");
        Login("old", "ann/s3cret/pw/old");
    }

    static std::string Scratch() {
        fs::create_directories(standins::SystemPath(std::string(BRK_SCRATCH) + "/install"));
        return std::string(BRK_SCRATCH) + "/install";
    }
    static std::string StudyFile() { return fs::path(BRK_STUDY_LIBRARY).filename().string(); }
    static void Login(const std::string& name, const std::string& text) {
        Write(Scratch() + "/" + name + ".login", text + "\n");
    }

    // Runs the check from the root of `drive`, on the study file `study` of that drive.
    ProgramRun Check(const Drive& drive, const std::string& study, std::vector<std::string> args,
                     const std::string& input = "") {
        args.insert(args.begin(), {"install", drive.Path(study)});
        return RunProgram(
            {BRK_CHECK, args, drive.Path(""), input, {{"BRACKMOOR_DRIVE_ROOT", drive.folder}}});
    }

    const Drive kSite{'r', std::string(BRK_SCRATCH) + "/drives/drive-r"};
    const Drive kOther{'s', std::string(BRK_SCRATCH) + "/drives/drive-s"};
};

// The lines that did not pass: "FAIL  check: ..." and "WARN  check: ...".
std::vector<std::string> Problems(const std::string& out) {
    std::vector<std::string> problems;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("FAIL", 0) == 0 || line.rfind("WARN", 0) == 0) problems.push_back(line);
    return problems;
}

// The line of one check, "VERDICT  check: ...", without what follows it; empty when none.
std::string LineOf(const std::string& out, const std::string& check) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > 6 && line.compare(6, check.size() + 1, check + ":") == 0) return line;
    }
    return "";
}

TEST_F(Install, ACorrectLayoutPasses) {
    const ProgramRun run =
        Check(kSite, "study/" + StudyFile(), {"--login-file", Scratch() + "/good.login"});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(Problems(run.out), std::vector<std::string>{}) << run.out;
    for (const char* check : {"PASS  study-file: ", "PASS  study-loads: ", "PASS  reader-file: ",
                              "PASS  reader-loads: ", "PASS  users-file: 1 user",
                              "PASS  zone-files: 2 zone files, all usable"})
        EXPECT_NE(run.out.find(check), std::string::npos) << check << "\n" << run.out;
    EXPECT_NE(run.out.find("PASS  login: the zone set opens: 10 dates, 1 zones each, " +
                           IsoDate(Today() - 3) + " to " + IsoDate(Today() + 6)),
              std::string::npos)
        << run.out;
}

// A study folder and a login file named outside the Windows code page (Greek, CJK) and in
// Windows-1252 letters: found, loaded and read, and named as they are.
TEST_F(Install, TakesAStudyAndALoginFileOfAnyName) {
    const std::string folder = "\xC3\xA9tudes \xCE\xA9 \xE6\x97\xA5\xE6\x9C\xAC";  // études Ω 日本
    fs::create_directories(standins::FilePath(kSite.folder + "/" + folder));
    fs::copy_file(standins::FilePath(BRK_STUDY_LIBRARY),
                  standins::FilePath(kSite.folder + "/" + folder + "/" + StudyFile()));
    const std::string login = Scratch() + "/\xE3\x83\xAD\xE3\x82\xB0.login";  // ログ.login
    std::ofstream(standins::FilePath(login), std::ios::binary) << "ann/s3cret/pw/es\n";
    const ProgramRun run = Check(kSite, folder + "/" + StudyFile(), {"--login-file", login});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(Problems(run.out), std::vector<std::string>{}) << run.out;
    EXPECT_NE(run.out.find("PASS  study-file: " + kSite.Path(folder + "/" + StudyFile())),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("PASS  study-loads: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("PASS  login: the zone set opens"), std::string::npos) << run.out;
}

TEST_F(Install, TheLoginComesFromStandardInputToo) {
    const ProgramRun run =
        Check(kSite, "study/" + StudyFile(), {"--login-file", "-"}, Scratch() + "/good.login");
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("PASS  login: the zone set opens"), std::string::npos) << run.out;
}

TEST_F(Install, WithoutALoginTheZoneSetIsNotOpened) {
    const ProgramRun run = Check(kSite, "study/" + StudyFile(), {});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("SKIP  login: no login given"), std::string::npos) << run.out;
}

struct Misplacement {
    const char* name;
    bool other_drive;  // run from drive s, which has no \Brackmoor
    const char* study;
    const char* login;
    const char* failure;  // the one line that does not pass starts so
};

const Misplacement kMisplacements[] = {
    {"StudyMissing", false, "study/Missing.dll", "good", "FAIL  study-file: "},
    {"BrackmoorOnAnotherDrive", true, nullptr, "good", "FAIL  reader-file: "},
    {"WrongPassword", false, nullptr, "wrong", "FAIL  login: the reader refuses it (-5: "},
    {"ZoneFileEndedAYearAgo", false, nullptr, "old", "WARN  login: the zone set opens: 5 dates"},
};

void PrintTo(const Misplacement& m, std::ostream* out) { *out << m.name; }

class Misplaced : public Install, public ::testing::WithParamInterface<Misplacement> {};

TEST_P(Misplaced, GivesItsOwnFailureLine) {
    const Misplacement& m = GetParam();
    const ProgramRun run =
        Check(m.other_drive ? kOther : kSite, m.study != nullptr ? m.study : "study/" + StudyFile(),
              {"--login-file", Scratch() + "/" + m.login + ".login"});
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    const std::vector<std::string> problems = Problems(run.out);
    ASSERT_FALSE(problems.empty()) << run.out;
    EXPECT_EQ(problems[0].rfind(m.failure, 0), 0u) << run.out;
    // Each problem line is followed by what to do about it.
    EXPECT_NE(run.out.find(problems[0] + "\n      to do: "), std::string::npos) << run.out;
    if (!m.other_drive) {
        EXPECT_EQ(problems.size(), 1u) << run.out;
    }
    // What is not there is said to be missing, never unreadable.
    EXPECT_EQ(run.out.find("cannot be read"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Each, Misplaced, ::testing::ValuesIn(kMisplacements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Install, TheLastDayBeingPastIsSaid) {
    const ProgramRun run =
        Check(kSite, "study/" + StudyFile(), {"--login-file", Scratch() + "/old.login"});
    EXPECT_NE(run.out.find(IsoDate(Today() - 366) + "; the last day is past"), std::string::npos)
        << run.out;
}

TEST_F(Install, MalformedReaderFilesAreNamedWhereTheyAreWrong) {
    Write(kSite.folder + "/Brackmoor/zones/bad.csv", "date,top1,bottom1\n2026-13-01,1,2\n");
    Write(kSite.folder + "/Brackmoor/users.txt", "ann:es:pbkdf2-sha256:zero:00:00\n");
    const ProgramRun run = Check(kSite, "study/" + StudyFile(), {});
    EXPECT_EQ(run.exit_code, 1) << run.out;
    EXPECT_NE(run.out.find("FAIL  users-file: not usable:\n        "), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("users.txt:1:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("FAIL  zone-files: not all usable:\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("bad.csv:2:"), std::string::npos) << run.out;
}

// A login line past what the reader takes ends the check at once; what the report quotes of a
// file shows its control characters escaped.
TEST_F(Install, BoundsTheLoginAndShowsControlsOfTheFilesItQuotesEscaped) {
    for (const std::string& endless : {std::string("/dev/zero"), Scratch() + "/zeros.login"}) {
        if (endless != "/dev/zero") Write(endless, std::string(3 << 20, 'x'));
        const ProgramRun run = Check(kSite, "study/" + StudyFile(), {"--login-file", endless});
        EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
        EXPECT_NE(
            run.out.find("FAIL  login: " + endless +
                         ":1: the login is longer than 1024 bytes, the most the reader takes"),
            std::string::npos)
            << run.out;
    }
    Write(kSite.folder + "/Brackmoor/zones/bad.csv",
          "date,top1,bottom1\n2026-12-22,\x1b[2J\x9b,2\n");
    Login("marked",
          "\xEF\xBB\xBF"
          "ann/s3cret/pw/es");
    const ProgramRun run =
        Check(kSite, "study/" + StudyFile(), {"--login-file", Scratch() + "/marked.login"});
    EXPECT_NE(run.out.find("bad.csv:2:12: top of zone 1 \"\\x1b[2J\\x9b\" is not a decimal"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("PASS  login: the zone set opens"), std::string::npos) << run.out;
}

// brackmoor_check's scripted reader has the reader's seven entry points and opens any login: put
// in the reader's place, it is told from the zone reader and named.
TEST_F(Install, TheScriptedTestReaderInTheReadersPlaceIsNamed) {
    const std::string reader = kSite.folder + "/Brackmoor/BRKZoneReader.dll";
    const ProgramRun real =
        Check(kSite, "study/" + StudyFile(), {"--login-file", Scratch() + "/good.login"});
    EXPECT_EQ(LineOf(real.out, "reader-file").find("scripted"), std::string::npos) << real.out;
    fs::remove(standins::SystemPath(reader));
    fs::copy_file(standins::SystemPath(BRK_CHECK_READER), standins::SystemPath(reader));
    const ProgramRun run =
        Check(kSite, "study/" + StudyFile(), {"--login-file", Scratch() + "/wrong.login"});
    EXPECT_EQ(run.exit_code, 1);
    const std::string line = LineOf(run.out, "reader-file");
    EXPECT_EQ(line.rfind("FAIL  reader-file: " + kSite.Named("Brackmoor/BRKZoneReader.dll") +
                             ": brackmoor_check's scripted test reader (check_reader.dll; ",
                         0),
              0u)
        << run.out;
#if defined(_WIN32)
    EXPECT_NE(line.find("its version resource names it check_reader.dll"), std::string::npos);
#endif
    EXPECT_NE(line.find("not the zone reader: it opens any login"), std::string::npos);
    EXPECT_NE(run.out.find("      to do: put the release's Brackmoor\\BRKZoneReader.dll in "),
              std::string::npos)
        << run.out;
    // Nothing goes on to open with it: a wrong password must never look as if it opened.
    EXPECT_NE(run.out.find("SKIP  login: the reader cannot be used"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("PASS  login"), std::string::npos) << run.out;
}

// The files the check reads, when they cannot be read, say why in the system's words; a users
// file with a line wrong says which line to mend.
TEST_F(Install, FilesThatCannotBeReadSayWhyAndAMalformedUsersFileWhichLine) {
    const std::string site = kSite.folder + "/Brackmoor";
    const std::string users = standins::SystemPath(site + "/users.txt");
    std::ifstream in(users, std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), {});
    in.close();
    Write(site + "/users.txt", "# logins\n" + good + "bob:es:pbkdf2-sha256:zero:00:00\n");
    ProgramRun run = Check(kSite, "study/" + StudyFile(), {});
    EXPECT_NE(run.out.find("      to do: mend line 3 of " + kSite.Named("Brackmoor/users.txt") +
                           " as said above"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("write it with"), std::string::npos) << run.out;

    // A folder where the users file should be, a file where the zones folder should be, and a
    // folder for a login file: each is not there as what it must be, which the system says.
    fs::remove(users);
    fs::create_directories(users);
    fs::remove_all(standins::SystemPath(site + "/zones"));
    Write(site + "/zones", "not a folder\n");
    fs::create_directories(standins::SystemPath(Scratch() + "/folder.login"));
    run = Check(kSite, "study/" + StudyFile(), {"--login-file", Scratch() + "/folder.login"});
    EXPECT_EQ(run.exit_code, 1);
    const std::string users_line = LineOf(run.out, "users-file");
    EXPECT_NE(users_line.find("not usable"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("users.txt: a folder, not a file"), std::string::npos) << run.out;
    EXPECT_NE(
        LineOf(run.out, "zone-files").find("zones: cannot be read (it is a file, not a folder)"),
        std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("no zone files"), std::string::npos) << run.out;
    EXPECT_NE(LineOf(run.out, "login")
                  .find("folder.login: the login file cannot be read (it is a folder, not a file)"),
              std::string::npos)
        << run.out;
    fs::remove_all(standins::SystemPath(Scratch() + "/folder.login"));
}

TEST_F(Install, TheDriveCanBeNamed) {
    const ProgramRun run = RunProgram({BRK_CHECK,
                                       {"install", kOther.Path("study/" + StudyFile()), "--drive",
#if defined(_WIN32)
                                        "R:",
#else
                                        kSite.folder,
#endif
                                        "--login-file", Scratch() + "/good.login"},
                                       kOther.Path(""),
                                       "",
                                       {}});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
}

TEST_F(Install, JsonGivesTheSameChecks) {
    const ProgramRun run = Check(kSite, "study/Missing.dll", {"--json"});
    EXPECT_EQ(run.exit_code, 1);
    const nlohmann::json report = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << run.out;
    EXPECT_EQ(report["passed"], false);
    ASSERT_FALSE(report["checks"].empty());
    EXPECT_EQ(report["checks"][0]["check"], "study-file");
    EXPECT_EQ(report["checks"][0]["verdict"], "FAIL");
    EXPECT_TRUE(report["checks"][0].contains("to_do"));
}

TEST_F(Install, ABadDriveIsACommandLineMistake) {
#if defined(_WIN32)
    const ProgramRun run = Check(kSite, "study/" + StudyFile(), {"--drive", "RR"});
    EXPECT_EQ(run.exit_code, 2) << run.out;
    EXPECT_NE(run.err.find("--drive RR: not a drive letter"), std::string::npos) << run.err;
#else
    GTEST_SKIP() << "natively the drive is a folder";
#endif
}

}  // namespace
}  // namespace bz::check
