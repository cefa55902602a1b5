/*
 * Builds one line of text for each study instance on a chart, joining its name and id, its masked
 * text input, its other inputs and, where set, the bar after which it was removed.
 */
#include "standins/chart_host/run/instance_legend.h"

#include "standins/chart_host/outputs/svg_chart.h"
#include "standins/common/number_text.h"
#include "standins/host_runtime/login_mask.h"

namespace bz::chart_host {
namespace {

// An input's label and value, as its type shows it.
std::string InputText(const host::StudyInput& input) {
    std::string text = host::HostStringText(input.Name);
    if (input.ValueType == host::kValueTypeReal)
        return text + " " + standins::RealText(host::InputReal(input));
    // Whatever is not a real is read as an integer, so a colour shows its number first and then
    // its ColorText form in brackets.
    const std::int32_t value = host::InputInteger(input);
    text.append(" ").append(std::to_string(value));
    if (input.ValueType == host::kValueTypeColor) {
        text.append(" (").append(ColorText(static_cast<std::uint32_t>(value))).append(")");
    }
    return text;
}

}  // namespace

std::vector<std::string> InstanceLegend(const Chart& chart) {
    std::vector<std::string> lines;
    for (const auto& instance : chart.instances) {
        std::string line = instance->study_name + " #" + std::to_string(instance->id) + ": " +
                           instance->text_input_name + " " +
                           host_runtime::MaskLogin(instance->TextInput());
        for (const host::StudyInput& input : instance->inputs) line += ", " + InputText(input);
        // This tests whether a bar was set, not its value, so bar 0 would still be shown.
        if (instance->settings.remove_after_bar) {
            line += ", removed after bar " + std::to_string(*instance->settings.remove_after_bar);
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace bz::chart_host
