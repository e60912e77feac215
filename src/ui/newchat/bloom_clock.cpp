#include "ui/newchat/bloom_clock.h"

#include "platform/preferences.h"
#include "ui/newchat/new_chat_space_field.h"

#include <algorithm>

using namespace std::chrono_literals;

namespace {

constexpr double reducedMotionStageTime = 7.5;

double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

} // namespace

BloomClock::BloomClock(QObject *parent)
    : BloomClock(Clock::system(), parent)
{ }

BloomClock::BloomClock(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(&clock)
{
    Preferences::instance().observe(Preferences::warpIntensity, this, [this] { followIntensity(); });
    NewChatSpaceField::instance().begin();
    start();
}

BloomClock::~BloomClock()
{
    m_frames.cancel();
    NewChatSpaceField::instance().end();
}

void BloomClock::setClock(Clock &clock)
{
    if (&clock == m_clock)
        return;
    m_frames.cancel();
    m_clock = &clock;
    m_epoch = QDateTime();
    m_pausedAt.reset();
    m_accumulatedPause = 0;
    m_drive = NewChatWarpDrive();
    m_genieStart.reset();
    start();
}

// Shown: the epoch, the pause and the intensity are taken before the first frame.
void BloomClock::start()
{
    if (!m_epoch.isValid())
        m_epoch = m_clock->now();
    if (isPaused())
        m_pausedAt = m_clock->now();
    followIntensity();
    scheduleFrames();
    Q_EMIT frameChanged();
}

void BloomClock::setEpoch(const QDateTime &epoch)
{
    if (!epoch.isValid() || epoch == m_epoch)
        return;
    m_epoch = epoch;
    Q_EMIT epochChanged();
    Q_EMIT frameChanged();
}

void BloomClock::setResolving(bool value)
{
    if (value == m_resolving)
        return;
    m_resolving = value;
    const double t = stageTimeAt(m_clock->now());
    m_drive.retarget(m_resolving ? m_drive.jumpRate : 1, t);
    if (m_resolving && !m_reduceMotion)
        m_genieStart = t;
    else
        m_genieStart.reset();
    Q_EMIT resolvingChanged();
    scheduleFrames();
    Q_EMIT frameChanged();
}

void BloomClock::setReduceMotion(bool value)
{
    setPaused(value, m_inBackground);
}

void BloomClock::setInBackground(bool value)
{
    setPaused(m_reduceMotion, value);
}

void BloomClock::setPaused(bool reduceMotion, bool inBackground)
{
    if (reduceMotion == m_reduceMotion && inBackground == m_inBackground)
        return;
    m_reduceMotion = reduceMotion;
    m_inBackground = inBackground;
    const QDateTime now = m_clock->now();
    if (isPaused() && !m_pausedAt) {
        m_pausedAt = now;
    } else if (!isPaused() && m_pausedAt) {
        m_accumulatedPause += std::max(0.0, secondsBetween(*m_pausedAt, now));
        m_pausedAt.reset();
    }
    if (m_reduceMotion)
        m_genieStart.reset();
    Q_EMIT pausedChanged();
    scheduleFrames();
    Q_EMIT frameChanged();
}

void BloomClock::setDrawn(bool value)
{
    if (value == m_drawn)
        return;
    m_drawn = value;
    scheduleFrames();
    Q_EMIT frameChanged();
}

std::chrono::milliseconds BloomClock::frameInterval() const
{
    return m_resolving ? 16ms : 33ms;
}

double BloomClock::stageTimeAt(const QDateTime &now) const
{
    if (m_reduceMotion)
        return reducedMotionStageTime;
    const double pause = m_pausedAt ? std::max(0.0, secondsBetween(*m_pausedAt, now)) : 0.0;
    return std::max(0.0, secondsBetween(m_epoch, now) - m_accumulatedPause - pause);
}

SeismicCharge BloomClock::chargeAt(double t) const
{
    if (m_reduceMotion || !m_genieStart)
        return {};
    return seismicCharge(t - *m_genieStart);
}

void BloomClock::followIntensity()
{
    const NewChatWarpIntensity intensity = NewChatWarp::storedIntensity();
    m_drive.jumpRate = NewChatWarp::jumpRate(intensity);
    if (m_resolving)
        m_drive.retarget(m_drive.jumpRate, stageTimeAt(m_clock->now()));
    if (intensity != m_intensity) {
        m_intensity = intensity;
        Q_EMIT intensityChanged();
    }
}

void BloomClock::scheduleFrames()
{
    const bool wanted = m_drawn && !isPaused();
    const bool wasRunning = framesRunning();
    if (!wanted) {
        m_frames.cancel();
    } else if (!wasRunning || m_framePeriod != frameInterval()) {
        m_frames.cancel();
        m_framePeriod = frameInterval();
        m_frames = m_clock->repeating(m_framePeriod, this, [this] { Q_EMIT frameChanged(); });
    }
    if (wasRunning != framesRunning())
        Q_EMIT framesRunningChanged();
}
