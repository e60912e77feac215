#include "ui/gauntletanimation/gauntlet_impact_geometry.h"

#include <algorithm>
#include <cmath>

namespace GauntletImpact {

namespace {

double unit(double value)
{
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

} // namespace

Ring ring(int index, double progress, double maximumDiameter)
{
    const double start = 0.1 * index;
    const double local = (progress - start) / (1 - start);
    const double grown = unit(local);
    Ring r;
    r.localProgress = local;
    r.fadeIn = local <= 0 ? 0.0 : local > 1 ? 1.0 : std::min(1.0, 1.18 * std::min(1.0, 12 * local));
    r.diameter = std::max(maximumDiameter * (0.26 + 0.74 * grown), 2.0);
    r.lineWidth = std::max(22 - 14 * grown, 4.0);
    r.opacity = r.fadeIn * std::pow(1 - grown, 0.2);
    r.blurRadius = index == 0 ? 0.35 : 1.35;
    return r;
}

double ringMaximumDiameter(int index, double shorterSide)
{
    return (1.22 + 0.22 * index) * shorterSide;
}

Spark spark(int index, double progress, QPointF centre, double diagonal)
{
    const double t = unit(progress);
    Spark s;
    s.colour = static_cast<SparkColour>(index % 4);
    s.size = (17 * index) % 8 + 2;
    s.opacity = std::min(1.0, 12 * t) * std::pow(1 - t, 0.48);
    const double angle = 2.399963 * index;
    const double distance = (((37 * index) % 100) / 120.0 + 0.32) * diagonal * t;
    s.position = centre + QPointF(distance * std::cos(angle), distance * std::sin(angle));
    return s;
}

Beams beams(double intensity)
{
    const double b = unit(intensity);
    return { .wideWidth = 150 + 320 * b, .wideBlur = 34 + 30 * b, .coreWidth = 20 + 92 * b, .coreBlur = 3 + 9 * b };
}

double flashDiameter(double shorterSide)
{
    return 1.04 * shorterSide;
}

double flashScale(double flashOpacity)
{
    return 0.46 + 0.54 * unit(flashOpacity);
}

Blackout blackout(double progress, QSizeF size, bool reduceMotion)
{
    const double p = unit(progress);
    const double q = unit((p - 0.12) / 0.88);
    const double diagonal = std::hypot(size.width(), size.height());
    Blackout b;
    b.veilOpacity = 0.96 * q;
    b.bloomDiameter = 1.78 * diagonal;
    b.bloomScale = reduceMotion ? 1.0 : 0.06 + 0.94 * p;
    b.bloomOpacity = p;
    b.bloomBlur = reduceMotion ? 0.0 : 28.0;
    b.ringDiameter = 0.48 * diagonal;
    b.ringScale = reduceMotion ? 1.0 : 0.54 + 0.46 * p;
    b.ringOpacity = 0.42 * p;
    return b;
}

EnergyField energyField(double progress, QSizeF frame, bool reduceMotion)
{
    const double p = unit(progress);
    const double w = frame.width();
    const double h = frame.height();
    const double s = 0.56 * w;
    EnergyField e;
    e.reactor = QPointF(0.5 * w, 0.365 * h);
    e.coreDiameter = s;
    e.coreScale = reduceMotion ? 1.0 : 0.58 + 0.42 * p;
    e.coreBlur = 2 + 8 * p;
    e.coreOpacity = p;
    e.ringDiameter = 0.38 * s;
    e.ringLineWidth = std::max(0.018 * w, 1.0);
    e.ringRotation = reduceMotion ? 0.0 : 150 * p;
    e.ringOpacity = 0.48 * p;
    e.flareOpacity = p;
    e.leftFlare = QPointF(0.39 * w, 0.695 * h);
    e.rightFlare = QPointF(0.61 * w, 0.695 * h);
    e.flareSize = QSizeF(0.085 * w, 0.27 * h);
    return e;
}

} // namespace GauntletImpact
