#pragma once

#include "model/reasoning_choice.h"

#include <optional>

// The halo around the model selector says how hard the selected model will think; the selector and
// the new-chat stage draw it from these two values.
namespace ReasoningHalo {

// True for the maximum tier (the model's highest effort, reasoning on for a Kimi 3 model, or
// Gauntlet), false below it; absent when no halo is drawn (a model without efforts that is not a
// Kimi 3 model, outside Gauntlet).
std::optional<bool> isMaximumTier(const ReasoningChoice &choice);

// The stroke width driver, from 1.0 (lowest effort, reasoning off) to 3.2 (highest effort); 2.6
// in Gauntlet mode.
double intensity(const ReasoningChoice &choice);

} // namespace ReasoningHalo
