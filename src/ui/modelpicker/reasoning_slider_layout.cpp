#include "ui/modelpicker/reasoning_slider_layout.h"

#include <algorithm>
#include <cmath>

namespace ReasoningSliderLayout {

Layout layout(int labelCount, int selectedIndex, double width)
{
    Layout laid;
    laid.slotCount = labelCount >= 2 ? labelCount : 1;
    laid.clampedIndex = std::clamp(selectedIndex, 0, laid.slotCount - 1);
    laid.travel = std::max(width - thumbSize - 2 * trackInset, 0.0);
    const double fraction = labelCount >= 2 ? static_cast<double>(laid.clampedIndex) / (laid.slotCount - 1) : 0.5;
    laid.thumbMinX = laid.travel * fraction + trackInset;
    laid.energyLevel = labelCount >= 2 ? fraction : 0;
    return laid;
}

double stopCentre(const Layout &layout, int index)
{
    return thumbSize / 2 + trackInset + static_cast<double>(index) / std::max(layout.slotCount - 1, 1) * layout.travel;
}

int stopAt(double x, double width, int labelCount)
{
    const double travel = width - thumbSize - 2 * trackInset;
    const double fraction = travel > 0 ? std::clamp((x - thumbSize / 2 - trackInset) / travel, 0.0, 1.0) : 0.0;
    const int stops = std::max(labelCount, 1);
    const double nearest = std::round(fraction * (stops - 1)); // halves away from zero
    return std::clamp(static_cast<int>(nearest), 0, stops - 1);
}

int incremented(int selectedIndex, int labelCount)
{
    return std::max(std::min(selectedIndex + 1, labelCount - 1), 0);
}

int decremented(int selectedIndex, int labelCount)
{
    return std::max(std::min(selectedIndex - 1, labelCount - 1), 0);
}

} // namespace ReasoningSliderLayout
