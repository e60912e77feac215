#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// The numbers behind Gauntlet mode's chrome, as pure functions of their inputs: the relic's motion
// on the absolute clock and the placement of its layers, the lens flare's sweep, and the selected
// indicator's image. Lengths in points, times in seconds since 1 January 2001 UTC, y downward.
namespace GauntletChromeGeometry {

// The recurring flare sweep: 1.05 s of every 5.6 s of the absolute clock, so that every relic on
// screen flares together; a one-shot sweep (the pointer entered, the showcase appeared) lasts 0.8
// of a sweep.
inline constexpr double flarePeriod = 5.6;
inline constexpr double flareSweep = 1.05;
inline constexpr double oneShotSweep = 0.8 * flareSweep;

// The relic's animated values at one moment. Under reduced motion nothing moves: sway 0, pulse at
// its midpoint, both flares over.
struct RelicMotion {
    double sway = 0; // -1 to 1
    double pulse = 0.5; // 0 to 1
    double flareProgress = 1; // the recurring sweep, 1 at rest
    double hoverProgress = 1; // the one-shot sweep, 1 when there is none
    bool operator==(const RelicMotion &) const = default;
};
RelicMotion relicMotion(double seconds, std::optional<double> hoverFlareStart, bool reduceMotion);

// Where the relic's layers sit and how strongly they show, at scale s (the view is 76s × 88s; y is
// measured from its centre).
struct RelicLayers {
    double relicCenterY = 0; // 3s + bob + lift
    double elevation = 0; // how far the relic floats above its rest position
    double relicScale = 1; // 1.03 emphasised with motion allowed
    double glowScale = 1; // the under-glow, about its centre
    double shadowScale = 1; // the contact shadow, about its centre
    double shadowOpacity = 1;
    double beamOpacity = 0;
    double glintScale = 1;
    double glintOpacity = 0;
    double glintLength = 0; // the glint's horizontal streak
    double glintCenterY = 0;
    bool operator==(const RelicLayers &) const = default;
};
RelicLayers relicLayers(const RelicMotion &motion, bool emphasized, bool reduceMotion, double scale);

// The relic view's size at scale s.
QSizeF relicSize(double scale);

// One frame of the lens flare over a w × h area: its opacity and the centre of its streaks. The
// flare enters 0.2w left of the area at 80 % of its height and leaves 0.2w right of it at 18 %.
struct LensFlareFrame {
    double fade = 0;
    QPointF center;
    bool operator==(const LensFlareFrame &) const = default;
};
LensFlareFrame lensFlare(double progress, bool emphasized, const QSizeF &size);

// The selected indicator's image in a badge of diameter d: 1.12d × 1.68d, centred and lowered by
// 0.36d, clipped by the disc.
QRectF indicatorImageRect(double diameter);

} // namespace GauntletChromeGeometry
