#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <chrono>

// The Gauntlet activation as data: the quantities the scene animates, the curves they move on, and
// the fixed sequence of steps from the window darkening to the explanation card, with and without
// motion; and the scene's geometry as pure functions of the window's size and the quantities.
// Times in seconds, lengths in points, angles in degrees.
namespace GauntletActivationTimeline {

enum class Quantity {
    Blackout, // darkening of the window, 0...1
    Travel, // the artifact's flight from the launch point (0) to its resting point (1)
    Energy, // the artifact's charge
    TransitionBlur, // blur of the artifact image while it changes pose
    ArtifactOpacity, // of the image, not of its glow
    Impact, // progress of the strike's rings and sparks
    Beam,
    Flash,
    Kick, // recoil: positive enlarges about the bottom edge and lifts, negative shrinks and lowers
    ClenchYaw, // swing about the vertical axis
    Pose, // the image shown: a Pose below, never animated
    ExplanationVisible, // 0 or 1, never animated (the card's own transition eases it in)
    ExplanationFocused, // 0 or 1
};
inline constexpr int quantityCount = int(Quantity::ExplanationFocused) + 1;

enum class Pose { Open, HalfClenched, Closed };

// How a transaction's changes move: at once, along a cubic timing curve, or on a spring (given as
// response and damping fraction, starting at rest).
struct Curve {
    enum class Kind { Immediate, Linear, EaseIn, EaseOut, EaseInOut, Spring };
    Kind kind = Kind::Immediate;
    double duration = 0; // the response for a spring
    double damping = 1;
    bool operator==(const Curve &) const = default;

    // Progress 0...1 of the curve at `elapsed` seconds after it started.
    double at(double elapsed) const;
    // When it is at rest: the duration, or when a spring's swing has died down.
    double settlesAfter() const;
};
Curve immediate();
Curve linear(double duration);
Curve easeIn(double duration);
Curve easeOut(double duration);
Curve easeInOut(double duration);
Curve spring(double response, double damping);

struct Change {
    Quantity quantity;
    double value;
    bool operator==(const Change &) const = default;
};
// Changes made together on one curve, in the order listed.
struct Transaction {
    Curve curve;
    QList<Change> changes;
    bool operator==(const Transaction &) const = default;
};
// One step: an optional haptic tap, its transactions in order, then a wait before the next step.
struct Step {
    bool haptic = false;
    QList<Transaction> transactions;
    double wait = 0;
    bool operator==(const Step &) const = default;
};

// The values every presentation starts from.
QList<Change> reset(bool reduceMotion);
// Steps 1 to 11 that follow the reset: flight, darkening, charge, recoil and clench, strike, and
// the card. The timeline yields once between the reset and step 1.
QList<Step> steps(bool reduceMotion);
// When the card comes into view after the timeline starts: the sum of the waits (3.25 s, 1.19 s
// with reduced motion).
double cardAppearsAfter(bool reduceMotion);
// The retreat after a confirmation, and how long after it starts the confirmation is handed on.
Transaction retreat(bool reduceMotion);
double retreatDuration(bool reduceMotion);

// The scene of a W x H window. `source` is the launch point in the window, clamped into it.
struct Frame {
    QPointF restingPoint;
    double artifactHeight = 400; // its width is two thirds of it
    double arc = 0; // how far the flight bows upward at mid-flight
    QPointF artifactCentre;
    QPointF impactCentre;
    double flightScale = 0.07; // grows from a speck as it flies
    double flightTilt = 72; // the 3-D turn about the axis (0.2, 1, 0.14)
    double flightRoll = -34; // the turn in the plane
    double kickScale = 1; // about the artifact's bottom centre
    double kickLift = 0; // upward
    double cyanGlowOpacity = 0.24;
    double cyanGlowRadius = 18;
    double violetGlowOpacity = 0;
    double violetGlowRadius = 24;
    bool operator==(const Frame &) const = default;
};
Frame frame(QSizeF window, QPointF source, double travel, double kick, double energy, bool reduceMotion);
// A point of the window's global space in the window, clamped into it on both axes.
QPointF clampedSource(QPointF pointInWindow, QSizeF window);
// The card's distance from the bottom edge.
double cardBottomPadding(double windowHeight);
// Whether the strike's distortion runs: with motion, while the impact is under way.
bool impactFieldActive(double impact, bool reduceMotion);

} // namespace GauntletActivationTimeline
