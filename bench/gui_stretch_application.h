#pragma once

#include <QGuiApplication>

#include <ctime>
#include <functional>

// The application of a window benchmark that times the GUI thread's work event by event: the CPU
// time of each event it delivers at the top level (reading a child's output, laying out and syncing a
// frame, timers, results queued back from workers), so waiting for the render thread or for input
// does not count. While `measuring`, the longest event's time and the sum are kept.
class GuiStretchApplication final : public QGuiApplication
{
public:
    using QGuiApplication::QGuiApplication;

    static double threadCpuMilliseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth++ > 0) {
            const bool handled = QGuiApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        const double start = threadCpuMilliseconds();
        const bool handled = QGuiApplication::notify(receiver, event);
        const double spent = threadCpuMilliseconds() - start;
        --m_depth;
        if (measuring) {
            worstStretch = std::max(worstStretch, spent);
            total += spent;
            if (longEvent && spent > longEventMs)
                longEvent(spent, receiver, event);
        }
        return handled;
    }

    bool measuring = false;
    double worstStretch = 0;
    double total = 0;
    // Told of every event that took longer than longEventMs while measuring (a trace); none by default.
    std::function<void(double ms, QObject *receiver, QEvent *event)> longEvent;
    double longEventMs = 15;

private:
    int m_depth = 0;
};
