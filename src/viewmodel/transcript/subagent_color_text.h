#pragma once

#include "model/rgba_color.h"

#include <QString>

#include <optional>

// How the transcript page writes a subagent's colour. Pure; any thread.
namespace SubagentColorText {

// "#RRGGBB" with upper-case digits, each component rounded half away from zero; components outside
// 0..1 or not numbers (a colour sRGB cannot express) give the system blue's text.
QString hexColorString(const RgbaColor &color);

} // namespace SubagentColorText
