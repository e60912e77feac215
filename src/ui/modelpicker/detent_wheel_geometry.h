#pragma once

#include <QMatrix4x4>
#include <QSizeF>

// The arithmetic of a detent wheel: a drum of cells seen edge-on that rests on whole detents. A
// position is counted in detents (2 centres item 2, 2.5 lies halfway to item 3).
namespace DetentWheelGeometry {

enum class Axis { Horizontal, Vertical };

// How far dragging or scrolling may carry the drum past either end, in detents.
inline constexpr double overscrollLimit = 0.45;
// A trackpad's scrolling settles this long after its last event.
inline constexpr int trackpadSettleDelayMs = 90;
// Beyond this angle from the centre a cell is hidden and takes no clicks.
inline constexpr double rimAngle = 1.5207963267948965; // π/2 − 0.05

// The detent nearest a position (halves away from zero), limited to 0 … max(count − 1, 0).
int detentIndex(double position, int count);

// Where the drum stands while the user drags or scrolls to `requested`: the position itself within
// the items, and past either end a pull that approaches the overscroll limit without reaching it.
double livePosition(double requested, int count);

// How one cell is drawn at a signed distance from the centre, in detents.
struct Placement {
    double scale = 1; // 1 at the centre, 0.86 at the rim
    double angleDegrees = 0; // the tilt: about the horizontal axis on a vertical wheel, else the vertical
    double blurRadius = 0; // points; none near the centre, at most 2 at the rim
    double opacity = 1;
    double offset = 0; // along the axis, points
    bool takesClicks = true;
    double z = 1; // cells nearer the centre are drawn above
    bool operator==(const Placement &) const = default;
};
Placement placement(double distance, double spacing, double stepDegrees, Axis axis);

// The cell's whole transform about its own top-left origin for a cell of the given size: the scale
// and the tilt about its centre, seen in perspective, then the offset along the axis.
QMatrix4x4 cellTransform(const Placement &placement, QSizeF cellSize, Axis axis);

// How much of a cell's opacity it keeps on a wheel `wheelLength` long (along the axis, the cell
// centred on it when at rest) under `transform` (cellTransform): 1 while the drawn cell lies inside
// the wheel `fadeLength` from its ends, fading to 0 as it nears an end and 0 once it reaches past
// one, so that no cell is drawn cut by the wheel's edge.
double edgeFit(const QMatrix4x4 &transform, QSizeF cellSize, double wheelLength, Axis axis, double fadeLength = 12);

// A spring of the given response (seconds) and damping fraction as Qt Quick's SpringAnimation
// takes it: its spring and damping act per 16 ms step on a unit mass.
struct SpringParameters {
    double spring = 0;
    double damping = 0;
    bool operator==(const SpringParameters &) const = default;
};
SpringParameters springParameters(double response, double dampingFraction);

// Where a drag that is let go at `translation`, moving at `velocity` points per second, would come
// to rest if carried on and slowed down as a flicked list is.
double predictedEndTranslation(double translation, double velocity);

} // namespace DetentWheelGeometry
