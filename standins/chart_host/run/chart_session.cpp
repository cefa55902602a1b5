#include "standins/chart_host/run/chart_session.h"

#include <bit>
#include <mutex>

#include "host/host_call.h"

namespace bz::chart_host {
namespace {

// Shows the instance's record the rows of a chart whose file is being read, or was; their count.
std::int32_t ShowRows(host::StudyInterface& sc, const ArrivingBars::Rows& rows) {
    sc.BarDateTimes.Data = const_cast<double*>(rows.date_times);
    sc.BarDateTimes.Count = static_cast<std::int32_t>(rows.count);
    return sc.BarDateTimes.Count;
}

// The bars a calculation may call the study on, which the instance's record shows (its
// date-times and their count): all the chart's, or, while its file is read, those read so far,
// held for the calculation but while it waits for more.
class BarsInReach {
  public:
    BarsInReach(const Chart& chart, host::StudyInterface& sc)
        : arriving_(chart.arriving),
          sc_(sc),
          count_(arriving_ == nullptr ? static_cast<std::int32_t>(chart.bars.size()) : 0) {
        if (arriving_ == nullptr) return;
        use_ = std::unique_lock<standins::Mutex>(arriving_->in_use());
        count_ = ShowRows(sc_, arriving_->Now());
    }

    // Whether bar `bar` is there, waiting for it while the file is read.
    bool Has(std::int32_t bar) { return bar < count_ || Await(bar); }

  private:
    bool Await(std::int32_t bar) {
        if (arriving_ == nullptr) return false;
        count_ = ShowRows(sc_, arriving_->Beyond(static_cast<std::size_t>(bar), use_));
        return bar < count_;
    }

    ArrivingBars* const arriving_;
    host::StudyInterface& sc_;
    std::int32_t count_;
    std::unique_lock<standins::Mutex> use_;
};

}  // namespace

Chart& ChartSession::AddChart(std::string bars_name, Bars bars,
                              const std::vector<std::int32_t>& drawings_in_use) {
    const auto number = static_cast<std::int32_t>(charts_.size() + 1);
    charts_.push_back(std::make_unique<Chart>(number, std::move(bars_name), std::move(bars)));
    for (std::int32_t drawing_number : drawings_in_use) {
        charts_.back()->drawings.AddForeign(drawing_number);
    }
    return *charts_.back();
}

StudyInstance& ChartSession::AddInstance(Chart& chart, InstanceSettings settings) {
    chart.instances.push_back(
        std::make_unique<StudyInstance>(++instances_made_, std::move(settings)));
    SetUpRecord(chart, *chart.instances.back());
    return *chart.instances.back();
}

void ChartSession::Run(int recalculations) {
    for (auto& chart : charts_) {
        for (auto& instance : chart->instances) DefaultsCall(*chart, *instance);
    }
    for (int calculation = 1; calculation <= 1 + recalculations; ++calculation) {
        for (auto& chart : charts_) {
            for (auto& instance : chart->instances) {
                if (!instance->removed && !stopped()) Calculate(*chart, *instance, calculation);
            }
        }
    }
    // The charts close.
    for (auto& chart : charts_) {
        for (auto& instance : chart->instances) {
            if (!instance->removed) LastCall(*chart, *instance);
        }
    }
}

void ChartSession::DefaultsCall(Chart& chart, StudyInstance& instance) {
    Call(chart, instance, CallKind::kDefaults, 0, 0);
    ApplySettings(instance);
}

void ChartSession::Calculate(Chart& chart, StudyInstance& instance, int calculation) {
    // A chart that calculates a study from the first bar again first clears what it drew.
    chart.drawings.DropDrawingsOf(instance.id);
    instance.zones_drawn = 0;
    BarsInReach bars(chart, instance.record);
    // How often a calculation looks whether the run has stopped.
    constexpr std::int32_t kStopLookMask = 0xFFFF;
    for (std::int32_t bar = 0; bars.Has(bar); ++bar) {
        if ((bar & kStopLookMask) == 0 && stopped()) return;
        Call(chart, instance, CallKind::kCalculation, bar, calculation);
        if (calculation == 1 && instance.settings.remove_after_bar == bar) {
            Call(chart, instance, CallKind::kLast, bar, calculation);
            chart.drawings.DropDrawingsOf(instance.id);
            instance.removed = true;
            return;
        }
    }
}

void ChartSession::LastCall(Chart& chart, StudyInstance& instance) {
    // A chart whose file was being read has ended by now; when its reading failed, the rows it
    // had handed on are gone.
    const std::int32_t bars = chart.arriving != nullptr
                                  ? ShowRows(instance.record, chart.arriving->Now())
                                  : static_cast<std::int32_t>(chart.bars.size());
    const std::int32_t last_bar = bars - 1;
    Call(chart, instance, CallKind::kLast, last_bar < 0 ? 0 : last_bar, 0);
}

std::size_t ChartSession::ZonesOnCharts() const {
    std::size_t zones = 0;
    for (const auto& chart : charts_) zones += chart->drawings.CountOwnedByStudies();
    return zones;
}

void ChartSession::ApplySettings(StudyInstance& instance) {
    const InstanceSettings& settings = instance.settings;
    if (settings.text_input) {
        instance.text_input.assign(settings.text_input->begin(), settings.text_input->end());
        instance.text_input.push_back('\0');
    }
    // A user's value goes in as the input's type holds it.
    auto set = [](host::StudyInput& input, double value) {
        if (input.ValueType == host::kValueTypeReal) {
            input.Value = std::bit_cast<std::uint32_t>(static_cast<float>(value));
        } else {
            input.Value = static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
        }
    };
    for (std::size_t i = 0; i < settings.inputs.size(); ++i) {
        if (settings.inputs[i]) set(instance.inputs[i], *settings.inputs[i]);
    }
}

void ChartSession::SetUpRecord(Chart& chart, StudyInstance& instance) {
    host::StudyInterface& sc = instance.record;
    host::FillStudyInterface(sc, instance.empty_text, instance.storage.data(),
                             instance.inputs.data(),
                             static_cast<std::int32_t>(instance.inputs.size()));
    sc.DrawingExists = DrawingExistsCall;
    sc.AddDrawing = AddDrawingCall;
    sc.BarDateTimes.Data = chart.bars.date_times.data();
    sc.BarDateTimes.Count = static_cast<std::int32_t>(chart.bars.size());
}

void ChartSession::Call(Chart& chart, StudyInstance& instance, CallKind kind, std::int32_t bar,
                        int calculation) {
    // The instance's one record. The host's parts (its arrays, operations and storage) were set
    // when the instance was added; for each call the host sets what says which call this is, and
    // what a study may have written on the call before: its texts (the host keeps the settings
    // a study writes, and its reserved areas are its own).
    host::StudyInterface& sc = instance.record;
    sc.RecordSize = sizeof sc;
    sc.IsDefaultsCall = kind == CallKind::kDefaults ? 1 : 0;
    sc.IsLastCall = kind == CallKind::kLast ? 1 : 0;
    sc.BarIndex = bar;
    sc.ChartNumber = chart.number;
    sc.TextInput = host::HostString{instance.text_input.data(), 0, 1, instance.empty_text};

    CallInProgress call{this, &chart, &instance, bar, calculation};
    current_ = &call;
    study_(&sc);
    current_ = nullptr;

    if (kind == CallKind::kDefaults) {
        instance.study_name = host::HostStringText(sc.StudyName);
        instance.study_title = host::HostStringText(sc.StudyTitle);
        instance.text_input_name = host::HostStringText(sc.TextInputName);
        const std::string text = host::HostStringText(sc.TextInput);
        instance.text_input.assign(text.begin(), text.end());
        instance.text_input.push_back('\0');
    }
    // Texts the study assigned go back to the heap; the record's texts are empty again. (Most
    // calls assign none, and then cost no more than these tests.)
    if ((sc.StudyName.OwnsText | sc.StudyTitle.OwnsText | sc.TextInputName.OwnsText |
         sc.TextInput.OwnsText | sc.Inputs.Default.Name.OwnsText) != 0) {
        host::ReleaseStudyInterface(sc);
        const host::HostString empty = host::EmptyHostString(instance.empty_text);
        sc.StudyName = sc.StudyTitle = sc.TextInputName = sc.Inputs.Default.Name = empty;
    }
}

Chart* ChartSession::FindChart(std::int32_t number) const {
    if (number < 1 || static_cast<std::size_t>(number) > charts_.size()) return nullptr;
    return charts_[static_cast<std::size_t>(number) - 1].get();
}

std::int32_t ChartSession::DrawingExistsCall(std::int32_t chart_number,
                                             std::int32_t drawing_number) {
    if (current_ == nullptr) return 0;
    const Chart* chart = current_->session->FindChart(chart_number);
    return chart != nullptr && chart->drawings.Exists(drawing_number) ? 1 : 0;
}

std::int32_t ChartSession::AddDrawingCall(host::DrawingRequest* request) {
    if (current_ == nullptr || request == nullptr) return 0;
    CallInProgress& call = *current_;
    DrawingRequestEntry entry{call.instance->id,
                              call.calculation,
                              call.bar,
                              Refusal::kNone,
                              false,
                              request->RecordSize,
                              {}};
    // The drawing goes to the chart that is calculating; the chart checks the request first.
    entry.refusal = call.chart->drawings.Check(*request);
    entry.readable = request->RecordSize == static_cast<std::int32_t>(sizeof *request);
    if (entry.readable) entry.record = ReadDrawingRequest(*request);
    if (entry.refusal == Refusal::kNone) {
        call.chart->drawings.Keep(entry.record, call.instance->id);
        ++call.instance->zones_drawn;
    }
    call.session->requests_.push_back(std::move(entry));
    return call.session->requests_.back().refusal == Refusal::kNone ? 1 : 0;
}

}  // namespace bz::chart_host
