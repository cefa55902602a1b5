// The study's inputs as the chart host offers them, and the lists outside the code that must name
// every option: the fuzz dictionary and the documentation's option table.
#include "standins/chart_host/inputs/input_options.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "standins/chart_host/inputs/input_names.h"
#include "standins/chart_host/inputs/options.h"

namespace bz::chart_host {
namespace {

// The tests loop over this list instead of naming inputs, so an input added to the study is
// covered without a change here.
std::vector<study::InputIndex> AllInputs() {
    std::vector<study::InputIndex> inputs;
    for (std::int32_t i = 0; i < study::kInputCount; ++i)
        inputs.push_back(static_cast<study::InputIndex>(i));
    return inputs;
}

// A value of each type as written on the command line, and the value it stands for.
std::pair<const char*, double> SampleValue(std::uint8_t value_type) {
    // Both numbers with a sign show that a value starting with "-" is not taken for an option.
    // Green is the middle byte, so the colour is the same number whichever end red is on, and
    // -0.25 is exact in a float, so it can be compared for equality.
    switch (value_type) {
        case host::kValueTypeColor:
            return {"#00ff00", 0x00FF00};
        case host::kValueTypeReal:
            return {"-0.25", -0.25};
        default:
            return {"-7", -7};
    }
}

std::string ReadText(const std::filesystem::path& path) {
    // A file that cannot be opened gives empty text; callers that need the file have to check for
    // that.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool IsOptionCharacter(char c) { return (c >= 'a' && c <= 'z') || c == '-'; }

// Every "--word" in `text`.
std::set<std::string> OptionsIn(std::string_view text) {
    std::set<std::string> options;
    for (std::size_t at = text.find("--"); at != std::string_view::npos; at = text.find("--", at)) {
        std::size_t end = at + 2;
        // A letter must follow the two dashes, so the "---" of a table's separator line is no
        // option. Inner dashes belong to the word: "--study-name" is one option and does not also
        // count as "--study".
        if (end < text.size() && text[end] >= 'a' && text[end] <= 'z') {
            while (end < text.size() && IsOptionCharacter(text[end])) ++end;
            options.emplace(text.substr(at, end - at));
        }
        // Moves at least two characters on, so the search ends even where no option was found.
        at = end;
    }
    return options;
}

// The leading "Zone" goes only once and only when something follows it: "ZoneZone" gives "zone",
// and "Zone" alone stays, as its name would otherwise be empty. Options join the words with '-',
// report fields with '_'.
TEST(InputNames, AreTheLabelsWordsWithoutTheLeadingZone) {
    const struct {
        const char* label;
        const char* option_words;
        const char* field_words;
    } cases[] = {
        {"ZoneColor", "color", "color"},
        {"ZoneAdjustment", "adjustment", "adjustment"},
        {"ZoneBorderWidth", "border-width", "border_width"},
        {"LineWidth", "line-width", "line_width"},
        {"Zone", "zone", "zone"},
        {"ZoneZone", "zone", "zone"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LabelWords(c.label, '-'), c.option_words) << c.label;
        EXPECT_EQ(LabelWords(c.label, '_'), c.field_words) << c.label;
    }
    EXPECT_EQ(InputOptionName(study::kColorInput), "--color");
    EXPECT_EQ(InputFieldName(study::kAdjustmentInput), "adjustment");
}

// Each option of the help with the number of its items that name it ("  --width PIXELS  ...").
std::map<std::string, int> HelpItemsByOption() {
    std::map<std::string, int> items;
    std::istringstream lines(HelpText());
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("  -")) continue;
        // The names end at the first double space after the indent. In the example above that gap
        // is at 16, so substr(2, 14) gives "--width PIXELS". Options mentioned in an item's
        // meaning are therefore not counted, and OptionsIn returns a set, so a name repeated
        // within one item counts once.
        for (const std::string& option : OptionsIn(line.substr(2, line.find("  ", 2) - 2)))
            ++items[option];
    }
    return items;
}

TEST(InputOptions, EachInputHasAnOptionOfItsOwnBesideTheHostsOwn) {
    for (const study::InputIndex input : AllInputs()) {
        EXPECT_EQ(InputOfOption(InputOptionName(input)), input) << InputOptionName(input);
    }
    EXPECT_FALSE(InputOfOption("--chart"));
    EXPECT_FALSE(InputOfOption("color"));
    // An input named like one of the host's options ("ZoneWidth" and --width) would be a second
    // item of that name, and the host's option would take its values.
    const std::map<std::string, int> items = HelpItemsByOption();
    // Shows that the help was split into items at all; the loop below would pass on an empty map.
    EXPECT_TRUE(items.contains("--chart"));
    for (const auto& [option, count] : items) EXPECT_EQ(count, 1) << option;
    for (const study::InputIndex input : AllInputs()) {
        EXPECT_TRUE(items.contains(InputOptionName(input))) << InputOptionName(input);
    }
}

TEST(InputOptions, SetTheirInputOnTheInstanceAndNothingElse) {
    for (const study::InputIndex input : AllInputs()) {
        const std::string name = InputOptionName(input);
        const auto [text, value] = SampleValue(study::kInputs[input].value_type);
        // The input's option follows --chart, so it applies to the first instance of that chart.
        // The count of 7 passed to ParseOptions has to match this array.
        const char* args[] = {"chart_host", "--study", "z", "--chart", "a", name.c_str(), text};
        Options options;
        std::string error;
        ASSERT_TRUE(ParseOptions(7, args, options, error)) << name << ": " << error;
        const InstanceSettings& settings = options.charts[0].instances.at(0).settings;
        for (const study::InputIndex other : AllInputs()) {
            if (other == input) {
                // The stored value is optional: an input that was not given stays empty, which
                // differs from being given its default.
                EXPECT_EQ(settings.inputs[other], value) << name;
            } else {
                EXPECT_FALSE(settings.inputs[other]) << name;
            }
        }
    }
}

// A colour with "#" is written red first but stored with red in the low byte, so "#0000ff" is
// 0xFF0000, while a plain or 0x number is taken as it stands, up to 4294967295. Reals pass through
// a float: 0.1 comes back as 0.1f, and 1e39 is refused because it is beyond a float's range. Other
// types must fit a signed 32-bit integer, so 2147483648 is one too many.
TEST(InputOptions, ReadEachTypeAsItIsWritten) {
    const std::uint8_t kOtherType = 99;  // any type the host reads as an integer
    const struct {
        std::uint8_t type;
        const char* text;
        std::optional<double> value;  // none: refused
    } cases[] = {
        {host::kValueTypeColor, "255", 255},
        {host::kValueTypeColor, "0x0000FF", 255},
        {host::kValueTypeColor, "#0000ff", 0xFF0000},
        {host::kValueTypeColor, "4294967295", 4294967295.0},
        {host::kValueTypeColor, "4294967296", {}},
        {host::kValueTypeColor, "-1", {}},
        {host::kValueTypeColor, "#12345", {}},
        {host::kValueTypeColor, "red", {}},
        {host::kValueTypeReal, "0.1", static_cast<double>(0.1f)},
        {host::kValueTypeReal, "-3e2", -300},
        {host::kValueTypeReal, "nan", {}},
        {host::kValueTypeReal, "1e39", {}},
        {host::kValueTypeReal, "0.5x", {}},
        {kOtherType, "1", 1},
        {kOtherType, "-2147483648", -2147483648.0},
        {kOtherType, "2147483648", {}},
        {kOtherType, "1.5", {}},
        {kOtherType, "", {}},
    };
    for (const auto& c : cases) {
        double value = -1;
        const char* expected = nullptr;
        const bool taken = ParseInputValue(c.type, c.text, value, expected);
        // The braces turn the type into an int, as a uint8_t would be printed as a character.
        EXPECT_EQ(taken, c.value.has_value()) << int{c.type} << " " << c.text;
        if (taken && c.value) {
            EXPECT_EQ(value, *c.value) << c.text;
        }
        // The description of what is expected must be set for accepted and refused values alike.
        ASSERT_NE(expected, nullptr);
        EXPECT_NE(std::string(expected), "") << c.text;
    }
}

TEST(InputOptions, HelpShowsEachInputsElementLabelAndMeaning) {
    const std::vector<standins::HelpItem> items = InputOptionsHelp();
    ASSERT_EQ(items.size(), static_cast<std::size_t>(study::kInputCount));
    for (const study::InputIndex input : AllInputs()) {
        // Items are looked up by input number, so the help must list the inputs in the order of
        // their indices.
        const standins::HelpItem& item = items[input];
        // The space after the name makes the whole option match, not just the start of a longer
        // one.
        EXPECT_EQ(item.names.rfind(InputOptionName(input) + " ", 0), 0u) << item.names;
        const std::string element = "Inputs element " + std::to_string(input) + " (\"" +
                                    study::kInputs[input].label + "\"), ";
        EXPECT_EQ(item.meaning.rfind(element, 0), 0u) << item.meaning;
        EXPECT_NE(item.meaning.find(study::kInputs[input].meaning), std::string::npos);
    }
    const std::string help = HelpText();
    // The word after the option depends on the input's type.
    EXPECT_NE(help.find("--color COLOUR"), std::string::npos);
    EXPECT_NE(help.find("--adjustment REAL"), std::string::npos);
}

// The fuzz target's dictionary holds every option the chart host takes, so the fuzzer reaches the
// code of each.
TEST(OptionLists, TheFuzzDictionaryHoldsEveryOption) {
    const std::string dictionary = ReadText(BRK_SOURCE_DIR "/fuzz/fuzz_chart_options.dict");
    // An unreadable dictionary also reads as empty, and this stops the test with one failure
    // instead of one for each option.
    ASSERT_FALSE(dictionary.empty());
    for (const std::string& option : OptionsIn(HelpText())) {
        // Both quotes are part of the search, so an entry "--study-name" does not pass for a
        // missing "--study".
        EXPECT_NE(dictionary.find("\"" + option + "\""), std::string::npos)
            << option << " is not in fuzz/fuzz_chart_options.dict";
    }
}

// The documentation's table of the chart host's options: the one whose rows include --chart.
struct OptionTable {
    std::string file;
    std::map<std::string, std::string> rows;  // each option named in a row's first cell: the row
};

// Reads README.md first, then the .md files under docs, and returns the first run of adjoining
// option rows that has --chart in a first cell. Without such a table the result has no rows, which
// the caller must check.
OptionTable FindChartHostOptionTable() {
    std::vector<std::filesystem::path> files = {BRK_SOURCE_DIR "/README.md"};
    const std::filesystem::path docs = BRK_SOURCE_DIR "/docs";
    if (std::filesystem::is_directory(docs)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(docs)) {
            if (entry.path().extension() == ".md") files.push_back(entry.path());
        }
    }
    for (const std::filesystem::path& file : files) {
        std::istringstream lines(ReadText(file));
        OptionTable table{file.generic_string(), {}};
        bool has_chart = false;
        for (std::string line; std::getline(lines, line);) {
            const std::size_t text_start = line.find_first_not_of(" \t");
            // A line that does not open with an option cell ends the current table. It is returned
            // if it had --chart; otherwise its rows are dropped, so that options of different
            // tables are never mixed. The npos check comes first because compare would throw on
            // that position.
            if (text_start == std::string::npos || line.compare(text_start, 5, "| `--") != 0) {
                if (has_chart) return table;
                table.rows.clear();
                continue;
            }
            // The search for the closing bar starts one past the opening bar. Only this cell is
            // scanned, so an option mentioned in a row's description does not count as documented.
            const std::string first_cell =
                line.substr(text_start, line.find('|', text_start + 1) - text_start);
            // The space after --chart keeps a longer option that begins the same way from
            // matching. Once set, the flag stays set for the later rows of the table.
            has_chart |= first_cell.find("`--chart ") != std::string::npos;
            for (const std::string& option : OptionsIn(first_cell)) table.rows[option] = line;
        }
        // Covers a table that runs to the last line of its file, with no other line to end it.
        if (has_chart) return table;
    }
    return {};
}

TEST(OptionLists, TheDocumentedOptionTableIsTheHostsOptions) {
    const OptionTable table = FindChartHostOptionTable();
    ASSERT_FALSE(table.rows.empty()) << "no option table with --chart in README.md or docs/";
    // The help stands for the options the host takes. The two loops compare both ways, so an
    // option left out of the table fails, and so does a row for an option that no longer exists.
    const std::set<std::string> taken = OptionsIn(HelpText());
    for (const std::string& option : taken) {
        EXPECT_TRUE(table.rows.contains(option)) << option << " is missing in " << table.file;
    }
    for (const auto& [option, row] : table.rows) {
        EXPECT_TRUE(taken.contains(option)) << option << " in " << table.file << " is no option";
    }
    for (const study::InputIndex input : AllInputs()) {
        const auto row = table.rows.find(InputOptionName(input));
        if (row == table.rows.end()) continue;  // said above
        // Ties the documented number and label to the study's table of inputs, so reordering or
        // renaming an input fails here until the documentation follows.
        const std::string element = "`Inputs` element " + std::to_string(input) + " (\"" +
                                    study::kInputs[input].label + "\")";
        EXPECT_NE(row->second.find(element), std::string::npos)
            << "the row of " << row->first << " in " << table.file << " does not say " << element;
    }
}

}  // namespace
}  // namespace bz::chart_host
