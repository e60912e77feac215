#pragma once

#include "platform/clock.h"

#include <atomic>
#include <memory>

// The handle of one piece of asynchronous work of a window: a background job, a wait on the clock,
// or a chain of both. Copies share the one task. Cancelling marks it cancelled (work that checks
// isCancelled() stops, a result that comes back is dropped) and cancels the timer it waits on. An
// empty handle is "no task"; dropping a handle does not cancel the task.
//
// isCancelled() may be asked from any thread; everything else belongs to the GUI thread.
class TaskHandle
{
public:
    TaskHandle() = default;

    // A new running task.
    static TaskHandle start() { return TaskHandle(std::make_shared<State>()); }

    explicit operator bool() const { return m_state != nullptr; }
    bool isCancelled() const { return m_state && m_state->cancelled.load(); }
    // Present and neither cancelled nor finished.
    bool isRunning() const { return m_state && !m_state->cancelled.load() && !m_state->finished; }

    void cancel()
    {
        if (!m_state)
            return;
        m_state->cancelled = true;
        m_state->timer.cancel();
    }

    // The timer the task waits on now; cancelling the task cancels it.
    void waitOn(TimerHandle timer)
    {
        if (m_state)
            m_state->timer = std::move(timer);
    }

    void finish()
    {
        if (m_state)
            m_state->finished = true;
    }

    // Whether two handles are the same task (a finishing task clears its slot only if it is still
    // the one stored there).
    bool operator==(const TaskHandle &other) const { return m_state == other.m_state; }

private:
    struct State {
        std::atomic_bool cancelled{ false };
        bool finished = false;
        TimerHandle timer;
    };

    explicit TaskHandle(std::shared_ptr<State> state)
        : m_state(std::move(state))
    { }

    std::shared_ptr<State> m_state;
};
