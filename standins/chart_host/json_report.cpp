/*
 * Builds the run's report as JSON text by joining strings. DrawingReportJson writes the outer
 * object, calling ChartJson per chart, which calls InstanceJson per study instance, and then
 * RequestJson per drawing request in the session's order. Text values go through JsonString, which
 * quotes and escapes them, and reals through RealText, which turns a non-finite value into null.
 * The helpers return a whole object with no comma after it; the loop that calls them places the
 * separators.
 */
#include "standins/chart_host/json_report.h"

#include <cstdio>

#include "standins/chart_host/login_mask.h"
#include "standins/chart_host/number_text.h"

namespace bz::chart_host {
namespace {

std::string Int(std::int64_t value) { return std::to_string(value); }

std::string InstanceJson(const StudyInstance& instance) {
    std::string out = "{\"instance\": " + Int(instance.id);
    out += ", \"study_name\": " + JsonString(instance.study_name);
    // MaskLogin works on the raw text, before JsonString adds quotes and escapes. A text input
    // with fewer than two slashes appears as asterisks from end to end, unless it is empty.
    out += ", \"text_input\": " + JsonString(MaskLogin(instance.TextInput()));
    out += ", \"color\": " + Int(host::InputInteger(instance.inputs[study::kColorInput]));
    out +=
        ", \"adjustment\": " + RealText(host::InputReal(instance.inputs[study::kAdjustmentInput]));
    out += ", \"removed_after_bar\": ";
    // The test is whether a bar is set, not its number: bar 0 prints as 0, an unset one as null.
    out += instance.settings.remove_after_bar ? Int(*instance.settings.remove_after_bar) : "null";
    // The start of the instance's storage as the study left it.
    out += ", \"storage\": [";
    for (std::size_t i = 0; i < 6; ++i) out += (i == 0 ? "" : ", ") + Int(instance.storage[i]);
    return out + "]}";
}

std::string ChartJson(const Chart& chart) {
    std::string out = "    {\"chart\": " + Int(chart.number);
    out += ", \"bars\": " + Int(static_cast<std::int64_t>(chart.bars.size()));
    out += ", \"days\": " + Int(static_cast<std::int64_t>(chart.bars.DayCount()));
    // The list drawings_on_chart below has no filter by owner, so it can be longer than this
    // count.
    out += ", \"zones_drawn\": " +
           Int(static_cast<std::int64_t>(chart.drawings.CountOwnedByStudies()));
    out += ",\n     \"instances\": [";
    for (std::size_t i = 0; i < chart.instances.size(); ++i) {
        out += (i == 0 ? "" : ", ") + InstanceJson(*chart.instances[i]);
    }
    out += "],\n     \"drawings_on_chart\": [";
    for (std::size_t i = 0; i < chart.drawings.drawings().size(); ++i) {
        out += (i == 0 ? "" : ", ") + Int(chart.drawings.drawings()[i].record.drawing_number);
    }
    return out + "]}";
}

std::string RequestJson(const DrawingRequestEntry& entry) {
    std::string out = "    {\"instance\": " + Int(entry.instance);
    out += ", \"calculation\": " + Int(entry.calculation);
    out += ", \"bar\": " + Int(entry.bar);
    out += ", \"added\": ";
    // An empty refusal text is what marks a request as added; there is no separate flag.
    out += entry.refusal.empty() ? "true" : "false";
    if (!entry.refusal.empty()) out += ", \"refused\": " + JsonString(entry.refusal);
    // For an entry that is not readable, nothing of entry.record is used: the object ends with the
    // size kept in the entry itself.
    if (!entry.readable) return out + ", \"record_size\": " + Int(entry.record_size) + "}";

    const DrawingRecord& r = entry.record;
    out += ", \"chart\": " + Int(r.chart_number);
    out += ", \"drawing_number\": " + Int(r.drawing_number);
    out += ", \"first_date_time\": " + RealText(r.first_date_time);
    out += ", \"second_date_time\": " + RealText(r.second_date_time);
    out += ", \"first_price\": " + RealText(r.first_price);
    out += ", \"second_price\": " + RealText(r.second_price);
    out += ", \"first_color\": " + Int(r.first_color);
    out += ", \"second_color\": " + Int(r.second_color);
    out += ", \"record_size\": " + Int(r.record_size);
    out += ", \"record_version\": " + Int(r.record_version);
    // JSON keys must be strings, so the positions are quoted: positions 3 and 7 holding 1 and 5
    // give {"3": 1, "7": 5}.
    out += ", \"integers\": {";
    bool first = true;
    for (const auto& [position, value] : r.integers) {
        out += (first ? "\"" : ", \"") + Int(position) + "\": " + Int(value);
        first = false;
    }
    out += "}";
    if (!r.first_text.empty()) out += ", \"first_text\": " + JsonString(r.first_text);
    if (!r.second_text.empty()) out += ", \"second_text\": " + JsonString(r.second_text);
    return out + "}";
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    // Unsigned, because a signed char of 0x80 or above would be negative, pass the test for
    // control characters and be escaped. As it is, UTF-8 text goes through unchanged.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string DrawingReportJson(const LibraryIdentity& library, const ChartSession& session) {
    std::string out = "{\n  \"library\": {\"name\": " + JsonString(library.name) +
                      ", \"version\": " + Int(library.version) +
                      ", \"study\": " + JsonString(library.study) + "},\n";
    out += "  \"zones_drawn\": " + Int(static_cast<std::int64_t>(session.ZonesOnCharts())) + ",\n";
    out += "  \"charts\": [\n";
    for (std::size_t i = 0; i < session.charts().size(); ++i) {
        // JSON allows no comma after the last element, so the last one gets just the line break.
        out += ChartJson(*session.charts()[i]) + (i + 1 < session.charts().size() ? ",\n" : "\n");
    }
    out += "  ],\n  \"requests\": [\n";
    const auto& requests = session.requests();
    for (std::size_t i = 0; i < requests.size(); ++i) {
        out += RequestJson(requests[i]) + (i + 1 < requests.size() ? ",\n" : "\n");
    }
    return out + "  ]\n}\n";
}

}  // namespace bz::chart_host
