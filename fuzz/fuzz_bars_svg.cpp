// The bars CSV and its date-time texts on any bytes, through the chart's writers (the SVG and the
// chart page): bars it accepts rise strictly and are finite, and what the writers make of them is
// valid UTF-8, the SVG with no NaN or infinity in it, the page with no '<' of the input as it is.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "standins/chart_host/inputs/bars.h"
#include "standins/chart_host/inputs/date_time_text.h"
#include "standins/chart_host/outputs/chart_page.h"
#include "standins/chart_host/outputs/svg_chart.h"
#include "standins/chart_host/run/chart.h"
#include "standins/common/day_serial.h"
#include "standins/common/utf8_text.h"

using namespace bz::chart_host;

namespace {

constexpr std::string_view kMark = "QzQ";

// What every text output must be.
void CheckOutput(const std::string& text) {
    if (bz::standins::ValidUtf8Text(text) != text) std::abort();
    for (const char* bad : {"nan", "inf", "NaN", "Inf"}) {
        if (text.find(bad) != std::string::npos) std::abort();
    }
}

std::string Label(std::string_view bytes) {
    std::string label;
    for (const char c : bytes) {
        label += c == 'n' || c == 'N' ? '_' : c;
        if (c == '<') label += kMark;
    }
    return label;
}

bz::host::DrawingRequest Zone(std::int32_t number, double first, double second, float top,
                              float bottom) {
    bz::host::DrawingRequest request;
    bz::host::ResetDrawingRequest(request);
    request.ChartNumber = 1;
    request.DrawingNumber = number;
    request.FirstDateTime = first;
    request.SecondDateTime = second;
    request.FirstPrice = top;
    request.SecondPrice = bottom;
    request.FirstColor = request.SecondColor = 0x00FF00;
    return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string_view first_line = text.substr(0, text.find('\n'));
    // The first line alone as a date-time: one that reads is finite.
    if (const auto date_time = ParseDateTime(first_line)) {
        if (!std::isfinite(*date_time)) std::abort();
    }

    Bars bars;
    std::string error;
    if (!ParseBarsCsv(text, "fuzz.csv", bars, error)) {
        if (error.rfind("fuzz.csv:", 0) != 0) std::abort();  // it names the file
        return 0;
    }
    for (std::size_t i = 0; i < bars.size(); ++i) {
        if (!std::isfinite(bars.date_times[i]) || !std::isfinite(bars.open[i]) ||
            !std::isfinite(bars.high[i]) || !std::isfinite(bars.low[i]) ||
            !std::isfinite(bars.close[i])) {
            std::abort();
        }
        if (i > 0 && !(bars.date_times[i] > bars.date_times[i - 1])) std::abort();
        // A bar's day is one of the calendar's, 1900-01-01 to 9999-12-31.
        const std::string day = bz::standins::FlooredDayText(bars.date_times[i]);
        if (day.size() != 10 || day[4] != '-' || day[7] != '-') std::abort();
        const std::string_view year = std::string_view(day).substr(0, 4);
        if (year < "1900" || year > "9999") std::abort();
    }
    if (bars.size() == 0) return 0;
    const double first = bars.date_times.front(), last = bars.date_times.back();
    const float top = static_cast<float>(bars.high.front()),
                bottom = static_cast<float>(bars.low.back());
    // The bytes as the bars file's name too, and as a legend: any bytes must come out valid. No
    // N in them, so that any "nan" or "inf" in the SVG is a number's. Each '<' of the input has a
    // mark after it that the page's own markup never has: an input '<' left as it is shows by
    // the mark, and the page's own "</button>" is not taken for one. (A text the page cuts short
    // just after a '<' hides one; none is taken for one.)
    const std::string label = Label(first_line.substr(0, 120));
    Chart chart(1, Label(first_line.substr(0, 80)), std::move(bars));
    chart.drawings.Add(Zone(2, std::floor(first), std::floor(first) + 1, top, bottom), 1);
    chart.drawings.Add(Zone(3, first, last, bottom, top), 1);
    const std::string svg = ChartSvg(chart, {label}, SvgSize{});
    CheckOutput(svg);
    if (svg.find("<" + std::string(kMark)) != std::string::npos) std::abort();
#if defined(BRK_FUZZ_PAGE)
    // The chart page of the same chart (fuzz_bars_page, this file built again; the page is large,
    // so the SVG's target runs apart at its own pace): valid UTF-8 too, and no text of the input
    // starts or ends a tag in it (the library's own code may well spell NaN and Infinity, so only
    // these).
    const std::string page = ChartPage(chart, {label}, PageCounts{});
    if (bz::standins::ValidUtf8Text(page) != page) std::abort();
    if (page.find("<" + std::string(kMark)) != std::string::npos) std::abort();
#endif
    return 0;
}
