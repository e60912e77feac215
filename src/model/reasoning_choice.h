#pragma once

#include "model/claude_effort.h"
#include "model/claude_model_option.h"

// The selected model with what decides how hard it thinks: the halo around the model selector and
// the selector's effort texts follow it.
struct ReasoningChoice {
    ClaudeModelOption model; // the selected model option
    ClaudeEffort effort = ClaudeEffort::Medium; // the selected effort
    bool reasoningEnabled = false; // the reasoning switch of the selected Kimi route
    bool gauntletActive = false; // the composing context is in Gauntlet mode
    bool operator==(const ReasoningChoice &) const = default;
};
