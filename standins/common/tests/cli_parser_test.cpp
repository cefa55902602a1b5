/*
 * Checks which command lines are accepted, which values they yield and the exact words said about
 * a bad one. Every case goes through Parse, which sets up a fresh parser, runs ParseCliArguments
 * on it and hands back the mistake together with the values, so that no case sees what another
 * left behind. The first test compares mistakes alone; the second also looks at the values stored.
 */
#include "standins/common/cli_parser.h"

#include <gtest/gtest.h>

namespace bz::standins {
namespace {

// A command line of the programs' kind: options of the program's own, and a command with one
// operand and an option of its own.
struct Parsed {
    // No value when the line was accepted, otherwise the sentence to show the user.
    std::optional<std::string> mistake;
    int count = 0;
    double seconds = 0;
    std::string operand;
    bool command = false;
};

Parsed Parse(const std::vector<std::string>& args) {
    Parsed parsed;
    CLI::App app;
    ShellCli(app).require_subcommand(0, 1);
    // The options keep references to the fields of parsed and write into them during the parse, so
    // parsed is declared before app and must outlive it.
    app.add_option("--count", parsed.count)->check(CliWholeNumber(1, 10));
    CLI::App& command = ShellCliCommand(app, "go");
    command.add_option("FILE", parsed.operand);
    command.add_option("--wait", parsed.seconds)->check(CliPositiveReal("seconds"));
    parsed.mistake = ParseCliArguments(app, args);
    parsed.command = command.parsed();
    return parsed;
}

TEST(CliParser, SaysEachMistakeInTheShellsWords) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--count"}, "--count needs a value"},
        {{"--count", "0"}, "--count: \"0\" is not a whole number from 1 to 10"},
        {{"--count", "+3"}, "--count: \"+3\" is not a whole number from 1 to 10"},
        {{"--count", "3x"}, "--count: \"3x\" is not a whole number from 1 to 10"},
        {{"go", "a", "--wait", "0"}, "--wait: \"0\" is not a number of seconds above 0"},
        {{"go", "a", "--wait", "inf"}, "--wait: \"inf\" is not a number of seconds above 0"},
        {{"go", "a", "--wait", "soon"}, "--wait: \"soon\" is not a number of seconds above 0"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"go", "a", "--bogus"}, "unknown option --bogus"},
        {{"stray"}, "unknown command \"stray\""},
        {{"go", "a", "b"}, "unexpected argument \"b\""},
    };
    for (const auto& c : cases) {
        // A line wrongly accepted fails here too, since an optional without a value never equals a
        // text.
        EXPECT_EQ(Parse(c.args).mistake, c.says) << ::testing::PrintToString(c.args);
    }
}

TEST(CliParser, TakesWhatIsRightAndAPathFromTheRootAsAnArgument) {
    Parsed parsed = Parse({"--count", "10", "go", "/tmp/x.csv", "--wait", "0.25"});
    EXPECT_EQ(parsed.mistake, std::nullopt);
    EXPECT_TRUE(parsed.command);
    // 10 is the upper limit itself, so this also shows that the range includes its ends.
    EXPECT_EQ(parsed.count, 10);
    EXPECT_EQ(parsed.operand, "/tmp/x.csv");
    EXPECT_EQ(parsed.seconds, 0.25);

    parsed = Parse({"go", "/count"});  // never --count written the Windows way
    EXPECT_EQ(parsed.mistake, std::nullopt);
    EXPECT_EQ(parsed.operand, "/count");
    // 0 lies outside the option's range of 1 to 10, so it can only be the default left untouched.
    EXPECT_EQ(parsed.count, 0);
    // The shell answers for help: to the parser it is an unknown option.
    EXPECT_EQ(Parse({"--help"}).mistake, "unknown option --help");
}

}  // namespace
}  // namespace bz::standins
