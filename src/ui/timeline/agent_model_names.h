#pragma once

#include <QString>

#include <optional>

// The model name a subagent's info card shows. Pure; any thread.
namespace AgentModelNames {

// The family and version a model id names ("claude-opus-4-5-20251101" and "claude_opus_4_5" give
// "Opus 4.5"), the more specific versions tried first; an id that names none of them is shown as
// recorded; nothing for an absent id.
std::optional<QString> modelDisplayName(const std::optional<QString> &model);

} // namespace AgentModelNames
