#include "ui/newchat/new_chat_stage_items.h"

#include "platform/user_defaults.h"

#include <algorithm>

void NewChatStageMetrics::setPaneWidth(double value)
{
    if (value == m_width)
        return;
    m_width = value;
    Q_EMIT changed();
}

void NewChatStageMetrics::setPaneHeight(double value)
{
    if (value == m_height)
        return;
    m_height = value;
    Q_EMIT changed();
}

void NewChatStageMetrics::setComposerInsetHeight(double value)
{
    if (value == m_composerInset)
        return;
    m_composerInset = value;
    Q_EMIT changed();
}

double NewChatStageMetrics::statusFooterWidth() const
{
    const NewChatStageLayout stage = layout();
    if (stage.isLarge)
        return 380;
    return stage.isCompact ? 280 : 340;
}

namespace {

constexpr double reducedMotionStageTime = 7.5;

double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

} // namespace

BloomClock::BloomClock(QObject *parent)
    : QObject(parent)
    , m_epoch(QDateTime::currentDateTimeUtc())
{
    connect(&m_timer, &QTimer::timeout, this, &BloomClock::tick);
    connect(&UserDefaultsNotifier::instance(), &UserDefaultsNotifier::changed, this, [this](const QString &key) {
        if (key == NewChatWarp::intensityKey)
            followIntensity();
    });
    followIntensity();
    updatePause();
    tick();
}

void BloomClock::setEpoch(const QDateTime &epoch)
{
    if (epoch == m_epoch || !epoch.isValid())
        return;
    m_epoch = epoch;
    Q_EMIT epochChanged();
    tick();
}

void BloomClock::setResolving(bool value)
{
    if (value == m_resolving)
        return;
    m_resolving = value;
    const double t = stageTimeAt(QDateTime::currentDateTimeUtc());
    m_drive.retarget(m_resolving ? m_drive.jumpRate : 1, t);
    if (m_resolving && !m_reduceMotion)
        m_genieStart = t;
    else
        m_genieStart.reset();
    updatePause();
    Q_EMIT resolvingChanged();
    tick();
}

void BloomClock::setReduceMotion(bool value)
{
    if (value == m_reduceMotion)
        return;
    m_reduceMotion = value;
    updatePause();
    tick();
}

void BloomClock::setHidden(bool value)
{
    if (value == m_hidden)
        return;
    m_hidden = value;
    updatePause();
    tick();
}

double BloomClock::stageTimeAt(const QDateTime &now) const
{
    if (m_reduceMotion)
        return reducedMotionStageTime;
    const double pause = m_pausedAt ? std::max(0.0, secondsBetween(*m_pausedAt, now)) : 0.0;
    return std::max(0.0, secondsBetween(m_epoch, now) - m_accumulatedPause - pause);
}

SeismicCharge BloomClock::charge(double t) const
{
    if (m_reduceMotion || !m_genieStart)
        return {};
    return seismicCharge(t - *m_genieStart);
}

void BloomClock::updatePause()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (paused() && !m_pausedAt) {
        m_pausedAt = now;
    } else if (!paused() && m_pausedAt) {
        m_accumulatedPause += std::max(0.0, secondsBetween(*m_pausedAt, now));
        m_pausedAt.reset();
    }
    if (paused()) {
        m_timer.stop();
    } else {
        m_timer.start(m_resolving ? 16 : 33);
    }
}

void BloomClock::followIntensity()
{
    const NewChatWarpIntensity intensity = NewChatWarp::storedIntensity();
    m_drive.jumpRate = NewChatWarp::jumpRate(intensity);
    if (m_resolving)
        m_drive.retarget(m_drive.jumpRate, stageTimeAt(QDateTime::currentDateTimeUtc()));
    if (intensity != m_intensity) {
        m_intensity = intensity;
        Q_EMIT intensityChanged();
    }
}

void BloomClock::tick()
{
    m_stageTime = stageTimeAt(QDateTime::currentDateTimeUtc());
    Q_EMIT frameChanged();
}
