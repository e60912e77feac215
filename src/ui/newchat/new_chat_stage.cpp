#include "ui/newchat/new_chat_stage.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

NewChatStageLayout NewChatStageLayout::make(double width, double height, double composerInsetHeight)
{
    NewChatStageLayout layout;
    const double composerReserve = std::max(76.0, composerInsetHeight + 16);
    layout.stageHeight = std::max(180.0, height - composerReserve - 58);
    layout.width = width;
    layout.isCompact = width < 760 || layout.stageHeight < 440;
    layout.isLarge = width >= 1280 && layout.stageHeight >= 720;
    return layout;
}

NewChatStageLayout::SizeClass NewChatStageLayout::sizeClass() const
{
    if (isLarge)
        return SizeClass::Large;
    return isCompact ? SizeClass::Compact : SizeClass::Regular;
}

namespace {

double bySize(NewChatStageLayout::SizeClass size, double compact, double regular, double large)
{
    switch (size) {
    case NewChatStageLayout::SizeClass::Compact:
        return compact;
    case NewChatStageLayout::SizeClass::Regular:
        return regular;
    case NewChatStageLayout::SizeClass::Large:
        return large;
    }
    return regular;
}

} // namespace

double NewChatStageLayout::heroMaximumWidth() const
{
    return bySize(sizeClass(), 420, 560, 640);
}

double NewChatStageLayout::heroHorizontalPadding() const
{
    return bySize(sizeClass(), 24, 32, 48);
}

double NewChatStageLayout::titleFontSize() const
{
    return bySize(sizeClass(), 34, 44, 54);
}

double NewChatStageLayout::titleTracking() const
{
    return bySize(sizeClass(), -0.6, -1.1, -1.1);
}

double NewChatStageLayout::footerSpacing() const
{
    return bySize(sizeClass(), 18, 22, 26);
}

double NewChatStageLayout::selectorMaximumWidth() const
{
    return bySize(sizeClass(), 280, 340, 380);
}

double NewChatStageLayout::nominalHeroHeight() const
{
    return bySize(sizeClass(), 108, 118, 128);
}

double NewChatStageLayout::heroTopPadding() const
{
    const double c = nominalHeroHeight();
    const double aboveBottom = std::max(20.0, stageHeight - c - 20);
    const double centred = 0.44 * stageHeight - c / 2;
    return std::max(20.0, std::min(aboveBottom, centred));
}

namespace NewChatWarp {

double jumpRate(NewChatWarpIntensity intensity)
{
    switch (intensity) {
    case NewChatWarpIntensity::Classic:
        return 6.5;
    case NewChatWarpIntensity::Dense:
        return 7.4;
    case NewChatWarpIntensity::Hyperspace:
        return 9.5;
    case NewChatWarpIntensity::Supernova:
        return 12.5;
    }
    return 6.5;
}

QVector4D intensityVector(NewChatWarpIntensity intensity)
{
    switch (intensity) {
    case NewChatWarpIntensity::Classic:
        return { 1.0f, 1.0f, 1.0f, 3.0f };
    case NewChatWarpIntensity::Dense:
        return { 1.5f, 1.06f, 1.08f, 4.0f };
    case NewChatWarpIntensity::Hyperspace:
        return { 1.7f, 1.16f, 1.55f, 4.0f };
    case NewChatWarpIntensity::Supernova:
        return { 2.15f, 1.3f, 2.0f, 5.0f };
    }
    return { 1.0f, 1.0f, 1.0f, 3.0f };
}

double intensityScalar(NewChatWarpIntensity intensity)
{
    switch (intensity) {
    case NewChatWarpIntensity::Hyperspace:
        return 0.34;
    case NewChatWarpIntensity::Supernova:
        return 0.78;
    default:
        return 0;
    }
}

} // namespace NewChatWarp

double NewChatWarpDrive::phase(double t) const
{
    const double e = t - anchorElapsed;
    const double delta = toRate - fromRate;
    if (e < 0)
        return anchorPhase;
    if (e < rampDuration)
        return anchorPhase + fromRate * e + delta * e * e / (2 * rampDuration);
    return anchorPhase + fromRate * e + delta * (e - rampDuration / 2);
}

double NewChatWarpDrive::rate(double t) const
{
    const double e = t - anchorElapsed;
    const double u = e < 0 ? 0 : std::clamp(e / rampDuration, 0.0, 1.0);
    return fromRate + (toRate - fromRate) * u;
}

double NewChatWarpDrive::jump(double t) const
{
    return (rate(t) - 1) / std::max(0.0001, jumpRate - 1);
}

void NewChatWarpDrive::retarget(double newRate, double t)
{
    anchorPhase = phase(t);
    fromRate = rate(t);
    anchorElapsed = t;
    toRate = newRate;
}

SeismicCharge seismicCharge(double elapsed)
{
    const double g = std::clamp((elapsed - 0.05) / 0.75, 0.0, 1.0);
    const double rise = elapsed < 0.16 ? 0 : std::min(1.0, (elapsed - 0.16) / 0.68);
    const double fall = elapsed < 0.88 ? 1 : std::max(0.0, 1 - (elapsed - 0.88) / 0.14);
    return SeismicCharge{ .genie = std::pow(g, 2.35), .charge = rise * fall };
}
