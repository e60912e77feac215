#include "ui/modelpicker/detent_wheel_geometry.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace DetentWheelGeometry {

namespace {

// How strongly the drum leans into view: the eye stands this many cell lengths in front of it.
constexpr double perspectiveDistanceInCells = 1 / 0.4;
// A flicked list loses this share of its speed each millisecond.
constexpr double flickDecelerationPerMs = 0.998;

} // namespace

int detentIndex(double position, int count)
{
    const double rounded = std::round(position); // halves away from zero
    const int last = std::max(count - 1, 0);
    if (!(rounded > 0))
        return 0;
    return rounded >= last ? last : static_cast<int>(rounded);
}

double livePosition(double requested, int count)
{
    const double last = std::max(count - 1, 0);
    if (requested < 0)
        return -overscrollLimit * (1 - std::exp(1.6 * requested));
    if (requested > last)
        return last + overscrollLimit * (1 - std::exp(-1.6 * (requested - last)));
    return requested;
}

Placement placement(double distance, double spacing, double stepDegrees, Axis axis)
{
    const double stepRadians = qDegreesToRadians(stepDegrees);
    const double raw = distance * stepRadians;
    const double theta = std::clamp(raw, -M_PI_2, M_PI_2);
    const double c = std::cos(theta);
    const double radius = spacing / stepRadians;
    const bool withinRim = std::abs(raw) < rimAngle;
    Placement placed;
    placed.scale = 0.86 + 0.14 * c;
    placed.angleDegrees = qRadiansToDegrees(axis == Axis::Vertical ? -theta : theta);
    placed.blurRadius = c > 0.97 ? 0 : 2 * (1 - c);
    placed.opacity = withinRim ? std::pow(c, 1.7) : 0;
    placed.offset = radius * std::sin(theta);
    placed.takesClicks = withinRim && c > 0.3;
    placed.z = c;
    return placed;
}

double edgeFit(const QMatrix4x4 &transform, QSizeF cellSize, double wheelLength, Axis axis, double fadeLength)
{
    if (!(wheelLength > 0))
        return 1;
    const bool vertical = axis == Axis::Vertical;
    const double centre = (vertical ? cellSize.height() : cellSize.width()) / 2;
    double reach = 0;
    for (const QPointF corner : { QPointF(0, 0), QPointF(cellSize.width(), 0), QPointF(0, cellSize.height()),
             QPointF(cellSize.width(), cellSize.height()) }) {
        const QPointF drawn = transform.map(corner);
        reach = std::max(reach, std::abs((vertical ? drawn.y() : drawn.x()) - centre));
    }
    return std::clamp((wheelLength / 2 - reach) / std::max(fadeLength, 1.0), 0.0, 1.0);
}

QMatrix4x4 cellTransform(const Placement &placement, QSizeF cellSize, Axis axis)
{
    const QPointF centre(cellSize.width() / 2, cellSize.height() / 2);
    const double eyeDistance
        = std::max(std::max(cellSize.width(), cellSize.height()), 1.0) * perspectiveDistanceInCells;

    // Flattens the tilted cell onto the screen: nearer points (z towards the viewer) grow.
    QMatrix4x4 perspective;
    perspective(2, 2) = 0;
    perspective(3, 2) = static_cast<float>(-1 / eyeDistance);

    QMatrix4x4 transform;
    if (axis == Axis::Vertical)
        transform.translate(0, static_cast<float>(placement.offset));
    else
        transform.translate(static_cast<float>(placement.offset), 0);
    transform.translate(static_cast<float>(centre.x()), static_cast<float>(centre.y()));
    transform *= perspective;
    if (axis == Axis::Vertical)
        transform.rotate(static_cast<float>(placement.angleDegrees), 1, 0, 0);
    else
        transform.rotate(static_cast<float>(placement.angleDegrees), 0, 1, 0);
    transform.scale(static_cast<float>(placement.scale));
    transform.translate(static_cast<float>(-centre.x()), static_cast<float>(-centre.y()));
    return transform;
}

SpringParameters springParameters(double response, double dampingFraction)
{
    // Qt Quick steps v += spring·Δ − damping·v every 16 ms, which is the spring m·a = −k·x − c·v of
    // unit mass with k = spring / 0.016 and c = damping / 0.016.
    constexpr double step = 0.016;
    const double stiffness = std::pow(2 * M_PI / response, 2);
    const double friction = 4 * M_PI * dampingFraction / response;
    return { stiffness * step, friction * step };
}

double predictedEndTranslation(double translation, double velocity)
{
    const double carriedSeconds = flickDecelerationPerMs / (1 - flickDecelerationPerMs) / 1000;
    return translation + velocity * carriedSeconds;
}

} // namespace DetentWheelGeometry
