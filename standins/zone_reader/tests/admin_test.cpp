// The zone_admin tool's commands, run on a reader's folder, and what the reader makes of the
// result.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "standins/zone_reader/reader.h"
#include "standins/zone_reader/tests/reader_folder.h"
#include "standins/zone_reader/tool/admin_commands.h"
#include "standins/zone_reader/tool/password_input.h"

namespace bz::zone_reader {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class AdminTest : public ::testing::Test {
  protected:
    int Run(std::vector<std::string> args, std::optional<std::string> password = std::nullopt) {
        out.str({});
        err.str({});
        passwords_asked = 0;
        const PasswordSource source = [&] {
            ++passwords_asked;
            return password;
        };
        return RunAdmin(args, source, out, err);
    }
    // add-user with the folder and a test-sized cost.
    int AddUser(const std::string& name, const std::string& password, const std::string& zones) {
        std::vector<std::string> args{"--folder", folder.Prefix(), "add-user", name};
        if (zones == "*") {
            args.push_back("--all-zones");
        } else {
            args.insert(args.end(), {"--zones", zones});
        }
        args.insert(args.end(), {"--iterations", std::to_string(testing::kTestIterations)});
        return Run(args, password);
    }
    std::string Users() const { return ReadText(folder.path() / kUsersFileName); }

    testing::ReaderFolder folder;
    std::ostringstream out, err;
    int passwords_asked = 0;
};

TEST_F(AdminTest, AUserItAddsCanOpenItsZoneFilesInTheReader) {
    folder.WriteZoneFile("es", testing::kTwoDays);
    folder.WriteZoneFile("nq", testing::kTwoDays);
    ASSERT_EQ(AddUser("ann", "pa/ss word", "es"), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("added user ann"));
    EXPECT_EQ(passwords_asked, 1);
    EXPECT_THAT(Users(), Not(HasSubstr("pa/ss word")));
    EXPECT_THAT(Users(), HasSubstr("ann:es:pbkdf2-sha256:1000:"));

    Reader reader{folder.Prefix()};
    EXPECT_GE(reader.Open("ann/pa/ss word/es"), 1);
    EXPECT_EQ(reader.Open("ann/pa/ss word/nq"), kNotPermitted);

    ASSERT_EQ(Run({"--folder", folder.Prefix(), "set-zones", "ann", "--zones", "es,nq"}), kExitOk);
    EXPECT_GE(reader.Open("ann/pa/ss word/nq"), 1);
    ASSERT_EQ(AddUser("ann", "other", "*"), kExitOk);
    EXPECT_THAT(out.str(), HasSubstr("replaced user ann"));
    EXPECT_EQ(reader.Open("ann/pa/ss word/es"), kLoginRefused);
    EXPECT_GE(reader.Open("ann/other/nq"), 1);

    ASSERT_EQ(AddUser("bob", "b", "nq"), kExitOk);
    ASSERT_EQ(Run({"--folder", folder.Prefix(), "list-users"}), kExitOk);
    EXPECT_EQ(out.str(), "ann: all zone files (1000 iterations)\nbob: nq (1000 iterations)\n");
    ASSERT_EQ(Run({"--folder", folder.Prefix(), "remove-user", "ann"}), kExitOk);
    EXPECT_EQ(reader.Open("ann/other/nq"), kLoginRefused);
    EXPECT_GE(reader.Open("bob/b/nq"), 1);
    // Nothing is left beside the users file.
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 2u);  // users.txt and zones
}

TEST_F(AdminTest, RefusesBadUsersZoneNamesAndPasswordsWithoutTouchingTheFile) {
    ASSERT_EQ(AddUser("ann", "pw", "es"), kExitOk);
    const std::string before = Users();
    const struct {
        std::string name, password, zones;
        const char* message;
    } cases[] = {
        {"an n", "pw", "es", "user name \"an n\""},
        {"ann:x", "pw", "es", "user name"},
        {"bob", "pw", "es,../x", "zone file \"../x\" cannot be served"},
        {"bob", "pw", "CON", "Windows device name"},
        {"bob", "pw", "es,", "ends with a comma"},
        {"bob", "pw", "a\\b", "cannot be served"},
        {"bob", "", "es", "the password is empty"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddUser(c.name, c.password, c.zones), kExitFailed) << c.name << " " << c.zones;
        EXPECT_THAT(err.str(), HasSubstr(c.message));
    }
    EXPECT_EQ(Run({"--folder", folder.Prefix(), "add-user", "bob", "--zones", "es"}), kExitFailed);
    EXPECT_THAT(err.str(), HasSubstr("no password read"));
    EXPECT_EQ(Run({"--folder", folder.Prefix(), "remove-user", "nobody"}), kExitFailed);
    EXPECT_THAT(err.str(), HasSubstr("no user nobody"));
    EXPECT_EQ(Run({"--folder", folder.Prefix(), "set-zones", "nobody", "--all-zones"}),
              kExitFailed);
    EXPECT_EQ(Users(), before);
}

TEST_F(AdminTest, NeverTakesAPasswordFromTheCommandLine) {
    for (const char* option : {"--password", "--pass"}) {
        EXPECT_EQ(
            Run({"--folder", folder.Prefix(), "add-user", "ann", "--all-zones", option, "secret"}),
            kExitUsage);
        EXPECT_THAT(err.str(), HasSubstr("never taken from the command line"));
    }
    EXPECT_EQ(passwords_asked, 0);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / kUsersFileName));
}

TEST_F(AdminTest, LeavesAMalformedUsersFileAsItIsAndSaysWhere) {
    const std::string broken = "# kept\nann:*:pbkdf2-sha256:lots:00:00\n";
    folder.WriteFile(std::string(kUsersFileName), broken);
    EXPECT_EQ(AddUser("bob", "pw", "es"), kExitFailed);
    EXPECT_THAT(err.str(), HasSubstr("users.txt:2:21: the iteration count"));
    EXPECT_EQ(passwords_asked, 0);
    EXPECT_EQ(Users(), broken);
}

TEST_F(AdminTest, RejectsWrongCommandLines) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {},
             {"frobnicate"},
             {"add-user", "ann"},
             {"add-user", "ann", "--zones", "*"},
             {"add-user", "ann", "--all-zones", "--iterations", "0"},
             {"add-user", "ann", "--all-zones", "--iterations", "12x"},
             {"remove-user"},
             {"show"},
             {"check"},
             {"list-users", "extra"},
             {"show", "a", "b"},
             {"remove-user", "ann", "--zones", "es"},
             {"add-user", "ann", "--all-zones", "--zones", "es"},
             {"list-users", "--folder"},
         }) {
        EXPECT_EQ(Run(args), kExitUsage) << ::testing::PrintToString(args);
        // One line that says what is wrong, then where to look.
        const std::string text = err.str();
        EXPECT_EQ(text.rfind("zone_admin: ", 0), 0u) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
        EXPECT_TRUE(text.ends_with("\ntry zone_admin --help\n")) << text;
        EXPECT_EQ(out.str(), "");
    }
    EXPECT_EQ(Run({"frobnicate"}), kExitUsage);
    EXPECT_THAT(err.str(), HasSubstr("unknown command \"frobnicate\""));
    EXPECT_EQ(Run({"list-users", "--bogus"}), kExitUsage);
    EXPECT_THAT(err.str(), HasSubstr("unknown option --bogus"));
    EXPECT_EQ(Run({"list-users", "--folder"}), kExitUsage);
    EXPECT_THAT(err.str(), HasSubstr("--folder"));
    // A second command name is an operand of the first: a file named so.
    EXPECT_EQ(Run({"check", "show"}), kExitFailed);
    EXPECT_THAT(err.str(), HasSubstr("show: no such file"));
    for (const char* help : {"--help", "-h"}) {
        EXPECT_EQ(Run({help}), kExitOk);
        EXPECT_THAT(out.str(), HasSubstr("add-user"));
        EXPECT_EQ(err.str(), "");
    }
    EXPECT_EQ(Run({"--version"}), kExitOk);
    EXPECT_EQ(out.str(), "zone_admin 1.0.0 (study interface 1764)\n");
}

TEST_F(AdminTest, ChecksZoneFilesReportingEveryErrorWithFileLineAndColumn) {
    folder.WriteZoneFile("es", testing::kTwoDays);
    folder.WriteZoneFile("bad",
                         "date,top1,bottom1\n2026-12-22,1,x\n2026-02-30,1,2\n2026-12-24,1\n");
    folder.WriteZoneFile("a b", testing::kTwoDays);
    folder.WriteFile("zones/es.txt", testing::kTwoDays);
    const std::string zones = (folder.path() / "zones").string() + "/";

    EXPECT_EQ(Run({"check", zones + "es.csv"}), kExitOk);
    EXPECT_EQ(out.str(), zones + "es.csv: usable, 2 dates, 2 zones each\n");

    EXPECT_EQ(Run({"check", zones + "es.csv", zones + "bad.csv"}), kExitFailed);
    EXPECT_THAT(out.str(), HasSubstr("es.csv: usable"));
    EXPECT_EQ(err.str(), zones + "bad.csv:2:14: bottom of zone 1 \"x\" is not a decimal number\n" +
                             zones +
                             "bad.csv:3:1: date \"2026-02-30\" is not a real YYYY-MM-DD date\n" +
                             zones + "bad.csv:4:13: the row has 2 fields, the header has 3\n" +
                             zones + "bad.csv: not usable (3 errors)\n");

    // Windows cannot even make a file of a device name; the name alone condemns it.
    EXPECT_EQ(Run({"check", zones + "CON.csv"}), kExitFailed);
    EXPECT_THAT(err.str(), HasSubstr("cannot serve \"CON\": the name is a Windows device name"));
    EXPECT_EQ(Run({"check", zones + "a b.csv"}), kExitFailed);
    EXPECT_THAT(err.str(), HasSubstr("cannot serve \"a b\": the name holds a character"));
    EXPECT_THAT(err.str(), Not(HasSubstr("no such file")));
    EXPECT_EQ(Run({"check", zones + "es.txt"}), kExitFailed);
    EXPECT_THAT(err.str(), HasSubstr("only files named NAME.csv"));
    EXPECT_EQ(Run({"check", zones + "missing.csv"}), kExitFailed);
    EXPECT_THAT(err.str(), HasSubstr("missing.csv: no such file"));
}

TEST_F(AdminTest, ShowsTheDatesAndZonesOfAFile) {
    folder.WriteZoneFile("es", "date,top1,bottom1\n2026-12-22,4712.25,4710.5\n46378.75,1,-2\n");
    const std::string path = (folder.path() / "zones" / "es.csv").string();
    ASSERT_EQ(Run({"show", path}), kExitOk) << err.str();
    EXPECT_EQ(out.str(), path +
                             ": 2 dates, 1 zones each\n"
                             "day\tdate\ttop1\tbottom1\n"
                             "2026-12-22\t46378\t4712.25\t4710.5\n"
                             "2026-12-23\t46378.75\t1\t-2\n");
    folder.WriteZoneFile("es", "date,top1,bottom1\n2026-12-22,1\n");
    EXPECT_EQ(Run({"show", path}), kExitFailed);
    EXPECT_THAT(err.str(), HasSubstr("es.csv:2:13:"));
}

TEST_F(AdminTest, OpensThroughTheReaderLibraryInTheFolder) {
    folder.WriteZoneFile("es", testing::kTwoDays);
    ASSERT_EQ(AddUser("ann", "pa/ss", "es"), kExitOk);
    EXPECT_EQ(Run({"--folder", folder.Prefix(), "open", "ann", "es"}, "pa/ss"), kExitFailed);
    EXPECT_THAT(err.str(), HasSubstr("BRKZoneReader.dll: cannot be loaded"));

    folder.CopyLibrary();
    ASSERT_EQ(Run({"--folder", folder.Prefix(), "open", "ann", "es"}, "pa/ss"), kExitOk)
        << err.str();
    EXPECT_EQ(out.str(),
              "handle 1: 2 dates, 2 zones each\n"
              "day\tdate\ttop1\tbottom1\ttop2\tbottom2\n"
              "2026-12-22\t46378\t4712.25\t4710.5\t4700\t4690.75\n"
              "2026-12-23\t46379\t4720\t4715\t4705.5\t4701\n");
    EXPECT_EQ(Run({"--folder", folder.Prefix(), "open", "ann", "es"}, "wrong"), kExitFailed);
    EXPECT_EQ(err.str(), "open failed (-5): unknown user or wrong password\n");
    EXPECT_EQ(Run({"--folder", folder.Prefix(), "open", "ann", "../es"}, "pa/ss"), kExitFailed);
    EXPECT_THAT(err.str(), HasSubstr("zone file \"../es\" cannot be served"));
    EXPECT_EQ(Run({"--folder", folder.Prefix(), "open", "a/nn", "es"}, "pa/ss"), kExitFailed);
    EXPECT_THAT(err.str(), HasSubstr("user name \"a/nn\""));
}

TEST(ReadPassword, TakesTheFirstLineOfAnInputThatIsNoTerminal) {
    std::ostringstream prompts;
    std::istringstream crlf("pa/ss word\r\nignored\n");
    EXPECT_EQ(ReadPassword(crlf, prompts, false), "pa/ss word");
    std::istringstream empty("");
    EXPECT_EQ(ReadPassword(empty, prompts, false), std::nullopt);
    EXPECT_EQ(prompts.str(), "");
}

}  // namespace
}  // namespace bz::zone_reader
