// Two zone_admin processes changing one users file at the same moment: each waits for the other's
// lock, so no change is lost.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "standins/common/testing/child_process.h"
#include "standins/zone_reader/reader.h"
#include "standins/zone_reader/tests/reader_folder.h"
#include "standins/zone_reader/users_file.h"

namespace bz::zone_reader {
namespace {

using standins::testing::ChildProcess;
using ::testing::HasSubstr;

#if defined(_WIN32)
constexpr int kRounds = 8;  // a Wine process takes a good part of a second to start
#else
constexpr int kRounds = 20;
#endif

class AdminConcurrency : public ::testing::Test {
  protected:
    AdminConcurrency() {
        std::ofstream(password_file) << "pw\n";
        folder.WriteZoneFile("es", testing::kTwoDays);
    }
    ~AdminConcurrency() override { std::filesystem::remove(password_file); }

    std::unique_ptr<ChildProcess> Start(std::vector<std::string> args) {
        args.insert(args.begin(), {"--folder", folder.Prefix()});
        return std::make_unique<ChildProcess>(
            standins::testing::ProgramCall{BRK_ZONE_ADMIN, args, "", password_file.string(), {}});
    }
    // The least cost, some milliseconds, so that the two runs overlap as they would at the default.
    std::unique_ptr<ChildProcess> StartAddUser(const std::string& name) {
        return Start({"add-user", name, "--zones", "es", "--iterations", "100000"});
    }
    UsersFile Users() const {
        std::ifstream in(folder.path() / kUsersFileName, std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        UsersFileParse parse = ParseUsersFile(text);
        EXPECT_THAT(parse.errors, ::testing::IsEmpty());
        return std::move(parse.file);
    }

    testing::ReaderFolder folder;
    std::filesystem::path password_file =
        folder.path().parent_path() / (folder.path().filename().string() + "-password");
};

TEST_F(AdminConcurrency, TwoProcessesAddingUsersAtOnceKeepEveryUser) {
    for (int round = 0; round < kRounds; ++round) {
        const std::string a = "a" + std::to_string(round), b = "b" + std::to_string(round);
        auto first = StartAddUser(a);
        auto second = StartAddUser(b);
        ASSERT_EQ(first->Wait().exit_code, 0) << first->err();
        ASSERT_EQ(second->Wait().exit_code, 0) << second->err();
        EXPECT_THAT(first->out(), HasSubstr("added user " + a));
        EXPECT_THAT(second->out(), HasSubstr("added user " + b));
        const UsersFile users = Users();
        for (int kept = 0; kept <= round; ++kept) {
            EXPECT_NE(users.Find("a" + std::to_string(kept)), nullptr) << "round " << round;
            EXPECT_NE(users.Find("b" + std::to_string(kept)), nullptr) << "round " << round;
        }
    }
    // One removes while the other changes zone files: both changes stand.
    for (int round = 0; round < kRounds; ++round) {
        const std::string a = "a" + std::to_string(round), b = "b" + std::to_string(round);
        auto first = Start({"remove-user", a});
        auto second = Start({"set-zones", b, "--all-zones"});
        ASSERT_EQ(first->Wait().exit_code, 0) << first->err();
        ASSERT_EQ(second->Wait().exit_code, 0) << second->err();
    }
    const UsersFile users = Users();
    EXPECT_EQ(users.Users().size(), static_cast<std::size_t>(kRounds));
    for (int round = 0; round < kRounds; ++round) {
        EXPECT_EQ(users.Find("a" + std::to_string(round)), nullptr) << round;
        const UserRecord* b = users.Find("b" + std::to_string(round));
        ASSERT_NE(b, nullptr) << round;
        EXPECT_TRUE(b->all_zones) << round;
    }
}

}  // namespace
}  // namespace bz::zone_reader
