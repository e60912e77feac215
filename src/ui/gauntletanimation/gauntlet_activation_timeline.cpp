#include "ui/gauntletanimation/gauntlet_activation_timeline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace GauntletActivationTimeline {

namespace {

using Q = Quantity;

// A CSS-style timing curve through (0, 0), (x1, y1), (x2, y2), (1, 1): y at x.
double cubicBezier(double x1, double y1, double x2, double y2, double x)
{
    const auto coordinate = [](double p1, double p2, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    double low = 0;
    double high = 1;
    double t = x;
    for (int i = 0; i < 40; ++i) {
        const double found = coordinate(x1, x2, t);
        if (std::abs(found - x) < 1e-7)
            break;
        (found < x ? low : high) = t;
        t = (low + high) / 2;
    }
    return coordinate(y1, y2, t);
}

// A spring that starts at rest and settles once its swing is below a thousandth.
constexpr double springTolerance = 0.001;

double unit(double value)
{
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

Transaction set(QList<Change> changes)
{
    return { immediate(), std::move(changes) };
}

// The strike's first transaction: the artifact whole again, flash, beam and recoil.
Transaction strikeStart(bool reduceMotion)
{
    return { linear(reduceMotion ? 0.1 : 0.07),
        { { Q::TransitionBlur, 0 }, { Q::ArtifactOpacity, 1 }, { Q::Flash, reduceMotion ? 0.12 : 0.82 },
            { Q::Beam, reduceMotion ? 0.28 : 1 }, { Q::Kick, reduceMotion ? 0.0 : -1.0 } } };
}

Step cardStep()
{
    return { .transactions = { { easeOut(0.46), { { Q::Beam, 0.18 }, { Q::ExplanationVisible, 1 } } },
                 set({ { Q::ExplanationFocused, 1 } }) } };
}

} // namespace

double Curve::at(double elapsed) const
{
    if (kind == Kind::Immediate || elapsed >= settlesAfter())
        return 1;
    if (elapsed <= 0)
        return 0;
    const double x = elapsed / duration;
    switch (kind) {
    case Kind::Immediate:
        return 1;
    case Kind::Linear:
        return x;
    case Kind::EaseIn:
        return cubicBezier(0.42, 0, 1, 1, x);
    case Kind::EaseOut:
        return cubicBezier(0, 0, 0.58, 1, x);
    case Kind::EaseInOut:
        return cubicBezier(0.42, 0, 0.58, 1, x);
    case Kind::Spring: {
        const double omega = 2 * std::numbers::pi / duration;
        const double zeta = damping;
        if (zeta >= 1) {
            const double e = std::exp(-omega * elapsed);
            return 1 - e * (1 + omega * elapsed);
        }
        const double damped = omega * std::sqrt(1 - zeta * zeta);
        const double e = std::exp(-zeta * omega * elapsed);
        return 1 - e * (std::cos(damped * elapsed) + zeta * omega / damped * std::sin(damped * elapsed));
    }
    }
    return 1;
}

double Curve::settlesAfter() const
{
    switch (kind) {
    case Kind::Immediate:
        return 0;
    case Kind::Spring: {
        const double omega = 2 * std::numbers::pi / duration;
        return -std::log(springTolerance) / (std::min(damping, 1.0) * omega);
    }
    default:
        return duration;
    }
}

Curve immediate()
{
    return {};
}
Curve linear(double duration)
{
    return { Curve::Kind::Linear, duration };
}
Curve easeIn(double duration)
{
    return { Curve::Kind::EaseIn, duration };
}
Curve easeOut(double duration)
{
    return { Curve::Kind::EaseOut, duration };
}
Curve easeInOut(double duration)
{
    return { Curve::Kind::EaseInOut, duration };
}
Curve spring(double response, double damping)
{
    return { Curve::Kind::Spring, response, damping };
}

QList<Change> reset(bool reduceMotion)
{
    return { { Q::Blackout, 0 }, { Q::Travel, reduceMotion ? 1.0 : 0.0 }, { Q::Energy, 0 },
        { Q::Pose, double(Pose::Open) }, { Q::TransitionBlur, 0 }, { Q::ArtifactOpacity, 1 }, { Q::Impact, 0 },
        { Q::Beam, 0 }, { Q::Flash, 0 }, { Q::Kick, 0 }, { Q::ClenchYaw, 0 }, { Q::ExplanationVisible, 0 },
        { Q::ExplanationFocused, 0 } };
}

QList<Step> steps(bool reduceMotion)
{
    if (reduceMotion) {
        return {
            { .transactions = { { easeOut(0.2), { { Q::Travel, 1 } } } }, .wait = 0.08 },
            { .transactions = { { easeInOut(0.2), { { Q::Blackout, 1 } } } }, .wait = 0.22 },
            { .transactions = { { easeInOut(0.2), { { Q::Energy, 1 } } } }, .wait = 0.22 },
            { .transactions = { { easeOut(0.08), { { Q::Kick, 0 } } } }, .wait = 0.08 },
            { .transactions = { { easeOut(0.06), { { Q::ArtifactOpacity, 0.35 } } } }, .wait = 0.06 },
            { .transactions
                = { set({ { Q::Pose, double(Pose::HalfClenched) } }), { easeIn(0.06), { { Q::ArtifactOpacity, 1 } } } },
                .wait = 0.12 },
            { .transactions = { { easeOut(0.05), { { Q::ArtifactOpacity, 0.35 } } } }, .wait = 0.05 },
            { .transactions = { set({ { Q::Pose, double(Pose::Closed) } }) }, .wait = 0 },
            { .haptic = true, .transactions = { strikeStart(true), set({ { Q::Impact, 0.22 } }) }, .wait = 0.14 },
            { .transactions = { { spring(0.3, 0.72), { { Q::Kick, 0 } } }, { easeOut(0.44), { { Q::Flash, 0 } } },
                  set({ { Q::Impact, 1 } }) },
                .wait = 0.22 },
            cardStep(),
        };
    }
    return {
        { .transactions = { { spring(0.78, 0.92), { { Q::Travel, 1 } } } }, .wait = 0.72 },
        { .transactions = { { easeInOut(0.44), { { Q::Blackout, 1 } } } }, .wait = 0.41 },
        { .transactions = { { easeInOut(0.4), { { Q::Energy, 1 } } } }, .wait = 0.39 },
        { .transactions = { { easeOut(0.14), { { Q::Kick, 1 } } } }, .wait = 0.14 },
        { .transactions = { { easeIn(0.045), { { Q::TransitionBlur, 5 }, { Q::Kick, 0.24 } } } }, .wait = 0.045 },
        { .transactions
            = { set({ { Q::Pose, double(Pose::HalfClenched) } }), { easeOut(0.055), { { Q::TransitionBlur, 0 } } } },
            .wait = 0.175 },
        { .transactions = { { easeInOut(0.14), { { Q::TransitionBlur, 3 }, { Q::ClenchYaw, 88 } } } }, .wait = 0.14 },
        { .transactions = { set({ { Q::Pose, double(Pose::Closed) }, { Q::ClenchYaw, -88 } }),
              { spring(0.22, 0.84), { { Q::ClenchYaw, 0 }, { Q::TransitionBlur, 0 } } } },
            .wait = 0.17 },
        { .haptic = true,
            .transactions = { strikeStart(false), { easeOut(1.82), { { Q::Impact, 1 } } } },
            .wait = 0.14 },
        { .transactions = { { spring(0.3, 0.72), { { Q::Kick, 0 } } }, { easeOut(0.44), { { Q::Flash, 0 } } } },
            .wait = 0.92 },
        cardStep(),
    };
}

double cardAppearsAfter(bool reduceMotion)
{
    double total = 0;
    for (const Step &step : steps(reduceMotion))
        total += step.wait;
    return total;
}

Transaction retreat(bool reduceMotion)
{
    return { reduceMotion ? easeOut(0.16) : easeInOut(0.42),
        { { Q::ExplanationVisible, 0 }, { Q::Beam, 0 }, { Q::Blackout, 0 }, { Q::Energy, 0.28 },
            { Q::Travel, reduceMotion ? 1.0 : 0.0 }, { Q::ArtifactOpacity, reduceMotion ? 0.0 : 0.78 } } };
}

double retreatDuration(bool reduceMotion)
{
    return reduceMotion ? 0.17 : 0.43;
}

Frame frame(QSizeF window, QPointF source, double travel, double kick, double energy, bool reduceMotion)
{
    const double w = window.width();
    const double h = window.height();
    const double t = travel;
    const double e = unit(energy);
    Frame f;
    f.restingPoint = QPointF(0.5 * w, std::min(0.5 * h - 52, 0.35 * h));
    f.artifactHeight = std::min(std::max(0.6 * h, 400.0), 640.0);
    const QPointF span = f.restingPoint - source;
    f.arc = reduceMotion ? 0.0 : std::min(0.22 * std::hypot(span.x(), span.y()), 140.0);
    const double bow = std::sin(std::numbers::pi * t);
    f.artifactCentre = QPointF(source.x() + span.x() * t, source.y() + span.y() * t - bow * f.arc);
    f.impactCentre = QPointF(f.restingPoint.x(), f.restingPoint.y() - 0.13 * f.artifactHeight);
    f.flightScale = 0.07 + 0.93 * t;
    f.flightTilt = (1 - t) * 72 + bow * 24;
    f.flightRoll = (1 - t) * -34 + bow * 9;
    f.kickScale = 1 + 0.055 * kick;
    f.kickLift = 10 * kick;
    f.cyanGlowOpacity = 0.24 + 0.34 * e;
    f.cyanGlowRadius = 18 + 30 * e;
    f.violetGlowOpacity = 0.24 * e;
    f.violetGlowRadius = 24 + 28 * e;
    return f;
}

QPointF clampedSource(QPointF pointInWindow, QSizeF window)
{
    return QPointF(std::clamp(pointInWindow.x(), 0.0, std::max(0.0, window.width())),
        std::clamp(pointInWindow.y(), 0.0, std::max(0.0, window.height())));
}

double cardBottomPadding(double windowHeight)
{
    return std::max(28.0, 0.035 * windowHeight);
}

bool impactFieldActive(double impact, bool reduceMotion)
{
    return !reduceMotion && impact > 0 && impact < 1;
}

} // namespace GauntletActivationTimeline
