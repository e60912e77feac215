#include "virtual_clock.h"

#include <algorithm>

struct VirtualClock::Timer {
    std::chrono::milliseconds due;
    std::chrono::milliseconds period; // 0 for a single shot
    quint64 sequence;
    QPointer<const QObject> context;
    Callback callback;
    bool cancelled = false;
    bool fired = false;

    bool isActive() const { return !cancelled && !(fired && period.count() == 0) && context; }
};

class VirtualClock::Control final : public TimerHandle::Control
{
public:
    explicit Control(std::shared_ptr<Timer> timer)
        : m_timer(std::move(timer))
    { }
    void cancel() override { m_timer->cancelled = true; }
    bool isActive() const override { return m_timer->isActive(); }

private:
    std::shared_ptr<Timer> m_timer;
};

VirtualClock::VirtualClock(QDateTime start)
    : m_start(std::move(start))
{ }

VirtualClock::~VirtualClock() = default;

QDateTime VirtualClock::now() const
{
    return m_start.addMSecs((m_elapsed + m_wallShift).count());
}

std::chrono::milliseconds VirtualClock::monotonicNow() const
{
    return m_elapsed;
}

TimerHandle VirtualClock::singleShot(std::chrono::milliseconds delay, const QObject *context, Callback callback)
{
    return schedule(delay, context, std::move(callback), false);
}

TimerHandle VirtualClock::repeating(std::chrono::milliseconds period, const QObject *context, Callback callback)
{
    return schedule(std::max(period, std::chrono::milliseconds(1)), context, std::move(callback), true);
}

TimerHandle VirtualClock::schedule(
    std::chrono::milliseconds interval, const QObject *context, Callback callback, bool repeats)
{
    interval = std::max(interval, std::chrono::milliseconds(0));
    auto timer = std::make_shared<Timer>(Timer{ .due = m_elapsed + interval,
        .period = repeats ? interval : std::chrono::milliseconds(0),
        .sequence = m_nextSequence++,
        .context = context,
        .callback = std::move(callback) });
    m_timers.append(timer);
    return TimerHandle(std::make_shared<Control>(timer));
}

void VirtualClock::prune()
{
    m_timers.removeIf([](const std::shared_ptr<Timer> &timer) { return !timer->isActive(); });
}

void VirtualClock::advance(std::chrono::milliseconds by)
{
    const std::chrono::milliseconds end = m_elapsed + std::max(by, std::chrono::milliseconds(0));
    for (;;) {
        prune();
        std::shared_ptr<Timer> next;
        for (const auto &timer : std::as_const(m_timers)) {
            if (timer->due > end)
                continue;
            if (!next || timer->due < next->due || (timer->due == next->due && timer->sequence < next->sequence))
                next = timer;
        }
        if (!next)
            break;
        m_elapsed = std::max(m_elapsed, next->due);
        if (next->period.count() > 0) {
            next->due += next->period;
            next->sequence = m_nextSequence++;
        } else {
            next->fired = true;
        }
        const Callback callback = next->callback; // the callback may cancel its own timer
        callback();
    }
    m_elapsed = end;
    prune();
}

int VirtualClock::pendingTimerCount() const
{
    return int(std::ranges::count_if(m_timers, [](const auto &timer) { return timer->isActive(); }));
}

std::optional<std::chrono::milliseconds> VirtualClock::nextDueIn() const
{
    std::optional<std::chrono::milliseconds> next;
    for (const auto &timer : m_timers) {
        if (timer->isActive() && (!next || timer->due < *next))
            next = timer->due;
    }
    if (!next)
        return std::nullopt;
    return *next - m_elapsed;
}
