/*
 * Checks how a command line becomes an Options value, and how a login is read from a file or a
 * stream. The parsing tests go through one helper that supplies the program name, then look either
 * at the filled Options or at the error text. Settings attach to the chart and instance named last
 * before them, so the order of arguments matters in most cases. The login tests pass string
 * streams in place of a terminal, or write a real file in the scratch folder.
 */
#include "standins/chart_host/inputs/options.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "standins/common/system_error.h"
#include "standins/common/system_path.h"

namespace bz::chart_host {
namespace {

// Takes the arguments by value, so that putting the program name in front leaves the caller's
// table of cases unchanged. Unlike main's argv, the array has no null pointer after its last
// entry: only the count marks the end.
bool Parse(std::vector<const char*> args, Options& options, std::string& error) {
    args.insert(args.begin(), "chart_host");
    return ParseOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(ParseOptions, ReadsChartsInstancesAndTheirSettingsInOrder) {
    Options options;
    std::string error;
    // Mixes "--name value" with "--name=value", and gives -0.5 as a value although it begins with
    // a dash.
    ASSERT_TRUE(Parse({"--study",
                       "z.dll",
                       "--output=out",
                       "--recalculations",
                       "2",
                       "--width",
                       "800",
                       "--height=600",
                       "--chart",
                       "a.csv",
                       "--drawings-in-use",
                       "2,3,10-12",
                       "--color",
                       "#00ff00",
                       "--adjustment",
                       "-0.5",
                       "--instance",
                       "--login-file",
                       "login.txt",
                       "--remove-after",
                       "30",
                       "--chart",
                       "b.csv",
                       "--study-name",
                       "Other"},
                      options, error))
        << error;
    EXPECT_EQ(options.study_library, "z.dll");
    // Given after the second --chart, yet it belongs to the whole run and not to that chart.
    EXPECT_EQ(options.study_name, "Other");
    EXPECT_EQ(options.output_dir, "out");
    EXPECT_EQ(options.recalculations, 2);
    EXPECT_EQ(options.svg_size.width, 800);
    EXPECT_EQ(options.svg_size.height, 600);
    ASSERT_EQ(options.charts.size(), 2u);
    const ChartOptions& a = options.charts[0];
    EXPECT_EQ(a.bars_file, "a.csv");
    EXPECT_EQ(a.drawings_in_use, (std::vector<std::int32_t>{2, 3, 10, 11, 12}));
    ASSERT_EQ(a.instances.size(), 2u);  // settings before --instance belong to a first one
    // Red and blue are both zero here, so this value does not show the byte order; the colour test
    // below does.
    EXPECT_EQ(a.instances[0].settings.inputs[study::kColorInput], 0x00FF00u);
    EXPECT_EQ(a.instances[0].settings.inputs[study::kAdjustmentInput], -0.5f);
    EXPECT_FALSE(a.instances[0].login_file);
    EXPECT_EQ(a.instances[1].login_file, "login.txt");
    EXPECT_EQ(a.instances[1].settings.remove_after_bar, 30);
    // A new instance starts with its inputs unset: nothing is carried over from the instance
    // before it.
    EXPECT_FALSE(a.instances[1].settings.inputs[study::kColorInput]);
    EXPECT_EQ(options.charts[1].bars_file, "b.csv");
    // A chart with neither --instance nor instance settings keeps an empty list; parsing adds no
    // default instance.
    EXPECT_TRUE(options.charts[1].instances.empty());
}

// A plain or 0x number is the colour value itself, with red in the lowest byte, while # text is
// read as red, green, blue. So #123456 has red 0x12, green 0x34 and blue 0x56 and becomes
// 0x563412, and #ff0000 equals 255.
TEST(ParseOptions, ReadsColoursAsValuesOrAsRgb) {
    const struct {
        const char* text;
        std::uint32_t color;
    } cases[] = {{"255", 255},          {"0x0000ff", 255},     {"#ff0000", 255},
                 {"#0000ff", 0xFF0000}, {"#123456", 0x563412}, {"16777215", 0xFFFFFF}};
    for (const auto& c : cases) {
        Options options;
        std::string error;
        ASSERT_TRUE(Parse({"--study", "z", "--chart", "a", "--color", c.text}, options, error))
            << error;
        EXPECT_EQ(options.charts[0].instances[0].settings.inputs[study::kColorInput], c.color)
            << c.text;
    }
}

// Reaches the bound exactly: 600,000 numbers on the first chart, then 1 + 399,998 + 1 = 400,000 on
// the second. A repeated --drawings-in-use adds to the chart's list. The 7 and the 9 also lie
// within 1-399998, so duplicates are kept and counted, in the order given.
TEST(ParseOptions, TakesDrawingsInUseUpToTheTotalBound) {
    Options options;
    std::string error;
    ASSERT_TRUE(Parse({"--study", "z", "--chart", "a", "--drawings-in-use", "1-600000", "--chart",
                       "b", "--drawings-in-use", "7,1-399998", "--drawings-in-use", "9"},
                      options, error))
        << error;
    ASSERT_EQ(options.charts.size(), 2u);
    EXPECT_EQ(options.charts[0].drawings_in_use.size(), 600'000u);
    EXPECT_EQ(options.charts[1].drawings_in_use.size(), 400'000u);
    EXPECT_EQ(options.charts[1].drawings_in_use.front(), 7);
    EXPECT_EQ(options.charts[1].drawings_in_use.back(), 9);
    EXPECT_EQ(kMaxDrawingsInUse, 1'000'000u);
}

// An unknown or misplaced option is reported even where --chart is missing too, so the check for
// missing options must not come first. In the bound's two-chart case, 1-300000 and 5-100005
// overlap but count in full: 600,000 + 300,000 + 100,001 is one too many.
TEST(ParseOptions, SaysWhichOptionIsWrongAndWhy) {
    const struct {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--chart", "a"}, "--study is missing"},
        {{"--study", "z"}, "--chart is missing: give at least one bars file"},
        {{"--study", "z", "--chart"}, "--chart needs a value"},
        {{"--study", "z", "--colour", "1"}, "unknown option --colour"},
        {{"--study", "z", "--login", "u/p/z"}, "unknown option --login"},
        {{"--study", "z", "--chart", "a", "b.csv"}, "unexpected argument \"b.csv\""},
        {{"--study", "z", "--color", "1"}, "--color comes before any --chart"},
        {{"--study", "z", "--instance"}, "--instance comes before any --chart"},
        {{"--study", "z", "--chart", "a", "--color", "red"},
         "--color: \"red\" is not a colour (255, 0x0000ff or #ff0000)"},
        {{"--study", "z", "--chart", "a", "--color", "#12345"}, "--color: \"#12345\" is not"},
        {{"--study", "z", "--chart", "a", "--adjustment", "0.5x"},
         "--adjustment: \"0.5x\" is not a real number"},
        {{"--study", "z", "--chart", "a", "--remove-after", "-1"},
         "--remove-after: \"-1\" is not a bar index"},
        {{"--study", "z", "--chart", "a", "--drawings-in-use", "3-2"},
         "--drawings-in-use: \"3-2\" is not a list of drawing numbers such as 2,3,10-12"},
        {{"--study", "z", "--chart", "a", "--drawings-in-use", "2,,3"}, "--drawings-in-use"},
        // A total bound over every list of every chart, said before anything is kept.
        {{"--study", "z", "--chart", "a", "--drawings-in-use", "1-1000001"},
         "--drawings-in-use: \"1-1000001\" puts more than 1000000 drawing numbers in use on all "
         "charts together"},
        {{"--study", "z", "--chart", "a", "--drawings-in-use", "1-600000", "--chart", "b",
          "--drawings-in-use", "1-300000,5-100005"},
         "--drawings-in-use: \"1-300000,5-100005\" puts more than 1000000"},
        {{"--study", "z", "--chart", "a", "--drawings-in-use", "1-2147483647"},
         "--drawings-in-use: \"1-2147483647\" puts more than"},
        {{"--study", "z", "--chart", "a", "--recalculations", "1001"},
         "--recalculations: \"1001\" is not a number of recalculations from 0 to 1000"},
        {{"--study", "z", "--chart", "a", "--width", "10"},
         "--width: \"10\" is not a size from 200 to 100000 pixels"},
        {{"--study", "z", "--chart", "a", "--from", "2024-02-30"},
         "--from: \"2024-02-30\" is not a date YYYY-MM-DD"},
        {{"--study", "z", "--chart", "a", "--to", "45355"}, "--to: \"45355\" is not a date"},
        {{"--study", "z", "--chart", "a", "--from", "2024-03-05", "--to", "2024-03-04"},
         "--to is before --from"},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        EXPECT_FALSE(Parse(c.args, options, error)) << c.error;
        // Matches the start of the message only, which lets a case give just the part that matters
        // to it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
    }
}

// Days are whole serial numbers, 45355 being 2024-03-04. A bound that is not given stays empty
// instead of taking a default, and --from and --to may name the same day.
TEST(ParseOptions, ReadsWhatToWriteAndTheDaysOfThePicture) {
    const struct {
        std::vector<const char*> args;
        bool svg, page;
        std::optional<int> from, to;
    } cases[] = {
        {{}, true, true, {}, {}},
        {{"--no-svg"}, false, true, {}, {}},
        {{"--no-page"}, true, false, {}, {}},
        {{"--from", "2024-03-04", "--to=2024-03-08"}, true, true, 45355, 45359},
        {{"--to", "2024-03-04"}, true, true, {}, 45355},
        {{"--from", "2024-03-04", "--to", "2024-03-04"}, true, true, 45355, 45355},
    };
    for (const auto& c : cases) {
        // The least that parses without an error; each case's own arguments follow it.
        std::vector<const char*> args = {"--study", "z", "--chart", "a"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Options options;
        std::string error;
        ASSERT_TRUE(Parse(args, options, error)) << error;
        EXPECT_EQ(options.write_svg, c.svg);
        EXPECT_EQ(options.write_page, c.page);
        EXPECT_EQ(options.svg_from_day, c.from);
        EXPECT_EQ(options.svg_to_day, c.to);
    }
}

TEST(ParseOptions, HelpNamesEveryOption) {
    Options options;
    std::string error;
    // Help succeeds without --study and --chart, which are otherwise required.
    ASSERT_TRUE(Parse({"--help"}, options, error));
    EXPECT_TRUE(options.help);
    const std::string help = HelpText();
    // The space after "--study " keeps "--study-name" from passing for it.
    for (const char* option :
         {"--study ", "--study-name", "--output", "--recalculations", "--width", "--height",
          "--chart", "--drawings-in-use", "--instance", "--login-file", "--color", "--adjustment",
          "--remove-after", "--from", "--to", "--no-svg", "--no-page", "--help"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

// "-" typed at a terminal: a prompt that names the instance, on the prompts' stream; from a pipe
// or a file, the first line and no prompt.
TEST(ReadLoginFile, TypedAtATerminalIsAskedForByInstance) {
    std::string text, error;
    std::istringstream typed("ann/pw/es\r\nnext\n");
    std::ostringstream prompts;
    ASSERT_TRUE(ReadLoginFile("-", text, error, 3, {typed, prompts, true})) << error;
    EXPECT_EQ(text, "ann/pw/es");
    // Compared before the next call, which is given the same prompts stream.
    EXPECT_EQ(prompts.str(),
              "chart_host: the login of instance 3, User/Password/ZoneFile (not shown as you "
              "type), then Enter: \n");
    // Input that ends before any character is a failure, not an empty login.
    std::istringstream nothing("");
    EXPECT_FALSE(ReadLoginFile("-", text, error, 2, {nothing, prompts, true}));
    EXPECT_EQ(error, "no login typed for instance 2");

    std::istringstream piped("ann/pw/es\n");
    std::ostringstream no_prompts;
    ASSERT_TRUE(ReadLoginFile("-", text, error, 1, {piped, no_prompts, false})) << error;
    EXPECT_EQ(text, "ann/pw/es");
    EXPECT_EQ(no_prompts.str(), "");
}

TEST(ReadLoginFile, TakesTheFirstLineWithoutItsEnd) {
    const std::string folder = std::string(BRK_SCRATCH) + "/login_file";
    std::filesystem::create_directories(standins::SystemPath(folder));
    const std::string path = folder + "/login.txt";
    // Binary mode keeps the \r\n as written on every platform. The stream is a temporary,
    // destroyed at the end of this statement, so the file is flushed and closed before
    // ReadLoginFile opens it.
    std::ofstream(standins::SystemPath(path), std::ios::binary)
        << "user/pass word/zones\r\nsecond line\n";
    std::string text, error;
    ASSERT_TRUE(ReadLoginFile(path, text, error)) << error;
    EXPECT_EQ(text, "user/pass word/zones");
    EXPECT_FALSE(ReadLoginFile(folder + "/none.txt", text, error));
    // The system's wording for a missing file differs between platforms, so the expected text is
    // built from ENOENT and not spelled out.
    EXPECT_EQ(error, folder + "/none.txt: the login file cannot be opened (" +
                         standins::ErrnoText(ENOENT) + ")");
}

}  // namespace
}  // namespace bz::chart_host
