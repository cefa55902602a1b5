// Drives a study library on charts exactly as a host does: a defaults call per instance, then one
// calculation call per bar from bar 0, then the last call when the instance is removed or the
// chart closes. Each instance keeps one StudyInterface, which the host resets call by call where
// it must (the call's flags, its bar, what a study may have written); the instance's storage and
// inputs last.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/study_interface.h"
#include "standins/chart_host/run/chart.h"
#include "standins/chart_host/run/drawing_record.h"
#include "standins/host_runtime/study_library.h"

namespace bz::chart_host {

// One AddDrawing call, added or not.
struct DrawingRequestEntry {
    int instance;      // the instance that was being called
    int calculation;   // 1 for the first calculation from bar 0, 2 for the next...
    std::int32_t bar;  // BarIndex of the call
    Refusal refusal;   // kNone when the chart took the drawing
    bool readable;     // RecordSize was the record's size, so the record below was read
    std::int32_t record_size;
    DrawingRecord record;

    // Why the chart refused it; empty when it took it.
    std::string RefusalText() const {
        return chart_host::RefusalText(refusal, record_size, record.record_version,
                                       record.chart_number, record.drawing_number);
    }
};

class ChartSession {
  public:
    explicit ChartSession(host_runtime::StudyFunction study) : study_(study) {}
    ChartSession(const ChartSession&) = delete;
    ChartSession& operator=(const ChartSession&) = delete;

    // Charts are numbered 1, 2, ... in the order they are added. `drawings_in_use` are numbers
    // already taken on the chart by drawings of its own.
    Chart& AddChart(std::string bars_name, Bars bars,
                    const std::vector<std::int32_t>& drawings_in_use = {});
    StudyInstance& AddInstance(Chart& chart, InstanceSettings settings = {});

    // The whole life of every instance: defaults calls, `1 + recalculations` calculations from
    // the first bar (an instance with remove_after_bar is removed during the first), last calls.
    // A chart with bars arriving is calculated on them as they come.
    void Run(int recalculations);
    // From another thread: Run makes no more calculations, soon stops the one it is making, and
    // goes on to the last calls.
    void Stop() { stopped_.store(true, std::memory_order_relaxed); }

    // The steps of Run, one instance at a time.
    void DefaultsCall(Chart& chart, StudyInstance& instance);
    void Calculate(Chart& chart, StudyInstance& instance, int calculation);
    void LastCall(Chart& chart, StudyInstance& instance);

    const std::vector<std::unique_ptr<Chart>>& charts() const { return charts_; }
    const std::deque<DrawingRequestEntry>& requests() const { return requests_; }
    // Drawings that study instances have on the charts now.
    std::size_t ZonesOnCharts() const;

  private:
    enum class CallKind { kDefaults, kCalculation, kLast };
    void Call(Chart& chart, StudyInstance& instance, CallKind kind, std::int32_t bar,
              int calculation);
    void ApplySettings(StudyInstance& instance);
    // The parts of the instance's record that are the host's for the instance's life.
    static void SetUpRecord(Chart& chart, StudyInstance& instance);
    Chart* FindChart(std::int32_t number) const;
    bool stopped() const { return stopped_.load(std::memory_order_relaxed); }

    static std::int32_t DrawingExistsCall(std::int32_t chart_number, std::int32_t drawing_number);
    static std::int32_t AddDrawingCall(host::DrawingRequest* request);

    host_runtime::StudyFunction study_;
    std::vector<std::unique_ptr<Chart>> charts_;
    std::deque<DrawingRequestEntry> requests_;  // grows without copies or spare room
    int instances_made_ = 0;
    std::atomic<bool> stopped_ = false;

    // The call in progress; the host's operations have no context argument.
    struct CallInProgress {
        ChartSession* session;
        Chart* chart;
        StudyInstance* instance;
        std::int32_t bar;
        int calculation;
    };
    static inline CallInProgress* current_ = nullptr;
};

}  // namespace bz::chart_host
