#include "ui/effects/effect_geometry.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace EffectGeometry {

GenieFold genieFold(double progress)
{
    const double p = std::clamp(progress, 0.0, 1.0);
    const double s = 1.0 - std::pow(1.0 - p, 2.2); // fast at the start
    const double v = std::pow(p, 1.35); // slow at the start
    return GenieFold{ .rotationDegrees = -58.0 * v,
        .scaleX = 1.0 - 0.94 * s,
        .scaleY = 1.0 - 0.96 * v,
        .originY = 27,
        .blurRadius = 6.0 * v,
        .opacity = 1.0 - p * p * p };
}

WaveReveal waveReveal(double progress, double width, double height)
{
    double band = 0;
    double h = height;
    double c = 0;
    if (height <= 1) {
        band = 0.4;
        h = 1;
        c = 1;
    } else {
        band = std::min(0.4 * height, 260.0);
        c = std::min(height, 25.0);
    }
    const double halfWidth = std::max(1.0, width) * 0.5;
    const double radius = std::sqrt(halfWidth * halfWidth + (h - c) * (h - c)) + 72.0;
    const double front = progress * radius;
    return WaveReveal{ .centerY = c,
        .radius = radius,
        .opaqueUntil = std::max(0.0, (front - band) / radius),
        .clearFrom = std::max(0.0001, front / radius) };
}

HaloFrame haloFrame(double seconds, double sweepPeriod, bool reduceMotion)
{
    if (reduceMotion || sweepPeriod <= 0)
        return HaloFrame{ .pulse = 0.5, .phase = 0 };
    return HaloFrame{ .pulse = (std::sin(2.8 * seconds) + 1.0) * 0.5,
        .phase = std::fmod(seconds, sweepPeriod) / sweepPeriod };
}

PressLook pressLook(bool pressed, bool enabled, bool reduceMotion, double pressedScale, double pressedOpacity)
{
    if (!pressed || !enabled)
        return PressLook{};
    if (reduceMotion)
        return PressLook{ .scale = 1, .opacity = std::min(0.82, pressedOpacity) };
    return PressLook{ .scale = pressedScale, .opacity = pressedOpacity };
}

} // namespace EffectGeometry

void GenieFoldGeometry::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    m_fold = EffectGeometry::genieFold(progress);
    Q_EMIT changed();
}

void WaveRevealGeometry::setProgress(double value)
{
    if (value == m_progress)
        return;
    m_progress = value;
    Q_EMIT inputChanged();
}

void WaveRevealGeometry::setWidth(double value)
{
    if (value == m_width)
        return;
    m_width = value;
    Q_EMIT inputChanged();
}

void WaveRevealGeometry::setHeight(double value)
{
    if (value == m_height)
        return;
    m_height = value;
    Q_EMIT inputChanged();
}

namespace {

// Seconds since 1 January 2001 UTC, the epoch the halo's phase is counted from.
double referenceSeconds()
{
    static const qint64 reference = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return double(QDateTime::currentMSecsSinceEpoch() - reference) / 1000.0;
}

} // namespace

HaloClock::HaloClock(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(33);
    connect(&m_timer, &QTimer::timeout, this, &HaloClock::tick);
    tick();
    updateTimer();
}

void HaloClock::setSweepPeriod(double value)
{
    if (value == m_sweepPeriod)
        return;
    m_sweepPeriod = value;
    tick();
}

void HaloClock::setReduceMotion(bool value)
{
    if (value == m_reduceMotion)
        return;
    m_reduceMotion = value;
    tick();
    updateTimer();
}

void HaloClock::setRunning(bool value)
{
    if (value == m_running)
        return;
    m_running = value;
    updateTimer();
    Q_EMIT frameChanged();
}

void HaloClock::setFrameInterval(double seconds)
{
    const int milliseconds = std::max(1, int(std::lround(seconds * 1000)));
    if (milliseconds == m_timer.interval())
        return;
    m_timer.setInterval(milliseconds);
    Q_EMIT frameChanged();
}

void HaloClock::tick()
{
    m_frame = EffectGeometry::haloFrame(referenceSeconds(), m_sweepPeriod, m_reduceMotion);
    Q_EMIT frameChanged();
}

void HaloClock::updateTimer()
{
    if (m_running && !m_reduceMotion)
        m_timer.start();
    else
        m_timer.stop();
}
