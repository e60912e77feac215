#include "ui/modelpicker/detent_wheel_motion.h"

#include <algorithm>
#include <cmath>

using namespace DetentWheelGeometry;

namespace {

const SpringParameters settleSpringParameters = springParameters(0.36, 0.8);
const SpringParameters entranceSpringParameters = springParameters(0.62, 0.72);

} // namespace

DetentWheelMotion::DetentWheelMotion(QObject *parent)
    : QObject(parent)
    , m_clock(&Clock::system())
{ }

DetentWheelMotion::~DetentWheelMotion()
{
    m_settleTimer.cancel();
}

void DetentWheelMotion::setCount(int count)
{
    count = std::max(count, 0);
    if (count == m_count)
        return;
    m_count = count;
    Q_EMIT countChanged();
    Q_EMIT positionChanged(); // the current detent is limited by the count
}

void DetentWheelMotion::setSelectedIndex(int index)
{
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged();
    if (!m_complete || isDragging())
        return;
    const int target = m_count > 0 ? std::clamp(index, 0, m_count - 1) : 0;
    if (target == currentDetent() && m_position == target)
        return;
    m_lastDetent = target;
    setPosition(target, Motion::Settle);
}

void DetentWheelMotion::setVertical(bool vertical)
{
    const Axis axis = vertical ? Axis::Vertical : Axis::Horizontal;
    if (axis == m_axis)
        return;
    m_axis = axis;
    Q_EMIT geometryChanged();
}

void DetentWheelMotion::setSpacing(double spacing)
{
    if (!(spacing > 0) || spacing == m_spacing)
        return;
    m_spacing = spacing;
    Q_EMIT geometryChanged();
}

void DetentWheelMotion::setStepDegrees(double degrees)
{
    if (!(degrees > 0) || degrees == m_stepDegrees)
        return;
    m_stepDegrees = degrees;
    Q_EMIT geometryChanged();
}

void DetentWheelMotion::setEntranceSpin(double spin)
{
    if (spin == m_entranceSpin)
        return;
    m_entranceSpin = spin;
    Q_EMIT geometryChanged();
}

double DetentWheelMotion::settleSpring() const
{
    return settleSpringParameters.spring;
}

double DetentWheelMotion::settleDamping() const
{
    return settleSpringParameters.damping;
}

double DetentWheelMotion::entranceSpring() const
{
    return entranceSpringParameters.spring;
}

double DetentWheelMotion::entranceDamping() const
{
    return entranceSpringParameters.damping;
}

void DetentWheelMotion::componentComplete()
{
    m_complete = true;
    m_lastDetent = clampedSelectedIndex();
    setPosition(m_lastDetent + m_entranceSpin, Motion::Immediate);
}

WheelPlacement DetentWheelMotion::placement(
    int index, double shownPosition, double cellWidth, double cellHeight, double wheelLength) const
{
    Placement placed = DetentWheelGeometry::placement(index - shownPosition, m_spacing, m_stepDegrees, m_axis);
    const QSizeF size(cellWidth, cellHeight);
    const QMatrix4x4 transform = cellTransform(placed, size, m_axis);
    placed.opacity *= DetentWheelGeometry::edgeFit(transform, size, wheelLength, m_axis);
    if (placed.opacity <= 0)
        placed.takesClicks = false;
    return { placed, transform };
}

void DetentWheelMotion::appear()
{
    const int target = clampedSelectedIndex();
    if (m_position != target)
        setPosition(target, Motion::Entrance);
}

void DetentWheelMotion::disappear()
{
    m_settleTimer.cancel();
}

void DetentWheelMotion::dragChanged(double translation)
{
    if (!isDragging()) {
        setDragOrigin(m_position);
        m_settleTimer.cancel();
    }
    setLivePosition(*m_dragOrigin - translation / m_spacing);
}

void DetentWheelMotion::dragEnded(double translation, double velocity)
{
    const double origin = m_dragOrigin.value_or(m_position);
    setDragOrigin(std::nullopt);
    settle(origin - predictedEndTranslation(translation, velocity) / m_spacing, false);
}

void DetentWheelMotion::clickCell(int index)
{
    if (index == currentDetent() && std::abs(m_position - index) < 0.05) {
        Q_EMIT activated();
        return;
    }
    settle(index, false);
}

bool DetentWheelMotion::wheel(double deltaX, double deltaY, bool precise, bool hovering)
{
    if (!hovering || isDragging())
        return false;
    double delta = deltaY;
    if (m_axis == Axis::Horizontal && std::abs(deltaX) > std::abs(deltaY))
        delta = deltaX;
    if (delta == 0)
        return true;
    if (!precise) {
        settle(currentDetent() + (delta > 0 ? -1 : 1), true);
        return true;
    }
    m_settleTimer.cancel();
    setLivePosition(m_position - delta / m_spacing);
    m_settleTimer = m_clock->singleShot(
        std::chrono::milliseconds(trackpadSettleDelayMs), this, [this] { settle(m_position, false); });
    return true;
}

void DetentWheelMotion::increment()
{
    settle(currentDetent() + 1, false);
}

void DetentWheelMotion::decrement()
{
    settle(currentDetent() - 1, false);
}

int DetentWheelMotion::clampedSelectedIndex() const
{
    return std::clamp(m_selectedIndex, 0, std::max(m_count - 1, 0));
}

void DetentWheelMotion::setPosition(double position, Motion motion)
{
    if (motion != m_motion) {
        m_motion = motion;
        Q_EMIT motionChanged();
    }
    if (position == m_position)
        return;
    m_position = position;
    Q_EMIT positionChanged();
}

void DetentWheelMotion::settle(double target, bool haptic)
{
    if (m_count == 0)
        return;
    const int detent = detentIndex(target, m_count);
    if (haptic && detent != m_lastDetent)
        Q_EMIT detentCrossed();
    m_lastDetent = detent;
    setPosition(detent, Motion::Settle);
    Q_EMIT settled(detent);
}

void DetentWheelMotion::setLivePosition(double requested)
{
    setPosition(livePosition(requested, m_count), Motion::Immediate);
    if (const int detent = currentDetent(); detent != m_lastDetent) {
        m_lastDetent = detent;
        Q_EMIT detentCrossed();
    }
}

void DetentWheelMotion::setDragOrigin(std::optional<double> origin)
{
    const bool wasDragging = isDragging();
    m_dragOrigin = origin;
    if (wasDragging != isDragging())
        Q_EMIT draggingChanged();
}
