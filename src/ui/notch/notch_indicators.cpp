#include "ui/notch/notch_indicators.h"

#include "ui/effects/effect_geometry.h"

#include <algorithm>

namespace NotchIndicators {

double ringAngle(double seconds, bool reduceMotion)
{
    return EffectGeometry::haloFrame(seconds, sweepPeriod, reduceMotion).phase * 360;
}

BorderLayers borderLayers(double q, double lineWidth, bool hugsShape, ReasoningEnergyTint tint)
{
    BorderLayers layers;
    layers.glowOpacity = 0.2 * q + 0.44;
    layers.glowWidth = lineWidth + (hugsShape ? 1.2 : 2.2);
    layers.glowBlur = hugsShape ? 1.6 * q + 3.0 : 2.5 * q + 4.5;
    layers.glowScaleX = hugsShape ? 1 : 0.025 * q + 1.015;
    layers.glowScaleY = hugsShape ? 1 : 0.05 * q + 1.03;
    layers.borderWidth = std::max(lineWidth, 1.3);
    layers.shadowRadius = tint == ReasoningEnergyTint::Purple ? 7 : 5;
    layers.highlightOpacity = 0.12 * q + 0.16;
    layers.stackScaleX = hugsShape ? 1 : 1.02;
    layers.stackScaleY = hugsShape ? 1 : 1.06;
    return layers;
}

Palette palette(ReasoningEnergyTint tint)
{
    // The system colours of the application's dark look (Theme.qml).
    if (tint == ReasoningEnergyTint::Purple)
        return { QColor(0xbf, 0x5a, 0xf2), QColor(0xff, 0x37, 0x5f) };
    return { QColor(0x0a, 0x84, 0xff), QColor(0x64, 0xd2, 0xff) };
}

double cardEntranceDelay(int index, bool isSettling, bool reducesMotion)
{
    if (reducesMotion || !isSettling)
        return 0;
    return std::min(0.15, 0.03 * std::max(0, index));
}

} // namespace NotchIndicators
