#include "ui/gauntlet/gauntlet_chrome_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace GauntletChromeGeometry {

RelicMotion relicMotion(double seconds, std::optional<double> hoverFlareStart, bool reduceMotion)
{
    if (reduceMotion)
        return {};
    RelicMotion motion;
    motion.sway = std::sin(0.85 * seconds);
    motion.pulse = (std::sin(1.35 * seconds) + 1) / 2;
    motion.flareProgress = std::min(1.0, std::fmod(seconds, flarePeriod) / flareSweep);
    motion.hoverProgress = hoverFlareStart ? std::min(1.0, (seconds - *hoverFlareStart) / oneShotSweep) : 1.0;
    return motion;
}

RelicLayers relicLayers(const RelicMotion &motion, bool emphasized, bool reduceMotion, double s)
{
    const double bob = 2.6 * s * motion.sway;
    const double lift = emphasized ? -4 * s : 0;
    RelicLayers layers;
    layers.relicCenterY = 3 * s + bob + lift;
    layers.elevation = std::max(0.0, -(bob + lift));
    layers.relicScale = emphasized && !reduceMotion ? 1.03 : 1.0;
    layers.glowScale = 0.96 + 0.07 * motion.pulse;
    layers.shadowScale = std::max(0.62, 1 - 0.04 * layers.elevation);
    layers.shadowOpacity = std::max(0.42, 0.9 - 0.045 * layers.elevation);
    layers.beamOpacity = (emphasized ? 0.78 : 0.46) + 0.14 * motion.pulse;
    layers.glintScale = 0.94 + 0.1 * motion.pulse;
    layers.glintOpacity = (emphasized ? 0.62 : 0.38) + 0.12 * motion.pulse;
    layers.glintLength = (emphasized ? 48 : 38) * s;
    layers.glintCenterY = bob + lift - 27 * s;
    return layers;
}

QSizeF relicSize(double scale)
{
    return { 76 * scale, 88 * scale };
}

LensFlareFrame lensFlare(double progress, bool emphasized, const QSizeF &size)
{
    const double t = std::clamp(progress, 0.0, 1.0);
    double fade = progress <= 0 ? 0.0 : std::pow(std::sin(std::numbers::pi * t), 2.2);
    if (!emphasized)
        fade *= 0.58;
    return { fade, QPointF(size.width() * (1.4 * t - 0.2), size.height() * (0.8 - 0.62 * t)) };
}

QRectF indicatorImageRect(double d)
{
    const double width = 1.12 * d;
    const double height = 1.68 * d;
    return { (d - width) / 2, (d - height) / 2 + 0.36 * d, width, height };
}

} // namespace GauntletChromeGeometry
