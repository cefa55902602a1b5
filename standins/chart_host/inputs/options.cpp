/*
 * Turns argv into a tree of charts and their study instances in one pass from left to right, then
 * loads the login texts. The last chart in options.charts, and the last instance in it, are what
 * later options apply to, so nothing else tracks the current one. ParseOptions stops at the first
 * mistake and leaves the checks that need the whole command line until after the loop. It stores
 * only the paths of login files; ReadLoginFiles runs on the parsed options and fills in the text
 * inputs. The help takes its input options from the same table as the parser.
 */
#include "standins/chart_host/inputs/options.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <string_view>

#include "standins/chart_host/inputs/input_names.h"
#include "standins/chart_host/inputs/input_options.h"
#include "standins/common/day_serial.h"
#include "standins/common/file_problem.h"
#include "standins/common/login_file.h"
#include "standins/common/number_text.h"
#include "standins/common/program_shell.h"

namespace bz::chart_host {
namespace {

// The whole text as a number of the type asked for; reals finite.
template <typename Number>
bool ParseNumber(std::string_view text, Number& value, int base = 10) {
    if constexpr (std::is_floating_point_v<Number>) {
        return standins::ParseReal(text, value) == standins::NumberProblem::kNone;
    } else {
        return standins::ParseWhole(text, value, base) == standins::NumberProblem::kNone;
    }
}

// Appends the numbers of a list such as "2,3,10-12" to `numbers`; with the `elsewhere` numbers
// kept already, at most kMaxDrawingsInUse in all: the lengths are added up before anything is kept.
enum class ListResult { kOk, kMalformed, kTooMany };
ListResult ParseNumberList(std::string_view text, std::size_t elsewhere,
                           std::vector<std::int32_t>& numbers) {
    // The items are parsed into ranges first and written out in a second pass, so `numbers` is
    // untouched when a later item is malformed or goes over the limit.
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
    auto total = static_cast<std::int64_t>(elsewhere);
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // The search starts at the second character, so a minus sign in front belongs to the
        // number and is not taken for the dash of a range.
        const std::size_t dash = item.find('-', 1);
        std::int32_t first = 0, last = 0;
        if (dash == std::string_view::npos) {
            if (!ParseNumber(item, first)) return ListResult::kMalformed;
            last = first;
        } else if (!ParseNumber(item.substr(0, dash), first) ||
                   !ParseNumber(item.substr(dash + 1), last) || last < first) {
            return ListResult::kMalformed;
        }
        // Counted in 64 bits, as the length of a range may not fit 32: 0-2147483647 holds
        // 2147483648 numbers. "2,3,10-12" adds 1, 1 and 3, so 5 in all. The limit is checked after
        // each item, which keeps the total itself from running away.
        total += std::int64_t{last} - first + 1;
        if (total > static_cast<std::int64_t>(kMaxDrawingsInUse)) return ListResult::kTooMany;
        ranges.emplace_back(first, last);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    for (const auto& [first, last] : ranges) {
        // The counter is wider than the numbers: for a range that ends at 2147483647, a 32-bit one
        // would overflow on its last step instead of passing `last`.
        for (std::int64_t n = first; n <= last; ++n)
            numbers.push_back(static_cast<std::int32_t>(n));
    }
    return ListResult::kOk;
}

// The options that take a value: the host's own, and one for each of the study's inputs.
const std::set<std::string> kValueOptions = [] {
    // These names and the branches of ParseOptions have to match. A name missing here is reported
    // as unknown before its branch is reached; a name here without a branch would have its value
    // read and then dropped without a message.
    std::set<std::string> names = {
        "--study", "--study-name", "--output",       "--recalculations",  "--width", "--height",
        "--chart", "--login-file", "--remove-after", "--drawings-in-use", "--from",  "--to",
    };
    // The inputs' names come from the table, so a new input is accepted on the command line
    // without a change here.
    for (std::int32_t i = 0; i < study::kInputCount; ++i)
        names.insert(InputOptionName(static_cast<study::InputIndex>(i)));
    return names;
}();

std::vector<standins::HelpItem> InstanceOptionsHelp() {
    std::vector<standins::HelpItem> items = {
        {"--instance", "adds a study instance to the chart"},
        {"--login-file FILE",
         "the text input \"User/Password/ZoneFile\", from the first line of FILE (\"-\": "
         "standard input, asked for without echo at a terminal); it holds a password, so it "
         "is not taken on the command line, and every output shows it masked"}};
    for (standins::HelpItem& item : InputOptionsHelp()) items.push_back(std::move(item));
    items.push_back({"--remove-after BAR",
                     "removes the instance during the first calculation, right after the "
                     "calculation call for bar BAR: the host makes its last call there and drops "
                     "its drawings"});
    return items;
}

}  // namespace

const standins::ProgramShell& ChartHostShell() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The defaults and the limit of 1000000 are written out in the text: a change to the defaults
    // in Options or to kMaxDrawingsInUse has to be repeated here.
    static const standins::ProgramShell shell(
        "chart_host",
        {{"--study LIBRARY [options] --chart BARS [chart options] [--instance [instance "
          "options]]... [--chart BARS ...]..."},
         "Runs a study library on charts as a charting host does: a defaults call for each study "
         "instance, then one calculation call per bar from the first bar, then the last call when "
         "the instance is removed or the chart closes. Writes each chart as an interactive HTML "
         "page and as an SVG picture, both with every zone drawing, and a JSON list of every "
         "drawing request the study made; prints a one-line summary, and for each instance that "
         "drew no zones, why as far as the host can tell.",
         {{"Options",
           {{"--study LIBRARY", "the study library (.dll, or .so natively) to load"},
            {"--study-name NAME",
             "the study to run, by its function scsf_NAME (default BrackmoorZones)"},
            {"--output DIR",
             "where to write chart-1.html, chart-1.svg, chart-2.html, ... and drawings.json "
             "(default: the current folder; made when missing)"},
            {"--recalculations N",
             "after the first calculation, calculate every instance N more times from the first "
             "bar; the chart drops the instance's drawings first (default 0)"},
            {"--width PIXELS", "the SVG's width (default 1400)"},
            {"--height PIXELS", "the SVG's height (default 700)"},
            {"--from DATE, --to DATE",
             "the SVG shows the days from DATE and up to DATE (YYYY-MM-DD) alone"},
            {"--no-svg", "writes no SVG"},
            {"--no-page", "writes no HTML page"}}},
          {"Chart options (for the chart of the --chart before them)",
           {{"--chart BARS",
             "adds a chart with the bars of the CSV file BARS, one bar a line: "
             "datetime,open,high,low,close[,volume]; the date-time is ISO 8601 (2024-03-04T09:30, "
             "seconds and fractions optional) or a day serial (days since 1899-12-30, e.g. "
             "45355.3958); a first line starting \"datetime\" is a header"},
            {"--drawings-in-use LIST",
             "drawing numbers already in use on the chart, e.g. 2,3,10-12 (at most 1000000 over "
             "all charts)"}}},
          {"Instance options (for the instance of the --instance before them; a chart without "
           "--instance gets one instance with the study's defaults)",
           InstanceOptionsHelp()}},
         "The study looks for its zone reader at \\Brackmoor\\BRKZoneReader.dll on the drive "
         "of the current folder, not where the study library is.",
         "0 when the outputs were written, 1 when an input or output failed (nothing is "
         "written)"});
    return shell;
}

std::string HelpText() { return ChartHostShell().HelpText(); }

// Read by hand, not with CLI11 as the other programs' command lines are: the chart and instance
// options take their meaning from the --chart or --instance before them, so their order is the
// grammar, and CLI11 keeps each option's values apart from the others'.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
    // Nothing from an earlier parse remains. After a mistake the options read before it are still
    // set, so the result is of use only when true is returned.
    options = Options{};
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::optional<std::string> attached;
        if (const std::size_t equals = name.find('=');
            name.starts_with("--") && equals != std::string::npos) {
            // Split at the first '=', so later ones stay in the value: "--output=a=b" gives "a=b".
            // An empty value as in "--output=" counts as given, and does not take the next
            // argument.
            attached = name.substr(equals + 1);
            name.resize(equals);
        }
        // Moves `i` past the argument it takes, so it may run only once for an option. The next
        // argument is taken whatever it starts with, which is what lets "--login-file -" through.
        auto value = [&](std::string& text) {
            if (attached) {
                text = *attached;
                return true;
            }
            if (i + 1 >= argc) {
                error = name + " needs a value";
                return false;
            }
            text = argv[++i];
            return true;
        };
        // Returns false every time, so that a branch can report its mistake and leave in one
        // statement.
        auto bad = [&](const std::string& text, const char* what) {
            error = name;
            error.append(": \"").append(text).append("\" is not ").append(what);
            return false;
        };
        // The pointer is into options.charts and holds only until another chart is added, so each
        // branch asks for it anew.
        auto chart = [&]() -> ChartOptions* {
            if (options.charts.empty()) {
                error = name + " comes before any --chart";
                return nullptr;
            }
            return &options.charts.back();
        };
        auto instance = [&]() -> InstanceOptions* {
            ChartOptions* current = chart();
            if (current == nullptr) return nullptr;
            // An instance option straight after --chart makes the chart's first instance by
            // itself. A later --instance then adds a second one: "--chart a.csv --color 255
            // --instance" has two, the first with the colour, while "--chart a.csv --instance
            // --color 255" has one.
            if (current->instances.empty()) current->instances.emplace_back();
            return &current->instances.back();
        };

        std::string text;
        // Help and version end the parse at once and skip the checks for --study and --chart, so a
        // caller has to look at these two flags before it uses the rest. A mistake earlier on the
        // command line is still reported first.
        if (name == "--help" || name == "-h") {
            options.help = true;
            return true;
        } else if (name == "--no-svg") {
            options.write_svg = false;
        } else if (name == "--no-page") {
            options.write_page = false;
        } else if (name == "--version") {
            options.version = true;
            return true;
        } else if (name == "--instance") {
            ChartOptions* current = chart();
            if (current == nullptr) return false;
            current->instances.emplace_back();
        } else if (!name.starts_with("-")) {
            error = "unexpected argument \"" + name + "\"";
            return false;
        } else if (!kValueOptions.contains(name)) {
            // The options without a value are handled above, so a name that gets this far must be
            // in kValueOptions. Testing it before the value is read means that an unknown option
            // never takes the argument after it.
            error = "unknown option " + name;
            return false;
        } else if (!value(text)) {
            // `error` is already set by value(). Its call in the condition also fills `text` for
            // the branches below, which therefore must stay after this one.
            return false;
        } else if (name == "--study") {
            options.study_library = text;
        } else if (name == "--study-name") {
            if (text.empty()) return bad(text, "a study name");
            options.study_name = text;
        } else if (name == "--output") {
            options.output_dir = text;
        } else if (name == "--recalculations") {
            // The range is tested only once the text has parsed; the number may already be stored
            // when it turns out to be out of range, which does no harm as the parse then fails.
            if (!ParseNumber(text, options.recalculations) || options.recalculations < 0 ||
                options.recalculations > 1000) {
                return bad(text, "a number of recalculations from 0 to 1000");
            }
        } else if (name == "--width" || name == "--height") {
            // A reference to the chosen field lets both sizes share one parse and one range check.
            int& pixels = name == "--width" ? options.svg_size.width : options.svg_size.height;
            if (!ParseNumber(text, pixels) || pixels < 200 || pixels > 100000) {
                return bad(text, "a size from 200 to 100000 pixels");
            }
        } else if (name == "--from" || name == "--to") {
            // The order of the two dates is not compared here, since --to may come before --from.
            const std::optional<int> day = standins::ParseIsoDate(text);
            if (!day) return bad(text, "a date YYYY-MM-DD");
            (name == "--from" ? options.svg_from_day : options.svg_to_day) = day;
        } else if (name == "--chart") {
            if (text.empty()) return bad(text, "a bars file");
            // The new chart becomes the one that later options apply to. Its list of instances
            // starts empty, and staying empty is what marks a chart without --instance.
            options.charts.push_back(ChartOptions{text, {}, {}});
        } else if (name == "--drawings-in-use") {
            ChartOptions* current = chart();
            if (current == nullptr) return false;
            // One budget for every chart's lists: the host keeps each number.
            std::size_t kept = 0;
            // The current chart is among those counted, so a second list for it adds to its first.
            // Numbers that repeat count each time: with 999998 kept, "1-3" is refused, as it would
            // make 1000001.
            for (const ChartOptions& other : options.charts) kept += other.drawings_in_use.size();
            const ListResult result = ParseNumberList(text, kept, current->drawings_in_use);
            if (result == ListResult::kMalformed) {
                return bad(text, "a list of drawing numbers such as 2,3,10-12");
            }
            if (result == ListResult::kTooMany) {
                // A list may be very long, so the message quotes its first 40 characters and shows
                // with "..." that there was more.
                error = name + ": \"" + text.substr(0, 40) + (text.size() > 40 ? "...\"" : "\"") +
                        " puts more than " + std::to_string(kMaxDrawingsInUse) +
                        " drawing numbers in use on all charts together";
                return false;
            }
        } else if (name == "--login-file") {
            InstanceOptions* current = instance();
            if (current == nullptr) return false;
            current->login_file = text;
        } else if (const std::optional<study::InputIndex> input = InputOfOption(name)) {
            // The inputs are looked up after the host's own names, so a label whose words made
            // "width" would set the picture's width and never get here. New labels have to keep
            // clear of the names in kValueOptions.
            InstanceOptions* current = instance();
            double input_value = 0;
            const char* expected = "";
            if (current == nullptr) return false;
            // `expected` is set by the call to the wording for this input's type, which the
            // message then uses.
            if (!ParseInputValue(study::kInputs[*input].value_type, text, input_value, expected)) {
                return bad(text, expected);
            }
            // Stored under the input's index, so the last of several options for one input of an
            // instance wins.
            current->settings.inputs[*input] = input_value;
        } else if (name == "--remove-after") {
            InstanceOptions* current = instance();
            std::int32_t bar = 0;
            if (current == nullptr) return false;
            // Bars count from 0. Whether the chart has such a bar cannot be told here, as its file
            // has not been read yet.
            if (!ParseNumber(text, bar) || bar < 0) return bad(text, "a bar index");
            current->settings.remove_after_bar = bar;
        }
    }
    // Checked after the loop because --study may stand anywhere on the command line. An empty
    // value, as in "--study=", ends up here as well.
    if (options.study_library.empty()) {
        error = "--study is missing";
        return false;
    }
    if (options.charts.empty()) {
        error = "--chart is missing: give at least one bars file";
        return false;
    }
    // Equal dates pass and show a single day; with only one of them given there is nothing to
    // compare.
    if (options.svg_from_day && options.svg_to_day && *options.svg_to_day < *options.svg_from_day) {
        error = "--to is before --from";
        return false;
    }
    return true;
}

bool ReadLoginFile(const std::string& path, std::string& text, std::string& error, int instance,
                   const standins::LoginInput& input) {
    const std::string prompt = "chart_host: the login of instance " + std::to_string(instance) +
                               ", User/Password/ZoneFile (not shown as you type), then Enter: ";
    if (standins::ReadLoginFile(path, text, error, prompt, input)) return true;
    // The comparison is with the exact message of standins::ReadLoginFile, so the two texts have
    // to change together, or the instance's number is lost from the mistake.
    if (error == "no login typed") error += " for instance " + std::to_string(instance);
    return false;
}

bool ReadLoginFiles(Options& options, std::string& error) {
    int number = 0;
    for (ChartOptions& chart : options.charts) {
        // Such a chart still uses up a number: with a first chart of this kind and two instances
        // on the second, those two are 2 and 3.
        if (chart.instances.empty()) ++number;  // the study's defaults, no login file
        for (InstanceOptions& instance : chart.instances) {
            ++number;
            // Skipped only after the count, so an instance without a login file keeps its place in
            // the numbering.
            if (!instance.login_file) continue;
            std::string text;
            if (!ReadLoginFile(*instance.login_file, text, error, number)) return false;
            // Reached only when the whole text was read. A failure at a later instance leaves the
            // earlier ones filled in, and the false return then covers them all.
            instance.settings.text_input = text;
        }
    }
    return true;
}

}  // namespace bz::chart_host
