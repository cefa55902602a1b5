// The names that come from outside.
#include <gtest/gtest.h>

#include <string>

#include "standins/zone_reader/plain_name.h"

namespace bz::zone_reader {
namespace {

// ZoneNameProblem answers null for a name it accepts and otherwise the reason as text. "COM" and
// "LPT10" pass because a device name of that kind has exactly one digit.
TEST(ZoneName, TakesPlainNamesOnly) {
    using namespace std::string_view_literals;
    // The two sides of the length limit. They are named variables because the lists below hold
    // views, which would dangle if made from temporaries.
    const std::string longest(64, 'z'), too_long(65, 'z');
    for (std::string_view name :
         {"es"sv, "btpga713"sv, "ES_2024-q1.v2"sv, "a..b"sv, "a."sv, "CONSOLE"sv, "COM"sv,
          "LPT10"sv, "nul_"sv, std::string_view(longest)}) {
        EXPECT_EQ(ZoneNameProblem(name), nullptr) << name;
    }
    // Device names are refused in either case and with an extension too, as in "Con.csv". The sv
    // suffix matters for "a\0b": without it the view would be the acceptable name "a".
    for (std::string_view name :
         {""sv,          ".."sv,          "."sv,    ".hidden"sv,
          "a/b"sv,       "a\\b"sv,        "C:x"sv,  "\\\\server\\share"sv,
          "../users"sv,  "CON"sv,         "con"sv,  "Con.csv"sv,
          "nul.x"sv,     "PRN"sv,         "aux"sv,  "COM1"sv,
          "lpt9.data"sv, "com0"sv,        "a\0b"sv, "a b"sv,
          "a*b"sv,       "caf\xC3\xA9"sv, "es\r"sv, std::string_view(too_long)}) {
        const char* problem = ZoneNameProblem(name);
        EXPECT_NE(problem, nullptr) << "accepted: " << std::string(name);
    }
}

// The texts are compared word for word, so rewording a message means changing it here as well.
TEST(ZoneName, SaysWhyANameIsRefused) {
    EXPECT_STREQ(ZoneNameProblem(""), "the name is empty");
    EXPECT_STREQ(ZoneNameProblem(".es"), "the name starts with a dot");
    EXPECT_STREQ(ZoneNameProblem("CON"), "the name is a Windows device name");
    EXPECT_STREQ(ZoneNameProblem(std::string(65, 'z')), "the name is longer than 64 characters");
    EXPECT_STREQ(ZoneNameProblem("a/b"), "the name holds a character other than A-Z a-z 0-9 _ - .");
}

// A zone name becomes a file name, where "con" would open a device on Windows; a user name is an
// entry inside the users file, so the device rule is not applied to it.
TEST(UserName, IsPlainButMayBeADeviceName) {
    EXPECT_EQ(UserNameProblem("wdlqvpnb"), nullptr);
    EXPECT_EQ(UserNameProblem("con"), nullptr);
    for (std::string_view name : {"", "a:b", "a/b", ".ann", "ann smith"}) {
        EXPECT_NE(UserNameProblem(name), nullptr) << name;
    }
}

}  // namespace
}  // namespace bz::zone_reader
