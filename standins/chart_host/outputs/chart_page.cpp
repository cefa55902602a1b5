/*
 * Writes a chart as one HTML page in two steps. Constructing ChartPageWriter sets up the bar
 * encoder and the list of days; WriteHead sends the head with the merged candles and puts the
 * bars' own lines in held_bars_; WriteBody adds the legend, the toolbar, the JSON data, the
 * scripts and last the held lines. WriteHead has to come first, once, because the body closes the
 * document that the head opens and releases the lines gathered there. Chart and legend texts pass
 * through HtmlText in markup and through ScriptString inside the JSON. PieceGatherer joins small
 * pieces on their way to the sink.
 */
#include "standins/chart_host/outputs/chart_page.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "standins/chart_host/outputs/page_assets.h"
#include "standins/chart_host/outputs/page_bars.h"
#include "standins/chart_host/outputs/page_text.h"
#include "standins/chart_host/outputs/svg_chart.h"
#include "standins/common/day_serial.h"
#include "standins/common/number_text.h"

namespace bz::chart_host {
namespace {

std::string Int(std::int64_t value) { return std::to_string(value); }

// Returned unescaped, because it is used both in markup and in the JSON, which need different
// escaping; the caller applies it.
std::string Title(const Chart& chart) {
    return "Chart " + std::to_string(chart.number) + ": " + chart.bars_name;
}

// The zone count is read from the drawings at the time of the call, so this belongs after the
// studies' run. The caller escapes the result.
std::string SummaryText(const Chart& chart, std::size_t day_count, PageCounts counts) {
    return Int(static_cast<std::int64_t>(chart.bars.size())) + " bars, " +
           Int(static_cast<std::int64_t>(day_count)) + " days, " +
           Int(static_cast<std::int64_t>(chart.drawings.CountOwnedByStudies())) + " zones drawn (" +
           Int(static_cast<std::int64_t>(counts.requests)) + " drawing requests, " +
           Int(static_cast<std::int64_t>(counts.refused)) + " refused)";
}

// Each day as [serial, its first bar], made in parts on `pool`'s threads when there is one: one
// thread took as long as the head's bars on all of them (measured).
std::string DaysJson(const Bars& bars, standins::WorkerPool* pool) {
    constexpr std::size_t kBarsPerPart = std::size_t{64} << 10;
    const auto& times = bars.date_times;
    // How many parts may be under way together; one when there is no pool.
    const std::size_t at_once = pool != nullptr ? static_cast<std::size_t>(pool->threads()) : 1;
    std::string out = "[";
    standins::MakeRangesInOrder(
        pool, times.size(), kBarsPerPart, at_once,
        [&](std::size_t from, std::size_t to, std::string& text) {
            for (std::size_t i = from; i < to; ++i) {
                const double day = std::floor(times[i]);
                // Looks back at the bar before even when it belongs to the part before, so a day
                // that crosses from one part to the next is listed once, and a part needs no
                // result of another. Bars on days 45355, 45355 and 45356 give
                // [[45355,0],[45356,2]].
                if (i > 0 && day == std::floor(times[i - 1])) continue;
                text += i > 0 ? ",[" : "[";
                text += Int(static_cast<std::int64_t>(day));
                text += ',';
                text += Int(static_cast<std::int64_t>(i));
                text += ']';
            }
        },
        [&](std::string_view text) { out += text; });
    return out + "]";
}

// The drawings [first, end) of those below that a study instance owns, each after ",\n".
std::string ZonesText(const Chart& chart, std::size_t first_drawing, std::size_t end_drawing) {
    const auto& times = chart.bars.date_times;
    const auto& drawings = chart.drawings.drawings();
    std::string out;
    // A day's zones come one after another, mostly in the same colours: their texts are made once.
    const auto remembered = [](auto& memo, auto key, auto make) -> const std::string& {
        // Remembers just the last key of each memo. The returned reference is good until the next
        // call with the same memo, so the fields below copy the text.
        if (!memo.second.has_value() || !(*memo.second == key)) {
            memo.first = make(key);
            memo.second = key;
        }
        return memo.first;
    };
    std::pair<std::string, std::optional<double>> day_text;
    // Fill and line have a memo each: with one shared memo, a zone whose two colours differ would
    // replace the remembered text twice.
    std::pair<std::string, std::optional<std::uint32_t>> fill_text, line_text;
    const auto day = [](double from) { return ScriptString(standins::FlooredDayText(from)); };
    const auto color = [](std::uint32_t c) { return ScriptString(ColorText(c)); };
    for (std::size_t d = first_drawing; d < end_drawing; ++d) {
        const ChartDrawing& drawing = drawings[d];
        if (drawing.owner == kNoStudyInstance) continue;
        const DrawingRecord& r = drawing.record;
        // A record may carry its date-times in either order. The bar range and the day use them
        // sorted, while "from" and "to" below keep the record's own order.
        const double from = std::min(r.first_date_time, r.second_date_time);
        const double to = std::max(r.first_date_time, r.second_date_time);
        // The search needs the bars in ascending time. The range leaves out its end: with bars at
        // 1.0, 1.5, 2.0 and 2.5, a zone from 1.5 to 2.5 gets b0 = 1 and b1 = 3, so it spans bars 1
        // and 2.
        const auto first = std::lower_bound(times.begin(), times.end(), from) - times.begin();
        const auto end =
            std::max(first, std::lower_bound(times.begin(), times.end(), to) - times.begin());
        const std::pair<const char*, std::string> fields[] = {
            {",\n{\"n\": ", Int(r.drawing_number)},
            {", \"i\": ", Int(drawing.owner)},
            {", \"day\": ", remembered(day_text, std::floor(from), day)},
            {", \"from\": ", standins::RealText(r.first_date_time)},
            {", \"to\": ", standins::RealText(r.second_date_time)},
            {", \"p1\": ", standins::RealText(r.first_price)},
            {", \"p2\": ", standins::RealText(r.second_price)},
            {", \"fill\": ", remembered(fill_text, r.second_color, color)},
            {", \"line\": ", remembered(line_text, r.first_color, color)},
            {", \"b0\": ", Int(first)},
            {", \"b1\": ", Int(end)},
        };
        for (const auto& [name, value] : fields) {
            out += name;
            out += value;
        }
        out += '}';
    }
    return out;
}

// The study instances' drawings, as the requests carried them, with the bars each spans: from
// the first bar at or after its first date-time up to the first at or after its second. Handed to
// `put` in pieces, made in parts on `pool`'s threads when there is one (a few at a time, so that
// the text is never held whole).
void ZonesJson(const Chart& chart, standins::WorkerPool* pool,
               const std::function<void(std::string_view)>& put) {
    constexpr std::size_t kDrawingsPerPart = 256;
    const std::size_t drawings = chart.drawings.drawings().size();
    // Bounds how many finished parts can wait for their turn, and so the memory they take.
    const std::size_t at_once = pool != nullptr ? 2 * static_cast<std::size_t>(pool->threads()) : 1;
    bool any = false;
    put("[");
    standins::MakeRangesInOrder(
        pool, drawings, kDrawingsPerPart, at_once,
        [&](std::size_t from, std::size_t to, std::string& text) {
            text = ZonesText(chart, from, to);
        },
        [&](std::string_view text) {
            // A part in which no drawing has an owner gives no text. It must leave `any` as it is,
            // so that the comma is dropped from the first part that has text: if part 0 is empty,
            // part 1 loses its comma.
            if (text.empty()) return;
            put(text.substr(any ? 0 : 1));  // no comma before the first
            any = true;
        });
    put("]");
}

// Legend lines are matched to instances by position, not by id, so the two lists must be in the
// same order.
std::string InstancesJson(const Chart& chart, const std::vector<std::string>& legend) {
    std::string out = "[";
    for (std::size_t i = 0; i < chart.instances.size(); ++i) {
        out += i == 0 ? "{\"id\": " : ", {\"id\": ";
        out += Int(chart.instances[i]->id);
        out += ", \"label\": ";
        // A legend shorter than the list of instances gives empty labels for the rest instead of
        // reading past its end.
        out += ScriptString(i < legend.size() ? legend[i] : "");
        out += ", \"zones_drawn\": ";
        out += Int(static_cast<std::int64_t>(chart.instances[i]->zones_drawn));
        // The reason is written just for an instance without zones, so a reader of the JSON must
        // expect the key to be absent.
        if (chart.instances[i]->zones_drawn == 0) {
            out += ", \"no_zones_reason\": ";
            out += ScriptString(chart.instances[i]->no_zones_reason);
        }
        out += '}';
    }
    return out + "]";
}

// data-instance carries the same id that InstancesJson writes, so that a checkbox can be matched
// to its instance in the data.
std::string LegendHtml(const Chart& chart, const std::vector<std::string>& legend) {
    std::string out = "<ul id=\"legend\">\n";
    for (std::size_t i = 0; i < chart.instances.size(); ++i) {
        out += "<li><label><input type=\"checkbox\" checked data-instance=\"";
        out += Int(chart.instances[i]->id);
        out += "\"> ";
        out += HtmlText(i < legend.size() ? legend[i] : "");
        out += "</label></li>\n";
    }
    return out + "</ul>\n";
}

// Gathers the small pieces of the page into pieces of about kPiece bytes for `sink`; a large one
// goes straight through.
class PieceGatherer {
  public:
    // Keeps a reference to `sink`, which must outlive the gatherer. Nothing is flushed on
    // destruction: whoever uses it has to call Flush at the end, or the last text is lost.
    explicit PieceGatherer(const std::function<void(std::string_view)>& sink) : sink_(sink) {
        held_.reserve(kPiece);
    }
    PieceGatherer& operator<<(std::string_view text) {
        // Flushing before the new text is looked at keeps the order when a large one goes straight
        // to the sink, and keeps held_ within the reserved kPiece. With 200 KiB held, a text of
        // 100 KiB sends the 200 and holds the 100.
        if (held_.size() + text.size() > kPiece) Flush();
        if (text.size() >= kPiece) {
            sink_(text);
        } else {
            held_ += text;
        }
        return *this;
    }
    void Flush() {
        if (!held_.empty()) sink_(held_);
        held_.clear();
    }

  private:
    static constexpr std::size_t kPiece = 256 * 1024;
    const std::function<void(std::string_view)>& sink_;
    std::string held_;
};

}  // namespace

// Keeps a reference to the chart, which must outlive the writer. The days are read from the bars
// here, so the bars have to be complete by now; the drawings are not read until WriteBody.
ChartPageWriter::ChartPageWriter(const Chart& chart, standins::WorkerPool* pool)
    : chart_(chart),
      pool_(pool),
      bars_(chart.bars, 512, pool),
      days_json_(DaysJson(chart.bars, pool)),
      day_count_(chart.day_count) {}

void ChartPageWriter::WriteHead(const std::function<void(std::string_view)>& sink) {
    const PageAssets& assets = ChartPageAssets();
    PieceGatherer out(sink);
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           // Everything the page needs is in it: nothing may be fetched.
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           "script-src 'unsafe-inline'; style-src 'unsafe-inline'\">\n";
    out << "<title>" << HtmlText(Title(chart_)) << "</title>\n<style>\n"
        << assets.library_style << "\n"
        << assets.page_style << "</style>\n";
    out << "<script type=\"text/plain\" id=\"brk-bars\">";
    // The blocks go to `sink` directly, past `out`, so what is gathered must be sent first or they
    // would land before the tag that opens their element.
    out.Flush();
    bars_.WriteDeflatedBlocks(sink, [&](std::string_view line) { held_bars_.Add(line); });
    bars_.ReleaseKeptLevel();
    out << "</script>\n</head>\n";
    out.Flush();
}

void ChartPageWriter::WriteBody(const std::vector<std::string>& legend, PageCounts counts,
                                const std::function<void(std::string_view)>& sink) {
    const PageAssets& assets = ChartPageAssets();
    const std::string title = HtmlText(Title(chart_));
    PieceGatherer out(sink);
    out << "<body>\n<header>\n<h1>" << title << "</h1>\n<p id=\"summary\">"
        << HtmlText(SummaryText(chart_, day_count_, counts)) << "</p>\n</header>\n";
    out << LegendHtml(chart_, legend);
    out << "<div id=\"toolbar\">"
           "<button id=\"zoom-in\" title=\"Zoom in (+)\">+</button>"
           "<button id=\"zoom-out\" title=\"Zoom out (-)\">&minus;</button>"
           "<button id=\"whole\" title=\"The whole chart (Home)\">Whole chart</button>"
           "<label>Day <input type=\"date\" id=\"day\"></label>"
           "<button id=\"fit-day\">Fit day</button>"
           "<span id=\"day-note\" role=\"status\"></span>"
           "<button id=\"export\" title=\"The view as a PNG image\">Save PNG</button>"
           "<span id=\"status\"></span></div>\n"
           "<div id=\"chart\"><div id=\"price-readout\" hidden></div>"
           "<div id=\"time-readout\" hidden></div><div id=\"selection\" hidden></div></div>\n"
           "<div id=\"tip\" hidden></div>\n"
           "<p id=\"help\">Wheel or pinch: zoom. Drag, arrow keys, Page Up and Page Down: pan. "
           "Shift-drag or drag the time axis: zoom to a range. + and &minus;: zoom. Home and End: "
           "the whole chart, the latest bars. Double-click a day: fit it. Hover a zone: its "
           "details.</p>\n";
    // A browser does not run a script element of this type but keeps it as data, so its content
    // has to be valid JSON as a whole, from the brace here to the one after the zones.
    out << "<script type=\"application/json\" id=\"brk-data\">\n{\"chart\": " << Int(chart_.number)
        << ", \"title\": " << ScriptString(Title(chart_))
        << ",\n\"instances\": " << InstancesJson(chart_, legend) << ",\n\"days\": " << days_json_
        << ",\n\"bars\": " << bars_.layout_json() << ",\n\"zones\": ";
    ZonesJson(chart_, pool_, [&](std::string_view zones) { out << zones; });
    out << "}\n</script>\n";
    // The name and the licence stand inside a script comment, so neither may contain the
    // characters that close one.
    out << "<script>\n/*! " << assets.library_name << "\n"
        << assets.library_licence << "*/\n"
        << assets.library_script << "\n</script>\n<script>\n"
        << assets.page_script << "</script>\n";
    // This comes after the page's script in the document, so when that script first runs, the
    // parser has not yet reached this element.
    out << "<script type=\"text/plain\" id=\"brk-bars-rest\">";
    held_bars_.Release([&](std::string_view lines) { out << lines; });
    out << "</script>\n</body>\n</html>\n";
    out.Flush();
}

void WriteChartPage(const Chart& chart, const std::vector<std::string>& legend, PageCounts counts,
                    const std::function<void(std::string_view)>& sink) {
    // With no pool given, the passes over the bars, days and zones are made without worker
    // threads. Head and body follow each other at once, so the studies must have run already.
    ChartPageWriter page(chart);
    page.WriteHead(sink);
    page.WriteBody(legend, counts, sink);
}

std::string ChartPage(const Chart& chart, const std::vector<std::string>& legend,
                      PageCounts counts) {
    // Unlike WriteChartPage, this holds the whole page in memory.
    std::string page;
    WriteChartPage(chart, legend, counts, [&](std::string_view piece) { page += piece; });
    return page;
}

}  // namespace bz::chart_host
