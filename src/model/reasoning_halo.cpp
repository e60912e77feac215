#include "model/reasoning_halo.h"

namespace ReasoningHalo {

namespace {

double level(const ReasoningChoice &choice)
{
    return choice.model.reasoningLevel(choice.effort, choice.reasoningEnabled);
}

} // namespace

std::optional<bool> isMaximumTier(const ReasoningChoice &choice)
{
    if (choice.gauntletActive)
        return true;
    if (choice.model.supportedEfforts.isEmpty() && !isKimiThreeModel(choice.model.id))
        return std::nullopt;
    return level(choice) >= 1.0;
}

double intensity(const ReasoningChoice &choice)
{
    if (choice.gauntletActive)
        return 2.6;
    return 1 + 2.2 * level(choice);
}

} // namespace ReasoningHalo
