// The open text's split, which the reader and the chart host's mask share.
#include "standins/common/login_text.h"

#include <gtest/gtest.h>

#include <string>

namespace bz::standins {
namespace {

TEST(SplitLoginText, UserBeforeTheFirstSlashZoneFileAfterTheLastPasswordBetween) {
    // In "ann/pa/ss/wo/rd/es" the first slash is at 3 and the last at 15, so the password is the
    // 11 characters from 4 to 14, inner slashes included.
    const struct {
        std::string_view text, user, password, zone_file;
    } cases[] = {
        {"wdlqvpnb/aspyadwh/btpga713", "wdlqvpnb", "aspyadwh", "btpga713"},
        {"ann/pa/ss/wo/rd/es", "ann", "pa/ss/wo/rd", "es"},
        {"ann//es", "ann", "", "es"},
        {"/pw/", "", "pw", ""},
        {"ann/pw/", "ann", "pw", ""},
        {"ann/ p w /es.csv", "ann", " p w ", "es.csv"},
    };
    for (const auto& c : cases) {
        const auto login = SplitLoginText(c.text);
        // Stops the test here, as the lines below would otherwise dereference an empty result.
        ASSERT_TRUE(login) << c.text;
        EXPECT_EQ(login->user, c.user) << c.text;
        EXPECT_EQ(login->password, c.password) << c.text;
        EXPECT_EQ(login->zone_file, c.zone_file) << c.text;
    }
}

TEST(SplitLoginText, NeedsTwoSlashes) {
    // With a single slash the first and the last are the same one, and no password lies between.
    // "ann//es" has two and so gives an empty password instead.
    for (std::string_view text : {"", "ann", "ann/es", "/", "annpwes/"}) {
        EXPECT_FALSE(SplitLoginText(text)) << text;
    }
}

}  // namespace
}  // namespace bz::standins
