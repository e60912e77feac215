#pragma once

#include "viewmodel/settings/warp_intensity.h"

#include <QLatin1StringView>
#include <QString>
#include <QVector4D>

#include <optional>

// The shared metrics of the new-chat stage: where the stage lies in the pane, its size class and
// the bloom centre. The hero and the backdrop each build one from the same inputs, so both agree.
// Lengths in points.
struct NewChatStageLayout {
    double stageTop = 58;
    double stageHeight = 180;
    double width = 0;
    bool isCompact = false;
    bool isLarge = false;

    // From the size of the pane's full area and the height the composer reserves at its bottom.
    static NewChatStageLayout make(double width, double height, double composerInsetHeight);

    enum class SizeClass { Compact, Regular, Large };
    SizeClass sizeClass() const;
    double heroMaximumWidth() const;
    double heroHorizontalPadding() const;
    double titleFontSize() const;
    double titleTracking() const;
    double footerSpacing() const;
    double selectorMaximumWidth() const;
    double nominalHeroHeight() const;
    // The space above the hero, which centres a hero of the nominal height on the bloom centre.
    double heroTopPadding() const;
    double bloomCenterY() const { return stageTop + 0.44 * stageHeight; }

    bool operator==(const NewChatStageLayout &) const = default;
};

namespace NewChatWarp {

double jumpRate(NewChatWarpIntensity intensity);
QVector4D intensityVector(NewChatWarpIntensity intensity);
double intensityScalar(NewChatWarpIntensity intensity);

} // namespace NewChatWarp

// The flow of the stars: rates are multiples of the idle flow, the phase is the distance
// travelled in idle-seconds, times are stage times. Every change of rate ramps linearly over
// 0.55 s, so the flow never jumps.
struct NewChatWarpDrive {
    double jumpRate = 6.5;
    double anchorElapsed = 0;
    double anchorPhase = 0;
    double fromRate = 1;
    double toRate = 1;

    static constexpr double rampDuration = 0.55;

    double phase(double t) const;
    double rate(double t) const;
    // 0 at the idle rate, 1 at the jump rate.
    double jump(double t) const;
    void retarget(double rate, double t);

    bool operator==(const NewChatWarpDrive &) const = default;
};

// The seismic charge the bloom plays once when the stage resolves, `elapsed` seconds after it
// began; both 0..1.
struct SeismicCharge {
    double genie = 0;
    double charge = 0;
    bool operator==(const SeismicCharge &) const = default;
};
SeismicCharge seismicCharge(double elapsed);
