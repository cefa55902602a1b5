#include "standins/chart_host/outputs/svg_chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <optional>

#include "standins/chart_host/inputs/date_time_text.h"
#include "standins/chart_host/outputs/columns.h"
#include "standins/chart_host/outputs/page_text.h"
#include "standins/chart_host/outputs/svg_text_fit.h"
#include "standins/common/day_serial.h"
#include "standins/common/number_text.h"
#include "standins/common/worker_pool.h"

namespace bz::chart_host {
namespace {

constexpr int kLeft = 10, kRight = 80, kTop = 34, kBottom = 40, kLegendLine = 16;
constexpr double kMinLabelGap = 84;  // pixels between date labels

#if defined(__MINGW32__)
#define BRK_PRINTF_FORMAT __MINGW_PRINTF_FORMAT
#else
#define BRK_PRINTF_FORMAT printf
#endif
void Append(std::string& out, const char* format, ...)
    __attribute__((format(BRK_PRINTF_FORMAT, 2, 3)));
void Append(std::string& out, const char* format, ...) {
    // Measured first, then formatted straight into the text: nothing is ever cut.
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        const std::size_t end = out.size();
        out.resize(end + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(out.data() + end, static_cast<std::size_t>(length) + 1, format, again);
        out.resize(end + static_cast<std::size_t>(length));
    }
    va_end(again);
}

// Maps bar positions and prices to pixels of the plot area.
struct Plot {
    double left, top, width, height;
    double bars;  // the x axis counts bars, as an intraday chart does: no gaps for nights
    double low, high;
    double first_bar;  // the bar at the left edge

    double X(double bar) const { return left + (bar - first_bar) * width / bars; }
    // Prices far outside the scale (a drawing's price near the largest real, or infinite) come
    // out at a point well beyond the plot, which the clip cuts: never an infinity or NaN.
    double Y(double price) const {
        const double y = top + (high - price) * height / (high - low);
        return std::clamp(y, top - 10 * height, top + 11 * height);
    }
};

double NiceStep(double span, int ticks) {
    const double raw = span / ticks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double nice : {1.0, 2.0, 2.5, 5.0}) {
        if (nice * magnitude >= raw) return nice * magnitude;
    }
    return 10 * magnitude;
}

void PriceAxis(std::string& out, const Plot& plot) {
    const double step = NiceStep(plot.high - plot.low, 8);
    int decimals = 0;
    while (decimals < 8) {
        const double scaled = step * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) < 1e-6) break;
        ++decimals;
    }
    out += "<g class=\"price-axis\" font-size=\"11\" fill=\"#444\">\n";
    const double first = std::ceil(plot.low / step);
    for (int k = 0; (first + k) * step <= plot.high; ++k) {
        const double price = (first + k) * step;
        const double y = plot.Y(price);
        Append(out,
               "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#e4e4e4\"/>"
               "<text x=\"%.1f\" y=\"%.1f\">%.*f</text>\n",
               plot.left, y, plot.left + plot.width, y, plot.left + plot.width + 6, y + 4, decimals,
               price);
    }
    out += "</g>\n";
}

// std::lower_bound of `value` in the rising `times`, searched outwards from `hint` first: the
// day starts and the drawings come mostly in time order, and a search near the last one touches a
// few cache lines where a search of ten million bars from the middle misses on most of its steps.
std::size_t LowerBoundNear(const std::vector<double>& times, double value, std::size_t hint) {
    const std::size_t size = times.size();
    hint = std::min(hint, size);
    std::size_t low = 0, high = size;  // the answer lies in [low, high]
    if (hint < size && times[hint] < value) {
        // Forwards, steps doubling, until an element not below `value`.
        low = hint + 1;
        for (std::size_t step = 1; low < size; step *= 2) {
            const std::size_t probe = std::min(size - 1, hint + step);
            if (!(times[probe] < value)) {
                high = probe;
                break;
            }
            low = probe + 1;
        }
    } else {
        // times[hint] (or the end) is not below `value`: backwards until one that is.
        high = hint;
        for (std::size_t step = 1; high > 0; step *= 2) {
            const std::size_t probe = hint >= step ? hint - step : 0;
            if (times[probe] < value) {
                low = probe + 1;
                break;
            }
            high = probe;
            if (probe == 0) break;
        }
    }
    return static_cast<std::size_t>(
        std::lower_bound(times.begin() + static_cast<std::ptrdiff_t>(low),
                         times.begin() + static_cast<std::ptrdiff_t>(high), value) -
        times.begin());
}

void DateAxis(std::string& out, const Chart& chart, const Plot& plot, BarRange range) {
    const auto& times = chart.bars.date_times;
    out += "<g class=\"date-axis\" font-size=\"11\" fill=\"#444\">\n";
    double last_label = -1e9, last_line = -1e9;
    // From the first bar of each day to the next's: the first bar from the next midnight on.
    for (std::size_t i = range.first, next = range.first; i < range.end; i = next) {
        const double day = std::floor(times[i]);
        next = std::min(range.end, std::max(i + 1, LowerBoundNear(times, day + 1, i)));
        const double x = plot.X(static_cast<double>(i));
        if (x - last_line >= 3) {
            // As "%.1f" writes them, without printf's cost: see Candles.
            out += "<line x1=\"";
            standins::AppendFixed(out, x, 1);
            out += "\" y1=\"";
            standins::AppendFixed(out, plot.top, 1);
            out += "\" x2=\"";
            standins::AppendFixed(out, x, 1);
            out += "\" y2=\"";
            standins::AppendFixed(out, plot.top + plot.height, 1);
            out += "\" stroke=\"#d0d0d0\" stroke-dasharray=\"2,3\"/>\n";
            last_line = x;
        }
        if (x - last_label >= kMinLabelGap) {
            Append(out, "<text x=\"%.1f\" y=\"%.1f\">%s</text>\n", x + 2,
                   plot.top + plot.height + 16, standins::FlooredDayText(times[i]).c_str());
            last_label = x;
        }
    }
    out += "</g>\n";
}

void Candles(std::string& out, const std::vector<Column>& columns, const Plot& plot) {
    out += "<g class=\"candles\">\n";
    for (const Column& column : columns) {
        const double x0 = plot.X(static_cast<double>(column.first));
        const double x1 = plot.X(static_cast<double>(column.end));
        const double body = std::max(1.0, (x1 - x0) * 0.7);
        const double middle = (x0 + x1) / 2;
        const char* color = column.close >= column.open ? "#2e7d32" : "#c62828";
        const double top = plot.Y(std::max(column.open, column.close));
        const double bottom = plot.Y(std::min(column.open, column.close));
        // As "%.2f" writes them, without printf's cost: with printf for the day lines, candles
        // and zones the SVG of a million bars takes four times as long.
        out += "<line x1=\"";
        standins::AppendFixed(out, middle, 2);
        out += "\" y1=\"";
        standins::AppendFixed(out, plot.Y(column.high), 2);
        out += "\" x2=\"";
        standins::AppendFixed(out, middle, 2);
        out += "\" y2=\"";
        standins::AppendFixed(out, plot.Y(column.low), 2);
        out += "\" stroke=\"";
        out += color;
        out += "\"/><rect x=\"";
        standins::AppendFixed(out, middle - body / 2, 2);
        out += "\" y=\"";
        standins::AppendFixed(out, top, 2);
        out += "\" width=\"";
        standins::AppendFixed(out, body, 2);
        out += "\" height=\"";
        standins::AppendFixed(out, std::max(0.5, bottom - top), 2);
        out += "\" fill=\"";
        out += color;
        out += "\"/>\n";
    }
    out += "</g>\n";
}

// "#rrggbb", appended.
void AppendColor(std::string& out, std::uint32_t color) {
    constexpr char kDigits[] = "0123456789abcdef";
    const char text[7] = {'#',
                          kDigits[(color >> 4) & 0xFu],
                          kDigits[color & 0xFu],
                          kDigits[(color >> 12) & 0xFu],
                          kDigits[(color >> 8) & 0xFu],
                          kDigits[(color >> 20) & 0xFu],
                          kDigits[(color >> 16) & 0xFu]};
    out.append(text, sizeof text);
}

// A drawing spans the bars whose date-times lie from its first date-time up to its second.
// Drawings [from, to) of the chart's.
void ZoneRects(std::string& out, const Chart& chart, const Plot& plot, BarRange range,
               std::size_t from, std::size_t to) {
    const auto& times = chart.bars.date_times;
    const auto& drawings = chart.drawings.drawings();
    std::size_t near = 0;  // where the last drawing's bars began
    for (std::size_t d = from; d < to; ++d) {
        const ChartDrawing& drawing = drawings[d];
        if (drawing.owner == kNoStudyInstance) continue;
        const DrawingRecord& r = drawing.record;
        if (std::isnan(r.first_price) || std::isnan(r.second_price) ||
            std::isnan(r.first_date_time) || std::isnan(r.second_date_time)) {
            continue;  // no place on the chart
        }
        const double first_time = std::min(r.first_date_time, r.second_date_time);
        const double end_time = std::max(r.first_date_time, r.second_date_time);
        const std::size_t from_bar = LowerBoundNear(times, first_time, near);
        near = from_bar;
        const std::size_t first = std::max(range.first, from_bar);
        const std::size_t end = std::min(range.end, LowerBoundNear(times, end_time, from_bar));
        if (end <= first) continue;  // no bar shown in its time span
        const double x = plot.X(static_cast<double>(first));
        const double top = plot.Y(std::max(r.first_price, r.second_price));
        const double bottom = plot.Y(std::min(r.first_price, r.second_price));
        out += "<rect class=\"zone\" data-drawing=\"";
        char number[12];
        out.append(number, std::to_chars(number, number + sizeof number, r.drawing_number).ptr);
        out += "\" x=\"";
        standins::AppendFixed(out, x, 2);
        out += "\" y=\"";
        standins::AppendFixed(out, top, 2);
        out += "\" width=\"";
        standins::AppendFixed(out, plot.X(static_cast<double>(end)) - x, 2);
        out += "\" height=\"";
        standins::AppendFixed(out, std::max(0.0, bottom - top), 2);
        out += "\" fill=\"";
        AppendColor(out, r.second_color);
        out += "\" fill-opacity=\"0.3\" stroke=\"";
        AppendColor(out, r.first_color);
        out += "\"/>\n";
    }
}

// The drawings of a part, and a thread's share at least: a chart of a million bars draws its
// few thousand zones on one thread in a few milliseconds; ten times as many go on several.
constexpr std::size_t kZonesPerPart = 2048;
constexpr std::size_t kZonesPerThread = 16384;

// The group's text before and after the drawings goes to `out`; the drawings' parts go to `sink`
// as they are made, in order, after what `out` held before.
void Zones(std::string& out, const Chart& chart, const Plot& plot, BarRange range,
           const std::function<void(std::string_view)>& sink) {
    out += "<g class=\"zones\" clip-path=\"url(#plot)\">\n";
    sink(out);
    out.clear();
    standins::MakeRangesInOrderOnOwnPool(
        chart.drawings.drawings().size(), kZonesPerPart, kZonesPerThread,
        [&](std::size_t from, std::size_t to, std::string& text) {
            ZoneRects(text, chart, plot, range, from, to);
        },
        sink);
    out += "</g>\n";
}

// The bars of `range` that there are.
BarRange ShownRange(const Bars& bars, BarRange range) {
    range.end = std::min(range.end, bars.size());
    range.first = std::min(range.first, range.end);
    return range;
}

double PlotWidth(SvgSize size) {
    return std::max(1.0, static_cast<double>(size.width - kLeft - kRight));
}

// The title, the days shown and the legend as they fit the picture's width: a legend line that
// is too long wraps at its blanks, a title too long is shortened, and the days shown go below
// the title when both do not fit beside each other.
struct TextLayout {
    std::string title, title_shown, range;
    bool range_below_title = false;
    std::vector<std::vector<std::string>> legend;  // each entry's lines
    int lines_below_title = 0;                     // the days shown's line and the legend's
};

TextLayout LayOutText(const Chart& chart, const std::vector<std::string>& legend, SvgSize size,
                      BarRange range) {
    constexpr double kTitleSize = 14;
    constexpr double kGap = 12;
    const double room = size.width - 2 * kLeft;
    TextLayout text;
    text.title = "Chart " + std::to_string(chart.number) + ": " + chart.bars_name + ", " +
                 std::to_string(chart.bars.size()) + " bars, " + std::to_string(chart.day_count) +
                 " days, " + std::to_string(chart.drawings.CountOwnedByStudies()) + " zones";
    text.title_shown = ShortenedText(text.title, kTitleSize, room);
    if (range.end > range.first && (range.first > 0 || range.end < chart.bars.size())) {
        text.range = standins::FlooredDayText(chart.bars.date_times[range.first]) + " to " +
                     standins::FlooredDayText(chart.bars.date_times[range.end - 1]);
        const double range_left = std::max(kLeft + 1.0, static_cast<double>(size.width - kRight)) -
                                  TextWidth(text.range, 12);
        text.range_below_title =
            kLeft + TextWidth(text.title_shown, kTitleSize) + kGap > range_left;
    }
    text.lines_below_title = text.range_below_title ? 1 : 0;
    for (const std::string& entry : legend) {
        text.legend.push_back(TextWidth(entry, 12) <= room ? std::vector<std::string>{entry}
                                                           : WrappedText(entry, 12, room));
        text.lines_below_title += static_cast<int>(text.legend.back().size());
    }
    return text;
}

}  // namespace

std::string ColorText(std::uint32_t color) {
    std::string text;
    AppendColor(text, color);
    return text;
}

BarRange DaysRange(const Bars& bars, std::optional<int> from_day, std::optional<int> to_day) {
    const auto& times = bars.date_times;
    BarRange range{0, times.size()};
    if (from_day) {
        range.first = std::lower_bound(times.begin(), times.end(), static_cast<double>(*from_day)) -
                      times.begin();
    }
    if (to_day) {
        range.end = std::lower_bound(times.begin(), times.end(), *to_day + 1.0) - times.begin();
    }
    range.end = std::max(range.first, range.end);
    return range;
}

std::vector<Column> SvgColumns(const Bars& bars, SvgSize size, BarRange range) {
    range = ShownRange(bars, range);
    return GatherColumns(bars, range.first, range.end, static_cast<std::size_t>(PlotWidth(size)));
}

void WriteChartSvg(const Chart& chart, const std::vector<std::string>& legend, SvgSize size,
                   BarRange range, const std::vector<Column>& columns,
                   const std::function<void(std::string_view)>& sink) {
    range = ShownRange(chart.bars, range);
    const TextLayout text = LayOutText(chart, legend, size, range);
    const int top = kTop + kLegendLine * text.lines_below_title;
    Plot plot{kLeft,
              static_cast<double>(top),
              PlotWidth(size),
              static_cast<double>(size.height - top - kBottom),
              static_cast<double>(std::max<std::size_t>(1, range.end - range.first)),
              0,
              0,
              static_cast<double>(range.first)};
    plot.height = std::max(1.0, plot.height);
    // The scale reckons with prices within the bars' bounds (as the bars file's are), so that
    // its span and margin stay finite.
    // The columns cover every bar shown: the lowest of their lows is the bars' lowest low (the
    // first of equals, as std::min_element finds it), without another pass over the bars.
    if (!columns.empty()) {
        const auto low = [](const Column& a, const Column& b) { return a.low < b.low; };
        const auto high = [](const Column& a, const Column& b) { return a.high < b.high; };
        plot.low = std::clamp(std::min_element(columns.begin(), columns.end(), low)->low,
                              -kLargestBarPrice, kLargestBarPrice);
        plot.high = std::clamp(std::max_element(columns.begin(), columns.end(), high)->high,
                               -kLargestBarPrice, kLargestBarPrice);
    }
    const double margin = plot.high > plot.low ? (plot.high - plot.low) * 0.05 : 1.0;
    plot.low -= margin;
    plot.high += margin;

    // About what each element before and after the drawings takes, so that the text is made once,
    // in place.
    std::string out;
    out.reserve(16 * 1024 + 200 * legend.size() +
                200 *
                    std::min<std::size_t>(chart.bars.size(), static_cast<std::size_t>(plot.width)));
    Append(out,
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
           "viewBox=\"0 0 %d %d\" font-family=\"sans-serif\">\n",
           size.width, size.height, size.width, size.height);
    Append(out,
           "<defs><clipPath id=\"plot\"><rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" "
           "height=\"%.1f\"/></clipPath></defs>\n",
           plot.left, plot.top, plot.width, plot.height);
    Append(out, "<rect width=\"100%%\" height=\"100%%\" fill=\"#ffffff\"/>\n");
    if (text.title_shown == text.title) {
        Append(out, "<text x=\"%d\" y=\"20\" font-size=\"14\" font-weight=\"bold\">%s</text>\n",
               kLeft, HtmlText(text.title).c_str());
    } else {
        Append(out,
               "<text x=\"%d\" y=\"20\" font-size=\"14\" font-weight=\"bold\"><title>%s</title>%s"
               "</text>\n",
               kLeft, HtmlText(text.title).c_str(), HtmlText(text.title_shown).c_str());
    }
    if (!text.range.empty()) {
        Append(out,
               "<text class=\"shown\" x=\"%.1f\" y=\"%d\" font-size=\"12\" text-anchor=\"end\">"
               "%s</text>\n",
               plot.left + plot.width, text.range_below_title ? 20 + kLegendLine : 20,
               text.range.c_str());
    }
    int line = text.range_below_title ? 1 : 0;
    for (std::size_t i = 0; i < legend.size(); ++i) {
        const std::vector<std::string>& lines = text.legend[i];
        if (lines.size() == 1 && lines[0] == legend[i]) {
            Append(out, "<text x=\"%d\" y=\"%d\" font-size=\"12\" fill=\"#333\">%s</text>\n", kLeft,
                   kTop + 4 + kLegendLine * line++, HtmlText(legend[i]).c_str());
            continue;
        }
        // What does not fit wraps (or is shortened); the whole text is the group's title.
        Append(out, "<g class=\"legend\"><title>%s</title>\n", HtmlText(legend[i]).c_str());
        for (const std::string& part : lines) {
            Append(out, "<text x=\"%d\" y=\"%d\" font-size=\"12\" fill=\"#333\">%s</text>\n", kLeft,
                   kTop + 4 + kLegendLine * line++, HtmlText(part).c_str());
        }
        out += "</g>\n";
    }
    Append(out,
           "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"none\" "
           "stroke=\"#999\"/>\n",
           plot.left, plot.top, plot.width, plot.height);
    PriceAxis(out, plot);
    DateAxis(out, chart, plot, range);
    // Beneath the candles, which stay readable through them.
    Zones(out, chart, plot, range, sink);
    Candles(out, columns, plot);
    out += "</svg>\n";
    sink(out);
}

std::string ChartSvg(const Chart& chart, const std::vector<std::string>& legend, SvgSize size,
                     BarRange range) {
    std::string svg;
    svg.reserve(16 * 1024 + 190 * chart.drawings.drawings().size());
    WriteChartSvg(chart, legend, size, range, SvgColumns(chart.bars, size, range),
                  [&](std::string_view piece) { svg += piece; });
    return svg;
}

}  // namespace bz::chart_host
