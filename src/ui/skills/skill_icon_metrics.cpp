#include "ui/skills/skill_icon_metrics.h"

#include <algorithm>
#include <cmath>

namespace {

double snapped(double value, double scale)
{
    return std::round(value * scale) / scale; // halves away from zero
}

} // namespace

SkillIconMetrics SkillIconMetrics::make(double size, double scale)
{
    if (scale <= 0)
        scale = 2;
    const double radius = 0.22 * size;
    SkillIconMetrics metrics;
    metrics.cornerRadius = snapped(radius <= 5 ? 5 : std::min(radius, 12.0), scale);
    metrics.symbolSize = snapped(std::max(0.55 * size, 10.0), scale);
    metrics.inset = snapped(std::max(0.12 * size, 2.0), scale);
    metrics.pictureSide = std::max(size - 2 * metrics.inset, 1.0);
    metrics.thumbnailPixels = std::max(static_cast<int>(std::ceil(scale * metrics.pictureSide * 2)), 64);
    return metrics;
}
