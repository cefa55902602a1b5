/*
 * Checks that the identity exports give the same answer on repeated calls, the name down to the
 * same pointer.
 */
#include <gtest/gtest.h>

#include "study/exports.h"

namespace {

TEST(Identity, NameIsOneConstantTextOnEveryCall) {
    const char* first = scdll_DLLName();
    EXPECT_STREQ(first, "Brackmoor");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scdll_DLLName(), first);
}

TEST(Identity, VersionIs1764OnEveryCall) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scdll_DLLVersion(), 1764);
}

}  // namespace
