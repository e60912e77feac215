#pragma once

#include "platform/clock.h"

#include <QObject>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

// When a window reads its repository again. At most one snapshot load runs at a time: any number of
// requests during a load collapse into one follow-up load, started when the load's result has been
// applied, and a result whose request id is no longer the newest is dropped. While agent runs are
// active, file edits ask for a refresh a short delay after the last edit of a burst, and a loop
// refreshes on a period. Every delay goes through the Clock, so tests run it in virtual time.
//
// GUI thread only. The loader starts a load in the background and returns at once; when its result
// is back on the GUI thread, the owner asks isCurrent() with the load's id, applies a current
// result and then calls finishLoad().
class GitRefreshScheduler
{
public:
    using Loader = std::function<void(const QUuid &requestID)>;
    using RunActivity = std::function<bool()>;

    static constexpr std::chrono::milliseconds editDebounceDelay{ 650 };
    static constexpr std::chrono::milliseconds runRefreshPeriod{ 12000 };

    GitRefreshScheduler(Clock &clock, Loader loader, RunActivity isRunActive);
    GitRefreshScheduler(const GitRefreshScheduler &) = delete;
    GitRefreshScheduler &operator=(const GitRefreshScheduler &) = delete;

    // Starts a load with a new request id, or, while one runs, asks for a follow-up.
    void requestRefresh();
    // Whether a result belongs to the newest request; a stale one changes nothing.
    bool isCurrent(const QUuid &requestID) const { return requestID == m_lastRequestID; }
    // The current result has been applied: loading ends, and a follow-up asked for meanwhile starts.
    void finishLoad();

    // After a run's file edit: one refresh `delay` after the last of a burst, while a run is active.
    void scheduleDebouncedRefresh(std::optional<std::chrono::milliseconds> delay = std::nullopt);
    // Starts the periodic refresh while a run is active (once), stops it when none is.
    void updateRunRefreshLoop();
    // A run ended: the loop follows the runs, and when none is left the pending debounced refresh
    // gives way to a refresh now.
    void runEnded();
    // Stops both timers (all runs torn down, the window closing).
    void cancelTimers();
    // The window's state was reset: no load counts as running and no follow-up is owed. A result
    // still on its way is applied unless a newer request was made since.
    void resetLoadState();

    bool isLoading() const { return m_isLoading; }
    bool hasFollowUp() const { return m_pendingAfterCurrentLoad; }
    QUuid lastRequestID() const { return m_lastRequestID; }
    bool isDebouncePending() const { return m_debounce.isActive(); }
    bool isRunLoopActive() const { return m_runLoop.isActive(); }

private:
    Clock &m_clock;
    Loader m_loader;
    RunActivity m_isRunActive;
    QObject m_timerContext; // the timers go with the scheduler
    QUuid m_lastRequestID = QUuid::createUuid();
    bool m_isLoading = false;
    bool m_pendingAfterCurrentLoad = false;
    TimerHandle m_debounce;
    TimerHandle m_runLoop;
};
