#include "ui/gauntletanimation/gauntlet_edge_lightning.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace GauntletEdgeLightning {

namespace {

// Each bolt's offsets from its edge, points 0 to 9: y from the top, x in from the right.
constexpr std::array<double, 10> topOffsets{ 8, 5, 17, 9, 21, 4, 13, 7, 19, 10 };
constexpr std::array<double, 10> rightOffsets{ 8, 5, 17, 8, 21, 4, 14, 7, 19, 10 };

double unit(double value)
{
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

} // namespace

QList<QPointF> topBolt(double width, double travel)
{
    const double x0 = std::max(20.0, (width - 236) * unit(travel));
    QList<QPointF> points{ QPointF(x0, topOffsets[0]) };
    for (int k = 1; k < 10; ++k)
        points.append(QPointF(std::min(width - 18, x0 + 25 * k), topOffsets[k]));
    return points;
}

QList<QPointF> rightBolt(double width, double height, double travel)
{
    const double y0 = std::max(24.0, (height - 236) * unit(travel));
    QList<QPointF> points{ QPointF(width - rightOffsets[0], y0) };
    for (int k = 1; k < 10; ++k)
        points.append(QPointF(width - rightOffsets[k], std::min(height - 22, y0 + 25 * k)));
    return points;
}

Strike strikeAt(std::chrono::milliseconds elapsed)
{
    const double travel = unit(double(elapsed.count()) / double(strikeDuration.count()));
    return { travel, std::sin(std::numbers::pi * travel) };
}

std::chrono::milliseconds pauseFor(double unitDraw)
{
    const double span = double((longestPause - shortestPause).count());
    return shortestPause + std::chrono::milliseconds(std::llround(unit(unitDraw) * span));
}

Rim rim(bool increasedContrast)
{
    return increasedContrast ? Rim{ 1.6, 0.82 } : Rim{ 1.0, 0.46 };
}

} // namespace GauntletEdgeLightning

GauntletStrikeLoop::GauntletStrikeLoop(QObject *parent)
    : QObject(parent)
    , m_clock(&Clock::system())
    , m_random(QRandomGenerator::global()->generate())
{ }

GauntletStrikeLoop::~GauntletStrikeLoop()
{
    m_timer.cancel();
}

void GauntletStrikeLoop::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    m_timer.cancel();
    Q_EMIT runningChanged();
    // Leaving the screen ends the loop; a strike under way goes with the view.
    if (!running) {
        endStrike();
        return;
    }
    // Reduced motion is read only here: turned on later, it does not stop a running loop.
    if (!m_reduceMotion)
        waitForNextStrike();
}

void GauntletStrikeLoop::setReduceMotion(bool value)
{
    if (value == m_reduceMotion)
        return;
    m_reduceMotion = value;
    Q_EMIT reduceMotionChanged();
}

void GauntletStrikeLoop::waitForNextStrike()
{
    m_timer
        = m_clock->singleShot(GauntletEdgeLightning::pauseFor(m_random.generateDouble()), this, [this] { strike(); });
}

void GauntletStrikeLoop::strike()
{
    m_strikeStartedAt = m_clock->monotonicNow();
    m_frame = {};
    Q_EMIT strikingChanged();
    Q_EMIT frameChanged();
    m_timer = m_clock->singleShot(GauntletEdgeLightning::strikeDuration, this, [this] {
        endStrike();
        waitForNextStrike();
    });
}

void GauntletStrikeLoop::endStrike()
{
    if (!m_strikeStartedAt)
        return;
    m_strikeStartedAt.reset();
    m_frame = {};
    Q_EMIT strikingChanged();
    Q_EMIT frameChanged();
}

void GauntletStrikeLoop::tick()
{
    if (!m_strikeStartedAt)
        return;
    m_frame = GauntletEdgeLightning::strikeAt(m_clock->monotonicNow() - *m_strikeStartedAt);
    Q_EMIT frameChanged();
}

namespace {

QVariantList pointList(const QList<QPointF> &points)
{
    QVariantList list;
    list.reserve(points.size());
    for (const QPointF &point : points)
        list.append(point);
    return list;
}

} // namespace

QVariantList GauntletStrikeLoop::topBolt(double width) const
{
    return pointList(GauntletEdgeLightning::topBolt(width, m_frame.travel));
}

QVariantList GauntletStrikeLoop::rightBolt(double width, double height) const
{
    return pointList(GauntletEdgeLightning::rightBolt(width, height, m_frame.travel));
}
