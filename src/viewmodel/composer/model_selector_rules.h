#pragma once

#include "model/reasoning_choice.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the composer's model selector shows of the selected model and its effort, and what a choice
// on its effort slider asks of the view model.
namespace ModelSelectorRules {

// The effort text beside the model's name: "Gauntlet", "Thinking" for a Kimi model without a
// reasoning switch, "Off"/"On"/"Max" for a Kimi 3 model, else the selected effort's name (even when
// the model does not offer it); empty for a model without efforts.
QString effortLabel(const ReasoningChoice &choice);

// The stops of the effort slider: the model's efforts by name; "Off", "On" for the Kimi K3 Modal
// model; "Off" then the efforts for the other Kimi 3 model. Empty when there is nothing to choose.
QStringList effortOptionLabels(const ReasoningChoice &choice);

// The stop that stands for the selection among effortOptionLabels.
int selectedEffortIndex(const ReasoningChoice &choice);

// The slider as the popover shows it: its stops, or the single inactive stop "Thinking always on"
// (Kimi) or "No effort control" when the model offers none.
struct EffortSurface {
    QStringList labels;
    int selectedIndex = 0;
    bool isEnabled = false;
    bool operator==(const EffortSurface &) const = default;
};
EffortSurface effortSurface(const ReasoningChoice &choice);

// What choosing stop `index` on the slider changes: nothing when the stop is the selected one; for a
// Kimi model the reasoning switch first (off at stop 0, else on), then the effort of the stop when
// the model has one there.
struct EffortChange {
    std::optional<bool> reasoningEnabled; // the Kimi reasoning switch to set first
    std::optional<ClaudeEffort> effort; // the effort to select
    bool operator==(const EffortChange &) const = default;
    // The selector ripples when reasoning went off or an effort was chosen.
    bool playsRipple() const { return effort || reasoningEnabled == false; }
};
EffortChange effortChange(const ReasoningChoice &choice, int index);

// The selector's accessibility value: the model's label, then ", " and the effort text when there
// is one.
QString accessibilityValue(const ReasoningChoice &choice);

} // namespace ModelSelectorRules
