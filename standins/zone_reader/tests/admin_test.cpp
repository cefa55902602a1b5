// The zone_admin tool's commands, run on a reader's folder, and what the reader makes of the
// result.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "standins/common/atomic_file.h"
#include "standins/common/owner_only.h"
#include "standins/common/testing/unix_files.h"
#include "standins/zone_reader/admin/admin_commands.h"
#include "standins/zone_reader/admin/file_lock.h"
#include "standins/zone_reader/admin/password_input.h"
#include "standins/zone_reader/reader.h"
#include "standins/zone_reader/tests/reader_folder.h"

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
    // The zone file most logins below may open.
    AdminTest() { folder.WriteZoneFile("es", testing::kTwoDays); }

    int Run(std::vector<std::string> args, std::optional<std::string> password = std::nullopt) {
        out.str({});
        err.str({});
        passwords_asked = 0;
        asks.clear();
        const PasswordSource source = [&](PasswordAsk ask) {
            ++passwords_asked;
            asks.push_back(ask);
            return password;
        };
        return RunAdmin(args, source, out, err);
    }
    // add-user with the folder and the least cost it takes.
    int AddUser(const std::string& name, const std::string& password, const std::string& zones) {
        std::vector<std::string> args{"--folder", folder.Prefix(), "add-user", name};
        if (zones == "*") {
            args.push_back("--all-zones");
        } else {
            args.insert(args.end(), {"--zones", zones});
        }
        args.insert(args.end(), {"--iterations", std::to_string(kMinIterations)});
        return Run(args, password);
    }
    std::string Users() const { return ReadText(folder.path() / kUsersFileName); }

    testing::ReaderFolder folder;
    std::ostringstream out, err;
    int passwords_asked = 0;
    std::vector<PasswordAsk> asks;
};

TEST_F(AdminTest, AUserItAddsCanOpenItsZoneFilesInTheReader) {
    folder.WriteZoneFile("es", testing::kTwoDays);
    folder.WriteZoneFile("nq", testing::kTwoDays);
    ASSERT_EQ(AddUser("ann", "pa/ss word", "es"), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("added user ann"));
    EXPECT_EQ(passwords_asked, 1);
    EXPECT_THAT(Users(), Not(HasSubstr("pa/ss word")));
    EXPECT_THAT(Users(), HasSubstr("ann:es:pbkdf2-sha256:100000:"));

    Reader reader{folder.Prefix(), kMaxParseThreads, testing::kTestIterations};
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
    EXPECT_EQ(out.str(),
              "ann: all zone files (100000 iterations, below the default 600000: add the user "
              "again to raise it)\n"
              "bob: nq (100000 iterations, below the default 600000: add the user again to raise "
              "it)\n");
    ASSERT_EQ(Run({"--folder", folder.Prefix(), "remove-user", "ann"}), kExitOk);
    EXPECT_EQ(reader.Open("ann/other/nq"), kLoginRefused);
    EXPECT_GE(reader.Open("bob/b/nq"), 1);
    // Nothing is left beside the users file but its lock file.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("users.txt", "users.txt.lock", "zones"));
}

// A login can open only zone files there are: a name with .csv is the name without it, and a name
// that no zone file has is refused before a password is asked for, listing the zone files there
// are, unless --allow-missing-zones says it comes later.
TEST_F(AdminTest, TakesOnlyZoneNamesThatAZoneFileHas) {
    folder.WriteZoneFile("nq", testing::kTwoDays);
    const std::string zones = folder.Prefix() + "zones";
    const std::string before = Users();
    for (const std::vector<std::string>& change :
         std::vector<std::vector<std::string>>{{"add-user", "ann", "--zones", "es,exmaple"},
                                               {"set-zones", "ann", "--zones", "exmaple"}}) {
        std::vector<std::string> args{"--folder", folder.Prefix()};
        args.insert(args.end(), change.begin(), change.end());
        EXPECT_EQ(Run(args, "pw"), kExitFailed) << change[0];
        EXPECT_EQ(passwords_asked, 0) << change[0];
        EXPECT_EQ(Users(), before);
        if (change[0] == "set-zones") {
            EXPECT_THAT(err.str(), HasSubstr("no users file"));  // the user is looked for first
            continue;
        }
        EXPECT_THAT(err.str(), HasSubstr("zone_admin: no zone file "));
        EXPECT_THAT(err.str(), HasSubstr("exmaple.csv; the zone files there: es, nq. Put the zone "
                                         "file there first, or give --allow-missing-zones"));
    }

    ASSERT_EQ(AddUser("ann", "pw", "es.csv,NQ.CSV"), kExitOk) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("zone file \"es.csv\" taken as \"es\" (zone files are named "
                                     "without .csv)"));
    EXPECT_THAT(Users(), HasSubstr("ann:es,NQ:pbkdf2-sha256:"));
    EXPECT_EQ(Run({"--folder", folder.Prefix(), "set-zones", "ann", "--zones", "es,later"}),
              kExitFailed);
    EXPECT_THAT(err.str(), HasSubstr("later.csv; the zone files there: es, nq."));
    ASSERT_EQ(Run({"--folder", folder.Prefix(), "set-zones", "ann", "--zones", "es,later",
                   "--allow-missing-zones"}),
              kExitOk)
        << err.str();
    EXPECT_THAT(Users(), HasSubstr("ann:es,later:pbkdf2-sha256:"));

    // No zone files at all says so.
    std::filesystem::remove_all(folder.path() / "zones");
    EXPECT_EQ(AddUser("bob", "pw", "es"), kExitFailed);
    EXPECT_THAT(err.str(), HasSubstr("es.csv; the zone files there: none."));
}

TEST_F(AdminTest, OpenAsksForThePasswordOnceAndAddUserTwice) {
    ASSERT_EQ(AddUser("ann", "pw", "es"), kExitOk) << err.str();
    EXPECT_EQ(asks, std::vector<PasswordAsk>{PasswordAsk::kTwice});
    folder.CopyLibrary();
    ASSERT_EQ(Run({"--folder", folder.Prefix(), "open", "ann", "es"}, "pw"), kExitOk) << err.str();
    EXPECT_EQ(asks, std::vector<PasswordAsk>{PasswordAsk::kOnce});
}

TEST_F(AdminTest, RemovesTheTemporariesOfARunStoppedMidWriteOnTheNextChange) {
    ASSERT_EQ(AddUser("ann", "pw", "es"), kExitOk) << err.str();
    // What a zone_admin killed between writing its temporary and renaming it leaves behind.
    folder.WriteFile("users.txt.tmp-Q7x2Za", Users());
    folder.WriteFile("users.txt.tmp-4411-0", Users());
    folder.WriteFile("users.txt.bak", "kept\n");
    for (const std::vector<std::string>& change : std::vector<std::vector<std::string>>{
             {"set-zones", "ann", "--all-zones"}, {"remove-user", "ann"}}) {
        folder.WriteFile("users.txt.tmp-Q7x2Za", Users());
        std::vector<std::string> args{"--folder", folder.Prefix()};
        args.insert(args.end(), change.begin(), change.end());
        ASSERT_EQ(Run(args), kExitOk) << err.str();
        EXPECT_THAT(out.str(), HasSubstr("removed users.txt.tmp-Q7x2Za, left by a zone_admin"));
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_THAT(names, ::testing::UnorderedElementsAre("users.txt", "users.txt.lock",
                                                           "users.txt.bak", "zones"));
    }
    // A change refused writes nothing and removes nothing.
    folder.WriteFile("users.txt.tmp-Q7x2Za", Users());
    EXPECT_EQ(Run({"--folder", folder.Prefix(), "remove-user", "nobody"}), kExitFailed);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "users.txt.tmp-Q7x2Za"));
}

TEST_F(AdminTest, WaitsForTheLockOfAnotherRunBeforeChangingTheUsersFile) {
    ASSERT_EQ(AddUser("ann", "pw", "es"), kExitOk) << err.str();
    const std::string lock_path = UsersLockPath((folder.path() / kUsersFileName).string());
    std::string error;
    auto held = FileLock::Acquire(lock_path, std::chrono::milliseconds(0), error);
    ASSERT_TRUE(held) << error;
    // Another run, meanwhile, adds a user of its own and lets go after a while.
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        UsersFileParse parse = ParseUsersFile(Users());
        UserRecord bob = *parse.file.Find("ann");
        bob.name = "bob";
        parse.file.Put(bob);
        std::string write_error;
        EXPECT_TRUE(standins::ReplaceFileAtomically((folder.path() / kUsersFileName).string(),
                                                    parse.file.Format(), write_error));
        held.reset();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(AddUser("cy", "pw", "es"), kExitOk) << err.str();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    other.join();
    const auto users = ParseUsersFile(Users());
    EXPECT_NE(users.file.Find("ann"), nullptr);
    EXPECT_NE(users.file.Find("bob"), nullptr);
    EXPECT_NE(users.file.Find("cy"), nullptr);
}

TEST_F(AdminTest, WritesTheUsersFileForItsOwnerOnly) {
    ASSERT_EQ(AddUser("ann", "pw", "es"), kExitOk) << err.str();
    ASSERT_EQ(Run({"--folder", folder.Prefix(), "set-zones", "ann", "--all-zones"}), kExitOk);
    const auto path = folder.path() / kUsersFileName;
#if defined(_WIN32)
    EXPECT_TRUE(standins::IsOwnerOnly(path.string()));
#else
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
}

#if !defined(_WIN32)
// A users file its owner gave to a group (a reader that runs under another account of it) stays
// so through every change: mode, group and owner are the replaced file's.
TEST_F(AdminTest, AChangeKeepsTheUsersFilesModeGroupAndOwner) {
    ASSERT_EQ(AddUser("ann", "pw", "es"), kExitOk) << err.str();
    const std::string path = (folder.path() / kUsersFileName).string();
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    // As root the file can be given to any owner and group; otherwise to a group of this user's.
    const uid_t owner = geteuid() == 0 ? 4242 : geteuid();
    const gid_t group = geteuid() == 0 ? 4343 : getegid();
    ASSERT_EQ(chown(path.c_str(), owner, group), 0);
    ASSERT_EQ(Run({"--folder", folder.Prefix(), "set-zones", "ann", "--all-zones"}), kExitOk)
        << err.str();
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_uid, owner);
    EXPECT_EQ(status.st_gid, group);
    EXPECT_THAT(Users(), HasSubstr("ann:*:"));
}

// A users file that cannot be read is reported with the system's reason, never as missing.
TEST_F(AdminTest, AUsersFileItMayNotReadGivesTheSystemsReason) {
    ASSERT_EQ(AddUser("ann", "pw", "es"), kExitOk) << err.str();
    const std::string path = (folder.path() / kUsersFileName).string();
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    // Root reads whatever the mode: the command runs as nobody in a process of its own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        const int status = Run({"--folder", folder.Prefix(), "list-users"});
        const std::string said = err.str();
        _exit(status == kExitFailed && said.find("Permission denied") != std::string::npos &&
                      said.find("no users file") == std::string::npos
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    chmod(path.c_str(), 0600);
}
#endif

// What stands where the users file goes, when it is no file to read: the change is refused and
// says what is there, never taken for a users file yet to be made (which would hold the new user
// alone).
TEST_F(AdminTest, AUsersFileThatIsNoFileIsAnErrorNeverAnEmptyOne) {
    using standins::testing::MakeUnixFifo;
    using standins::testing::MakeUnixLink;
    const std::string path = (folder.path() / kUsersFileName).string();
    struct Case {
        const char* what;
        std::function<bool()> plant;
        std::vector<const char*> said;  // natively, and under Wine where it words it otherwise
    };
    for (const Case& c : std::vector<Case>{
             {"dangling link",
              [&] { return MakeUnixLink("users-moved.txt", path); },
              {"a link that leads nowhere", "a link that leads nowhere, or a loop of links"}},
             {"loop of links",
              [&] {
                  return MakeUnixLink("users.txt.2", path) &&
                         MakeUnixLink(kUsersFileName.data(), path + ".2");
              },
              {"a loop of links", "a link that leads nowhere, or a loop of links"}},
             {"folder",
              [&] { return std::filesystem::create_directory(path); },
              {"a folder, not a file"}},
             {"FIFO",
              [&] { return MakeUnixFifo(path); },
              {"a FIFO, not a file", "a pipe, not a file"}},
         }) {
        ASSERT_TRUE(c.plant()) << c.what;
        for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
                 {"add-user", "ann", "--all-zones", "--iterations", "100000"},
                 {"set-zones", "ann", "--all-zones"},
                 {"list-users"}}) {
            std::vector<std::string> args{"--folder", folder.Prefix()};
            args.insert(args.end(), command.begin(), command.end());
            EXPECT_EQ(Run(args, "pw"), kExitFailed) << c.what << ' ' << command[0];
            EXPECT_EQ(passwords_asked, 0) << c.what;
            const std::string said = err.str();
            EXPECT_TRUE(
                std::any_of(c.said.begin(), c.said.end(),
                            [&](const char* text) { return said == path + ": " + text + "\n"; }))
                << c.what << ": " << said;
        }
        // Left as it was: no users file was made in its place.
        EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)))
            << c.what;
        standins::testing::RemoveUnixFile(path + ".2");
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        standins::testing::RemoveUnixFile(path);
    }
}

// A link planted at the lock file is never followed, natively (O_NOFOLLOW) nor under Wine (which
// follows Unix links whatever the open asks).
TEST_F(AdminTest, RefusesALinkAtTheLockFile) {
    const std::string lock = UsersLockPath((folder.path() / kUsersFileName).string());
    folder.WriteFile("elsewhere", "kept\n");
    for (const char* target : {"elsewhere", "nowhere"}) {
        ASSERT_TRUE(standins::testing::MakeUnixLink(target, lock)) << target;
        EXPECT_EQ(AddUser("ann", "pw", "es"), kExitFailed) << target;
        EXPECT_THAT(err.str(), HasSubstr("lock file " + lock)) << target;
        EXPECT_FALSE(std::filesystem::exists(folder.path() / kUsersFileName)) << target;
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "nowhere")) << target;
        EXPECT_EQ(ReadText(folder.path() / "elsewhere"), "kept\n");
        standins::testing::RemoveUnixFile(lock);
    }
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
        {"bob", std::string(1024 - 3 - 2 - 2 + 1, 'p'), "es", "at most 1017 characters"},
        {"bob", std::string(1024 - 3 - 2 - 1 + 1, 'p'), "*", "at most 1018 characters"},
        {"bob", std::string("p\0w", 3), "es", "holds a NUL character"},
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

TEST_F(AdminTest, TakesTheLongestPasswordALoginTextCanCarry) {
    folder.WriteZoneFile("es", testing::kTwoDays);
    const std::string password(kMaxLoginTextLength - 3 - 2 - 2, 'p');
    ASSERT_EQ(AddUser("bob", password, "es"), kExitOk) << err.str();
    Reader reader{folder.Prefix(), kMaxParseThreads, testing::kTestIterations};
    const std::string text = "bob/" + password + "/es";
    EXPECT_EQ(text.size(), kMaxLoginTextLength);
    EXPECT_GE(reader.Open(text), 1);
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
             {"add-user", "ann", "--all-zones", "--iterations", "1"},
             {"add-user", "ann", "--all-zones", "--iterations", "99999"},
             {"add-user", "ann", "--all-zones", "--iterations", "12x"},
             {"add-user", "ann", "--all-zones", "--iterations", "1200001"},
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

// An operand missing names what the command needs; one too many is named itself.
TEST_F(AdminTest, SaysWhichOperandIsMissingOrTooMany) {
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"add-user", "--all-zones"}, "add-user needs the user's name: add-user NAME"},
        {{"add-user", "ann"}, "add-user needs --zones LIST or --all-zones"},
        {{"set-zones", "ann"}, "set-zones needs --zones LIST or --all-zones"},
        {{"remove-user"}, "remove-user needs the user's name: remove-user NAME"},
        {{"remove-user", "ann", "bob"}, "unexpected argument \"bob\""},
        {{"list-users", "extra"}, "unexpected argument \"extra\""},
        {{"open", "ann"}, "open needs the user and the zone file: open USER ZONEFILE"},
        {{"open", "ann", "es", "nq"}, "unexpected argument \"nq\""},
        {{"check"}, "check needs a zone file: check FILE..."},
        {{"show"}, "show needs the zone file: show FILE"},
        {{"show", "a", "b"}, "unexpected argument \"b\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.args), kExitUsage) << c.says;
        EXPECT_EQ(err.str(), "zone_admin: " + c.says + "\ntry zone_admin --help\n");
        EXPECT_EQ(out.str(), "");
    }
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

    // What no chart holds: days outside the years 1900 to 9999, prices beyond 1e15.
    folder.WriteZoneFile("far",
                         "date,top1,bottom1\n1,1,2\n1899-12-31,1,2\n"
                         "12345678901234567890,1,2\n2026-12-22,1e41,2\n"
                         "2026-12-23,1" +
                             std::string(41, '0') + ",2\n");
    EXPECT_EQ(Run({"check", zones + "far.csv"}), kExitFailed);
    EXPECT_EQ(err.str(),
              zones +
                  "far.csv:2:1: date \"1\" is outside the years 1900 to 9999 (day serials 2 "
                  "to 2958465)\n" +
                  zones +
                  "far.csv:3:1: date \"1899-12-31\" is outside the years 1900 to 9999 "
                  "(day serials 2 to 2958465)\n" +
                  zones +
                  "far.csv:4:1: date \"12345678901234567890\" is outside the years 1900 "
                  "to 9999 (day serials 2 to 2958465)\n" +
                  zones + "far.csv:5:12: top of zone 1 \"1e41\" is not a decimal number\n" + zones +
                  "far.csv:6:12: top of zone 1 \"1" + std::string(41, '0') +
                  "\" is beyond the prices a chart draws (-1e15 to 1e15)\n" + zones +
                  "far.csv: not usable (5 errors)\n");
    std::filesystem::create_directory(folder.path() / "zones" / "dir.csv");
    EXPECT_EQ(Run({"check", zones + "dir.csv"}), kExitFailed);
    EXPECT_THAT(err.str(), HasSubstr("dir.csv: a folder, not a file\n"));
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
    EXPECT_EQ(out.str(), "reader " + folder.Prefix() +
                             "BRKZoneReader.dll\n"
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

TEST_F(AdminTest, OpensTheReaderOfARelativeOrDefaultFolderByItsAbsolutePath) {
    folder.WriteZoneFile("es", testing::kTwoDays);
    ASSERT_EQ(AddUser("ann", "pa/ss", "es"), kExitOk);
    folder.CopyLibrary();
    const auto previous = std::filesystem::current_path();
    const std::string library = (folder.path() / "BRKZoneReader.dll").string();
    struct Case {
        std::filesystem::path current;
        std::vector<std::string> folder_option;
    };
    for (const Case& c :
         {Case{folder.path(), {}}, Case{folder.path(), {"--folder", "."}},
          Case{folder.path() / "zones", {"--folder", ".."}},
          Case{folder.path().parent_path(), {"--folder", folder.path().filename().string()}}}) {
        std::filesystem::current_path(c.current);
        std::vector<std::string> args = c.folder_option;
        args.insert(args.end(), {"open", "ann", "es"});
        EXPECT_EQ(Run(args, "pa/ss"), kExitOk) << err.str();
        // The loaded reader's own path, however the folder was given; it stays loaded, so each
        // open is its next handle.
        EXPECT_THAT(out.str(), ::testing::StartsWith("reader " + library + "\nhandle "));
        EXPECT_THAT(out.str(), HasSubstr(": 2 dates, 2 zones each\n"));
    }
    std::filesystem::current_path(previous);
}

TEST(FileLock, ExcludesASecondHolderUntilTheFirstLetsGo) {
    testing::ReaderFolder folder;
    const std::string path = UsersLockPath((folder.path() / kUsersFileName).string());
    EXPECT_THAT(path, ::testing::EndsWith("users.txt.lock"));
    std::string error;
    auto first = FileLock::Acquire(path, std::chrono::milliseconds(0), error);
    ASSERT_TRUE(first) << error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(FileLock::Acquire(path, std::chrono::milliseconds(200), error));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
    EXPECT_THAT(error, HasSubstr("another zone_admin is changing the users file"));
    EXPECT_THAT(error, HasSubstr("users.txt.lock stayed locked for 0.2 s"));
    first.reset();
    EXPECT_TRUE(FileLock::Acquire(path, std::chrono::milliseconds(0), error)) << error;
    EXPECT_FALSE(FileLock::Acquire((folder.path() / "none" / "x.lock").string(),
                                   std::chrono::milliseconds(0), error));
    EXPECT_THAT(error, HasSubstr("cannot open the lock file"));
}

TEST(ReadPassword, TakesTheFirstLineOfAnInputThatIsNoTerminal) {
    std::ostringstream prompts;
    std::istringstream crlf("pa/ss word\r\nignored\n");
    EXPECT_EQ(ReadPassword(crlf, prompts, false, PasswordAsk::kTwice), "pa/ss word");
    std::istringstream empty("");
    EXPECT_EQ(ReadPassword(empty, prompts, false, PasswordAsk::kTwice), std::nullopt);
    std::istringstream marked("\xEF\xBB\xBFpw\n");
    EXPECT_EQ(ReadPassword(marked, prompts, false, PasswordAsk::kTwice), "pw");
    EXPECT_EQ(prompts.str(), "");
}

// A password longer than any login text is not read on to its end, and add-user says the most.
TEST_F(AdminTest, ReadsNoPasswordLongerThanALoginTextAndSaysTheMost) {
    std::ostringstream prompts;
    std::istringstream endless(std::string(50'000'000, '\0'));
    const std::optional<std::string> password =
        ReadPassword(endless, prompts, false, PasswordAsk::kTwice);
    ASSERT_TRUE(password.has_value());
    EXPECT_GT(password->size(), kMaxLoginTextLength);
    EXPECT_LE(static_cast<std::size_t>(endless.tellg()), kMaxLoginTextLength + 8);
    ASSERT_EQ(AddUser("bob", *password, "es"), kExitFailed);
    EXPECT_THAT(err.str(), HasSubstr("the password is longer than a login text can carry (at most "
                                     "1017 characters"));
}

// At a terminal a new password is typed twice, and one to log in with once.
TEST(ReadPassword, AtATerminalAsksOnceToLogInAndTwiceForANewPassword) {
    std::ostringstream once_prompts;
    std::istringstream once("secret\nnext\n");
    EXPECT_EQ(ReadPassword(once, once_prompts, true, PasswordAsk::kOnce), "secret");
    EXPECT_EQ(once_prompts.str(), "Password: \n");

    std::ostringstream twice_prompts;
    std::istringstream twice("secret\nsecret\n");
    EXPECT_EQ(ReadPassword(twice, twice_prompts, true, PasswordAsk::kTwice), "secret");
    EXPECT_EQ(twice_prompts.str(), "Password: \nPassword again: \n");
    std::istringstream differ("secret\nother\n");
    EXPECT_EQ(ReadPassword(differ, twice_prompts, true, PasswordAsk::kTwice), std::nullopt);
}

}  // namespace
}  // namespace bz::zone_reader
