#include "standins/host_runtime/login_mask.h"

#include <gtest/gtest.h>

namespace bz::host_runtime {
namespace {

TEST(MaskLogin, HidesThePasswordAndItsLength) {
    const struct {
        const char* login;
        const char* shown;
    } cases[] = {
        {"user/secret/zones", "user/********/zones"},
        {"user/a/b/c/zones", "user/********/zones"},  // a password may hold slashes
        {"user//zones", "user/********/zones"},
        {"/p/", "/********/"},
        {"user/zones", "********"},  // no password part to find: all of it may be secret
        {"secret", "********"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MaskLogin(c.login), c.shown) << c.login;
}

}  // namespace
}  // namespace bz::host_runtime
