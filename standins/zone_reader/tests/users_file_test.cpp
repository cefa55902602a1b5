/*
 * Checks that the text of a users file becomes records, that edited records go back to text
 * without disturbing the rest, and that a malformed line is reported at its line and column.
 * UserLine builds a valid line, which the tests join into files or spoil in one field.
 * ParseUsersFile gives a file object and a list of errors; Find, Put and Remove work on that
 * object and Format writes it out again. The last test takes a record on its own and asks which
 * zone file it permits.
 */
#include "standins/zone_reader/users_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bz::zone_reader {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Sixteen bytes as 32 hex digits. The last pair is 0f, which the first test expects back as
// salt[15].
constexpr const char* kSalt = "000102030405060708090a0b0c0d0e0f";
constexpr const char* kKey = "f0e1d2c3b4a5968778695a4b3c2d1e0f00112233445566778899aabbccddeeff";

// Joins the six fields with colons and adds no line end. The error columns further down count on
// this layout: for "ann" and "*" the scheme starts at column 7, the iteration count at 21, the
// salt at 26 and the key at 59.
std::string UserLine(std::string_view name, std::string_view zones,
                     std::string_view iterations = "1000") {
    return std::string(name) + ":" + std::string(zones) +
           ":pbkdf2-sha256:" + std::string(iterations) + ":" + kSalt + ":" + kKey;
}

TEST(UsersFile, ReadsUsersTheirZoneFilesAndHashes) {
    // A byte order mark, a comment, a blank line and both kinds of line end must all pass without
    // an error.
    const std::string text = "\xEF\xBB\xBF# who may read what\r\n" + UserLine("ann", "*") +
                             "\r\n\r\n" + UserLine("bob", "es,NQ.daily") + "\n" +
                             UserLine("cy", "") + "\n";
    const auto parse = ParseUsersFile(text);
    ASSERT_THAT(parse.errors, testing::IsEmpty());
    const UserRecord* ann = parse.file.Find("ann");
    const UserRecord* bob = parse.file.Find("bob");
    const UserRecord* cy = parse.file.Find("cy");
    ASSERT_TRUE(ann && bob && cy);
    EXPECT_TRUE(ann->all_zones);
    EXPECT_THAT(bob->zones, ElementsAre("es", "NQ.daily"));
    // An empty zone field is valid and means a user who may open nothing, not one who may open
    // everything.
    EXPECT_FALSE(cy->all_zones);
    EXPECT_THAT(cy->zones, testing::IsEmpty());
    EXPECT_EQ(bob->password.iterations, 1000u);
    EXPECT_EQ(bob->password.salt[15], 0x0f);
    EXPECT_EQ(bob->password.key[0], 0xf0);
    // User names match by exact case, unlike zone names.
    EXPECT_EQ(parse.file.Find("Ann"), nullptr);
}

// The limit itself is accepted; one more is refused in the table of malformed lines.
TEST(UsersFile, TakesIterationCountsUpToTheAffordableMost) {
    EXPECT_EQ(kMaxIterations, 1'200'000u);
    const auto parse = ParseUsersFile(UserLine("ann", "*", std::to_string(kMaxIterations)));
    ASSERT_THAT(parse.errors, testing::IsEmpty());
    EXPECT_EQ(parse.file.Find("ann")->password.iterations, kMaxIterations);
}

TEST(UsersFile, RewritingKeepsCommentsAndOrderAndReplacesInPlace) {
    const std::string text =
        "# header comment\n" + UserLine("ann", "*") + "\n\n" + UserLine("bob", "es") + "\n";
    auto parse = ParseUsersFile(text);
    ASSERT_THAT(parse.errors, testing::IsEmpty());
    EXPECT_EQ(parse.file.Format(), text);

    // A copy, so the file changes only through Put.
    UserRecord bob = *parse.file.Find("bob");
    bob.zones = {"es", "nq"};
    parse.file.Put(bob);
    // dee keeps the zone list copied from bob, but all_zones overrides it and the line is written
    // with "*".
    UserRecord dee = bob;
    dee.name = "dee";
    dee.all_zones = true;
    parse.file.Put(dee);
    EXPECT_TRUE(parse.file.Remove("ann"));
    EXPECT_FALSE(parse.file.Remove("ann"));
    // ann's line goes but the blank line after it stays, bob keeps his place with the new list,
    // and dee, a new name, is added at the end.
    EXPECT_EQ(parse.file.Format(), "# header comment\n\n" + UserLine("bob", "es,nq") + "\n" +
                                       UserLine("dee", "*") + "\n");
    EXPECT_EQ(ParseUsersFile(parse.file.Format()).errors.size(), 0u);
}

// Comment and blank lines are kept as they were, down to the two blanks before a line end. A
// user's line is built anew from the record and so ends in a plain newline even where it had a
// carriage return.
TEST(UsersFile, KeepsTheLineEndsOfCommentAndBlankLinesThroughARewrite) {
    const std::string text = "# windows\r\n\r\n  \r\n# unix\n" + UserLine("ann", "*") + "\r\n";
    auto parse = ParseUsersFile(text);
    ASSERT_THAT(parse.errors, testing::IsEmpty());
    EXPECT_EQ(parse.file.Format(), "# windows\r\n\r\n  \r\n# unix\n" + UserLine("ann", "*") + "\n");
    EXPECT_EQ(ParseUsersFile(parse.file.Format()).file.Format(), parse.file.Format());
}

// The names are compared as well as the pointers, since a lookup out of step after a removal could
// return a neighbour of the user asked for.
TEST(UsersFile, FindsEachOfManyUsersAndTheOneListedTwice) {
    std::string text;
    for (int i = 0; i < 20'000; ++i) text += UserLine("u" + std::to_string(i), "es") + "\n";
    auto parse = ParseUsersFile(text);
    ASSERT_THAT(parse.errors, testing::IsEmpty());
    EXPECT_EQ(parse.file.Users().size(), 20'000u);
    for (int i : {0, 1, 9'999, 19'999}) {
        ASSERT_NE(parse.file.Find("u" + std::to_string(i)), nullptr) << i;
        EXPECT_EQ(parse.file.Find("u" + std::to_string(i))->name, "u" + std::to_string(i));
    }
    EXPECT_TRUE(parse.file.Remove("u5"));
    EXPECT_EQ(parse.file.Find("u5"), nullptr);
    ASSERT_NE(parse.file.Find("u19999"), nullptr);
    EXPECT_EQ(parse.file.Find("u19999")->name, "u19999");
    EXPECT_EQ(parse.file.Find("u6")->name, "u6");
    const auto twice = ParseUsersFile(text + UserLine("u123", "*") + "\n");
    ASSERT_EQ(twice.errors.size(), 1u);
    EXPECT_EQ(twice.errors[0].line, 20'001);
    EXPECT_THAT(twice.errors[0].message, HasSubstr("\"u123\" is listed twice"));
}

TEST(UsersFile, SaysWhereEachMalformedLineGoesWrong) {
    const struct {
        std::string text;
        std::int64_t line, column;
        const char* message;
    } cases[] = {
        {"ann:*:pbkdf2-sha256:1000:" + std::string(kSalt), 1, 58, "six fields"},
        {UserLine("ann", "*") + ":extra", 1, 123, "this one has 7"},
        {UserLine("an n", "*"), 1, 1, "user name"},
        {UserLine("ann", "*") + "\n" + UserLine("ann", "es"), 2, 1, "listed twice"},
        {UserLine("ann", "es,../x"), 1, 8, "zone file \"../x\""},
        {UserLine("ann", "es,,nq"), 1, 8, "the name is empty"},
        {"ann:*:pbkdf2-sha1:1000:" + std::string(kSalt) + ":" + kKey, 1, 7, "hash scheme"},
        {UserLine("ann", "*", "0"), 1, 21, "iteration count"},
        {UserLine("ann", "*", "-5"), 1, 21, "iteration count"},
        {UserLine("ann", "*", "10000000"), 1, 21, "from 1 to 1200000"},
        {UserLine("ann", "*", std::to_string(kMaxIterations + 1)), 1, 21, "iteration count"},
        {"ann:*:pbkdf2-sha256:1000:0001:" + std::string(kKey), 1, 26, "salt"},
        {"ann:*:pbkdf2-sha256:1000:" + std::string(kSalt) + ":" + std::string(64, 'g'), 1, 59,
         "key"},
    };
    // Exactly one error is expected for each text, so a bad field must not set off more. A missing
    // field is placed one past the line's end: 25 characters and a salt of 32 give column 58.
    for (const auto& c : cases) {
        const auto parse = ParseUsersFile(c.text);
        ASSERT_EQ(parse.errors.size(), 1u) << c.text;
        EXPECT_EQ(parse.errors[0].line, c.line) << c.text;
        EXPECT_EQ(parse.errors[0].column, c.column) << c.text;
        EXPECT_THAT(parse.errors[0].message, HasSubstr(c.message)) << c.text;
    }
}

// The answer is the list's spelling, not the caller's: "ES" gives "es", the name the file has on
// disk where case matters. Whole names are compared, so "es2" does not match "es". With all_zones
// set the asked name comes back as it is, even though the list is not empty.
TEST(PermittedZoneFile, FollowsTheUsersListAndItsSpelling) {
    UserRecord user;
    user.zones = {"es", "NQ"};
    EXPECT_EQ(PermittedZoneFile(user, "es"), "es");
    EXPECT_EQ(PermittedZoneFile(user, "ES"), "es");
    EXPECT_EQ(PermittedZoneFile(user, "nq"), "NQ");
    EXPECT_EQ(PermittedZoneFile(user, "ym"), std::nullopt);
    EXPECT_EQ(PermittedZoneFile(user, "es2"), std::nullopt);
    user.all_zones = true;
    EXPECT_EQ(PermittedZoneFile(user, "Ym"), "Ym");
}

}  // namespace
}  // namespace bz::zone_reader
