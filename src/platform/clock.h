#pragma once

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// A timer scheduled on a Clock. Copies share the one timer. Dropping every copy does not cancel it
// (the timer's context object bounds its life); cancel() does. An empty handle is "no timer".
class TimerHandle
{
public:
    // What a clock implements behind a handle.
    class Control
    {
    public:
        virtual ~Control() = default;
        virtual void cancel() = 0;
        // Scheduled and neither cancelled nor (for a single shot) fired yet.
        virtual bool isActive() const = 0;
    };

    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<Control> control)
        : m_control(std::move(control))
    { }

    bool isActive() const { return m_control && m_control->isActive(); }
    // Harmless on an empty handle and on a timer that already fired.
    void cancel()
    {
        if (m_control)
            m_control->cancel();
    }
    explicit operator bool() const { return m_control != nullptr; }

private:
    std::shared_ptr<Control> m_control;
};

// The time and the timers of the view model. Everything the windows do after a delay or on a period
// goes through one Clock, so tests run those delays in virtual time (tests/support/virtual_clock.h).
//
// A clock is used on the GUI thread only: timers are scheduled there and their callbacks run there.
// A callback never runs once its context object is destroyed.
class Clock
{
public:
    using Callback = std::function<void()>;

    virtual ~Clock() = default;

    // The wall-clock time, UTC.
    virtual QDateTime now() const = 0;
    // A monotonic time that never jumps, for measuring intervals.
    virtual std::chrono::milliseconds monotonicNow() const = 0;

    // Runs the callback once, after the delay (0 means on the next turn of the event loop).
    virtual TimerHandle singleShot(std::chrono::milliseconds delay, const QObject *context, Callback callback) = 0;
    // Runs the callback every period until cancelled; the first run is one period from now.
    virtual TimerHandle repeating(std::chrono::milliseconds period, const QObject *context, Callback callback) = 0;

    // The real clock over QDateTime, QElapsedTimer and QTimer; one for the process.
    static Clock &system();

    // The time from `since` to `now`, two readings of now(), for a cache's age, a spacing or an
    // idle limit. A `since` later than `now` (the wall clock was set back after it was read) is
    // taken as long ago, so that no cache, spacing or watch holds until the clock catches up.
    static std::chrono::milliseconds elapsed(const QDateTime &since, const QDateTime &now)
    {
        const qint64 milliseconds = since.msecsTo(now);
        return milliseconds < 0 ? std::chrono::milliseconds::max() : std::chrono::milliseconds(milliseconds);
    }
};
