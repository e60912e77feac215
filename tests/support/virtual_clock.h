#pragma once

#include "platform/clock.h"

#include <QList>
#include <QPointer>

// A Clock whose time moves only when a test advances it. Timers fire inside advance(), in the
// order of their due times (timers due at the same time in the order they were scheduled), each
// with now() set to its due time; a timer scheduled by a callback fires in the same advance() when
// it falls due before the end. Timers whose context is gone are dropped without running.
class VirtualClock final : public Clock
{
public:
    // Starts at 2026-01-01 00:00:00 UTC unless told otherwise.
    explicit VirtualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    ~VirtualClock() override;

    QDateTime now() const override;
    std::chrono::milliseconds monotonicNow() const override;
    TimerHandle singleShot(std::chrono::milliseconds delay, const QObject *context, Callback callback) override;
    TimerHandle repeating(std::chrono::milliseconds period, const QObject *context, Callback callback) override;

    // Moves the time forward, firing every timer that falls due on the way.
    void advance(std::chrono::milliseconds by);
    // Fires what is due now (delay 0 timers) without moving the time.
    void runDue() { advance(std::chrono::milliseconds(0)); }
    // Sets the wall clock by this much (negative: back), as a user or a time server may; the
    // monotonic time and the timers' due times do not move.
    void setWallClockBy(std::chrono::milliseconds by) { m_wallShift += by; }

    // Timers scheduled and not yet fired or cancelled (repeating ones count until cancelled).
    int pendingTimerCount() const;
    // When the next timer falls due, relative to now; absent when none is pending.
    std::optional<std::chrono::milliseconds> nextDueIn() const;

private:
    struct Timer;
    class Control;

    TimerHandle schedule(std::chrono::milliseconds interval, const QObject *context, Callback callback, bool repeats);
    void prune();

    std::chrono::milliseconds m_elapsed{ 0 };
    std::chrono::milliseconds m_wallShift{ 0 };
    const QDateTime m_start;
    quint64 m_nextSequence = 0;
    QList<std::shared_ptr<Timer>> m_timers;
};
