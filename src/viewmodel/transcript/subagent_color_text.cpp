#include "viewmodel/transcript/subagent_color_text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace SubagentColorText {

QString hexColorString(const RgbaColor &color)
{
    const auto inRange = [](double v) { return std::isfinite(v) && v >= 0 && v <= 1; };
    const RgbaColor shown
        = inRange(color.red) && inRange(color.green) && inRange(color.blue) ? color : StandardColors::blue;
    const auto channel
        = [](double v) { return QString::number(long(std::lround(v * 255)), 16).toUpper().rightJustified(2, u'0'); };
    return u'#' + channel(shown.red) + channel(shown.green) + channel(shown.blue);
}

} // namespace SubagentColorText
