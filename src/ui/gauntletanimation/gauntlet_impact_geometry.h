#pragma once

#include <QPointF>
#include <QSizeF>

// What the Gauntlet strike and the scene around it draw, as pure functions of their inputs: the
// shock rings and the sparks of the impact, its beams and flash, the blackout behind the artifact
// and the artifact's energy field. Lengths in points, angles in degrees; every progress is read
// clamped to 0...1, so a value outside behaves like the nearer end.
namespace GauntletImpact {

// The sparks of one strike: their number, and the colours they cycle through by index.
inline constexpr int sparkCount = 52;
enum class SparkColour { Cyan, Violet, Magenta, White };

// One of the three shock rings (index 0, 1, 2) at the strike's progress t. Ring i starts when t
// passes 0.1 i and all three end together at t = 1.
struct Ring {
    double localProgress = 0; // unclamped: below 0 before the ring starts
    double fadeIn = 0;
    double diameter = 2;
    double lineWidth = 22;
    double opacity = 0;
    double blurRadius = 0.35;
    bool operator==(const Ring &) const = default;
};
Ring ring(int index, double progress, double maximumDiameter);
// The largest diameter of ring i in a space whose shorter side is m: 1.22 m, 1.44 m, 1.66 m.
double ringMaximumDiameter(int index, double shorterSide);

// One spark at progress t, flying straight out of the centre; `diagonal` is the diagonal of the
// space. The layout depends on the index alone, so every strike looks the same.
struct Spark {
    SparkColour colour = SparkColour::Cyan;
    double size = 2; // the dot's diameter
    double opacity = 0;
    QPointF position;
    bool operator==(const Spark &) const = default;
};
Spark spark(int index, double progress, QPointF centre, double diagonal);

// The two vertical beams through the impact point at beam intensity b, and the flash.
struct Beams {
    double wideWidth = 150;
    double wideBlur = 34;
    double coreWidth = 20;
    double coreBlur = 3;
    bool operator==(const Beams &) const = default;
};
Beams beams(double intensity);
// The flash's diameter in a space whose shorter side is m, and its scale at flash opacity f.
double flashDiameter(double shorterSide);
double flashScale(double flashOpacity);

// The blackout at progress p around its centre: the veil over everything, the dark bloom and the
// faint halo ring. Under reduced motion bloom and ring keep their full size and the bloom is sharp.
struct Blackout {
    double veilOpacity = 0;
    double bloomDiameter = 0;
    double bloomScale = 0.06;
    double bloomOpacity = 0;
    double bloomBlur = 28;
    double ringDiameter = 0;
    double ringScale = 0.54;
    double ringOpacity = 0;
    bool operator==(const Blackout &) const = default;
};
Blackout blackout(double progress, QSizeF size, bool reduceMotion);

// The artifact's reactor glow at energy p in the artifact's frame: core glow, turning ring, two
// flares, all placed by fractions of the frame. Under reduced motion the core does not grow and the
// ring does not turn.
struct EnergyField {
    QPointF reactor;
    double coreDiameter = 0;
    double coreScale = 0.58;
    double coreBlur = 2;
    double coreOpacity = 0; // what the gradient's strongest stop is multiplied by
    double ringDiameter = 0;
    double ringLineWidth = 1;
    double ringRotation = 0;
    double ringOpacity = 0;
    double flareOpacity = 0; // the flares' gradients are multiplied by it
    QPointF leftFlare;
    QPointF rightFlare;
    QSizeF flareSize;
    bool operator==(const EnergyField &) const = default;
};
EnergyField energyField(double progress, QSizeF frame, bool reduceMotion);

} // namespace GauntletImpact
