#pragma once

#include "model/rgba_color.h"

#include <QString>

#include <optional>

// How the transcript page names a subagent's model and writes its colour. Pure; any thread.
namespace ModelDisplayNames {

// A short human name for a model id: "Opus 4.5" for a dated Claude id, "GPT-5-Codex" for a Codex one;
// other ids come back trimmed in their own case; nothing for an absent or blank id.
std::optional<QString> transcriptModelDisplayName(const std::optional<QString> &modelID);

// "#RRGGBB" with upper-case digits, each component rounded half away from zero; components outside
// 0..1 or not numbers (a colour sRGB cannot express) give the system blue's text.
QString hexColorString(const RgbaColor &color);

} // namespace ModelDisplayNames
