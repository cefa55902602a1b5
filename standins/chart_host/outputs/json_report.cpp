/*
 * Builds the report's JSON by appending text: the library and the charts go to the sink as one
 * piece, then the requests, then the closing text with the list of sibling outputs if one is asked
 * for. The charts' part is put together from strings that small helpers return. The requests may
 * be many, so they are appended straight to the text of their part on worker threads, and the sink
 * gets the parts in order. DrawingReportJson runs the same writer with a sink that joins the
 * pieces into one string.
 */
#include "standins/chart_host/outputs/json_report.h"

#include <charconv>
#include <cstdio>
#include <functional>
#include <optional>

#include "standins/chart_host/inputs/input_names.h"
#include "standins/common/number_text.h"
#include "standins/common/utf8_text.h"
#include "standins/common/worker_pool.h"
#include "standins/host_runtime/login_mask.h"

namespace bz::chart_host {
namespace {

using namespace std::string_view_literals;  // literals of known length: no strlen for each field

// The requests of a part of the list (about 90 KB of text), and a thread's share at least: a
// chart of a million bars' few thousand requests go on a few threads, as the report's end is the
// last of the outputs without a page (measured: 11 ms on one thread, 6.5 on four, in parts small
// enough that those in hand take no more memory than one thread's did).
constexpr std::size_t kRequestsPerPart = 256;
constexpr std::size_t kRequestsPerThread = 2048;

std::string Int(std::int64_t value) { return std::to_string(value); }

std::string InstanceJson(const StudyInstance& instance) {
    std::string out = "{\"instance\": " + Int(instance.id);
    out += ", \"study_name\": " + JsonString(instance.study_name);
    // The text input goes through MaskLogin before it is quoted, so the report holds the result of
    // that call and not the raw text.
    out += ", \"text_input\": " + JsonString(host_runtime::MaskLogin(instance.TextInput()));
    // Each input under its own name, read as the study's table types it.
    for (std::int32_t i = 0; i < study::kInputCount; ++i) {
        const host::StudyInput& input = instance.inputs[static_cast<std::size_t>(i)];
        out += ", \"" + InputFieldName(static_cast<study::InputIndex>(i)) + "\": ";
        out += study::kInputs[static_cast<std::size_t>(i)].value_type == host::kValueTypeReal
                   ? standins::RealText(host::InputReal(input))
                   : Int(host::InputInteger(input));
    }
    out += ", \"removed_after_bar\": ";
    out += instance.settings.remove_after_bar ? Int(*instance.settings.remove_after_bar) : "null";
    out += ", \"zones_drawn\": " + Int(static_cast<std::int64_t>(instance.zones_drawn));
    // The reason's key is there just when no zone was drawn, so a reader of the report must allow
    // for its absence.
    if (instance.zones_drawn == 0) {
        out += ", \"no_zones_reason\": " + JsonString(instance.no_zones_reason);
    }
    // The start of the instance's storage as the study left it.
    out += ", \"storage\": [";
    // The count is fixed, so storage must hold at least six elements.
    for (std::size_t i = 0; i < 6; ++i) out += (i == 0 ? "" : ", ") + Int(instance.storage[i]);
    return out + "]}";
}

// Ends without a comma or line break: the caller adds them, as it knows whether another chart
// follows.
std::string ChartJson(const Chart& chart) {
    std::string out = "    {\"chart\": " + Int(chart.number);
    out += ", \"bars\": " + Int(static_cast<std::int64_t>(chart.bars.size()));
    out += ", \"days\": " + Int(static_cast<std::int64_t>(chart.day_count));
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

// The longest value, -9223372036854775808, takes 20 characters, so to_chars has room for any
// 64-bit number and its error code need not be checked. Unlike Int, this makes no string for each
// number.
void AppendInt(std::string& out, std::int64_t value) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

// One request, appended field for field.
void AppendRequestJson(std::string& out, const DrawingRequestEntry& entry) {
    out += "    {\"instance\": "sv;
    AppendInt(out, entry.instance);
    out += ", \"calculation\": "sv;
    AppendInt(out, entry.calculation);
    out += ", \"bar\": "sv;
    AppendInt(out, entry.bar);
    out += ", \"added\": "sv;
    out += entry.refusal == Refusal::kNone ? "true"sv : "false"sv;
    if (entry.refusal != Refusal::kNone) out += ", \"refused\": " + JsonString(entry.RefusalText());
    // An entry that is not readable gets its size from the entry itself and is closed here, before
    // any field of its record is used.
    if (!entry.readable) {
        out += ", \"record_size\": "sv;
        AppendInt(out, entry.record_size);
        out += '}';
        return;
    }
    const DrawingRecord& r = entry.record;
    out += ", \"chart\": "sv;
    AppendInt(out, r.chart_number);
    out += ", \"drawing_number\": "sv;
    AppendInt(out, r.drawing_number);
    out += ", \"first_date_time\": "sv;
    standins::AppendRealText(out, r.first_date_time);
    out += ", \"second_date_time\": "sv;
    standins::AppendRealText(out, r.second_date_time);
    out += ", \"first_price\": "sv;
    standins::AppendRealText(out, r.first_price);
    out += ", \"second_price\": "sv;
    standins::AppendRealText(out, r.second_price);
    out += ", \"first_color\": "sv;
    AppendInt(out, r.first_color);
    out += ", \"second_color\": "sv;
    AppendInt(out, r.second_color);
    out += ", \"record_size\": "sv;
    AppendInt(out, r.record_size);
    out += ", \"record_version\": "sv;
    AppendInt(out, r.record_version);
    out += ", \"integers\": {"sv;
    bool first = true;
    // The positions are quoted because JSON keys must be strings, and `first` puts a comma before
    // each pair but the first: values 1 and 0 at positions 8 and 12 give "8": 1, "12": 0.
    r.VisitIntegers([&](int position, std::int32_t value) {
        out += first ? "\""sv : ", \""sv;
        AppendInt(out, position);
        out += "\": "sv;
        AppendInt(out, value);
        first = false;
    });
    out += "}"sv;
    if (!r.first_text().empty()) out += ", \"first_text\": " + JsonString(r.first_text());
    if (!r.second_text().empty()) out += ", \"second_text\": " + JsonString(r.second_text());
    out += '}';
}

}  // namespace

std::string JsonString(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : standins::ValidUtf8Text(bytes)) {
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

void WriteDrawingReportJson(const LibraryIdentity& library, const ChartSession& session,
                            const std::function<void(std::string_view)>& sink,
                            const SiblingsWhenDone& siblings) {
    std::string out = "{\n  \"library\": {\"name\": " + JsonString(library.name) +
                      ", \"version\": " + Int(library.version) +
                      ", \"study\": " + JsonString(library.study) + "},\n";
    out += "  \"zones_drawn\": " + Int(static_cast<std::int64_t>(session.ZonesOnCharts())) + ",\n";
    out += "  \"charts\": [\n";
    for (std::size_t i = 0; i < session.charts().size(); ++i) {
        out += ChartJson(*session.charts()[i]) + (i + 1 < session.charts().size() ? ",\n" : "\n");
    }
    out += "  ],\n  \"requests\": [\n";
    // The text so far must reach the sink before the requests, which go there without passing
    // through `out`; `out` is then used again for the report's end.
    sink(out);
    out.clear();
    // The requests in parts made at once on a few threads and handed on in order: however many
    // there are, a few parts' text is held at a time.
    const auto& requests = session.requests();
    // The function given here may run on several threads at once, so it only reads the list and
    // writes to its own part's text.
    standins::MakeRangesInOrderOnOwnPool(
        requests.size(), kRequestsPerPart, kRequestsPerThread,
        [&](std::size_t from, std::size_t to, std::string& text) {
            for (std::size_t i = from; i < to; ++i) {
                AppendRequestJson(text, requests[i]);
                // The index is that of the whole list, not of the part: of 600 requests, number
                // 255 gets its comma even where it ends a part, and number 599 alone goes without.
                text += i + 1 < requests.size() ? ",\n"sv : "\n"sv;
            }
        },
        sink);
    out += "  ]"sv;
    if (siblings) {
        sink(out);
        out.clear();
        const std::optional<std::vector<SiblingOutput>> listed = siblings();
        // The outermost object is left unclosed, so the text is not valid JSON and cannot be
        // parsed as a whole report.
        if (!listed) return;
        out += ",\n  \"outputs\": ["sv;
        for (std::size_t i = 0; i < listed->size(); ++i) {
            const SiblingOutput& sibling = (*listed)[i];
            char crc[16];
            // Padded to eight digits, so that 0x1a2b is written as 00001a2b.
            std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(sibling.crc32));
            // The inner parentheses make a std::string first, as two character pointers cannot be
            // added.
            out += (i == 0 ? "\n    " : ",\n    ") + ("{\"file\": " + JsonString(sibling.file)) +
                   ", \"bytes\": " + Int(static_cast<std::int64_t>(sibling.bytes)) +
                   ", \"crc32\": \"" + crc + "\"}";
        }
        // An empty list closes on its own line as [].
        out += listed->empty() ? "]"sv : "\n  ]"sv;
    }
    out += "\n}\n"sv;
    sink(out);
}

std::string DrawingReportJson(const LibraryIdentity& library, const ChartSession& session) {
    std::string report;
    // An estimate that spares regrowth: 1000 requests reserve 425536 bytes. A longer report still
    // fits, as the string grows.
    report.reserve(session.requests().size() * 360 + 64 * 1024);
    WriteDrawingReportJson(library, session, [&](std::string_view piece) { report += piece; });
    return report;
}

}  // namespace bz::chart_host
