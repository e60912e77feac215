#include "platform/clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace {

// One QTimer owned by the timer's context object, so it goes with the context.
class QtTimerControl final : public TimerHandle::Control
{
public:
    explicit QtTimerControl(QTimer *timer)
        : m_timer(timer)
    { }

    void cancel() override
    {
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
            m_timer.clear();
        }
    }

    bool isActive() const override { return m_timer && m_timer->isActive(); }

private:
    QPointer<QTimer> m_timer;
};

class SystemClock final : public Clock
{
public:
    SystemClock() { m_monotonic.start(); }

    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }

    std::chrono::milliseconds monotonicNow() const override { return std::chrono::milliseconds(m_monotonic.elapsed()); }

    TimerHandle singleShot(std::chrono::milliseconds delay, const QObject *context, Callback callback) override
    {
        return schedule(delay, context, std::move(callback), true);
    }

    TimerHandle repeating(std::chrono::milliseconds period, const QObject *context, Callback callback) override
    {
        return schedule(period, context, std::move(callback), false);
    }

private:
    static TimerHandle schedule(
        std::chrono::milliseconds interval, const QObject *context, Callback callback, bool singleShot)
    {
        // The timer lives with the context: destroying the context destroys the timer, so the
        // callback cannot outlive what it works on.
        auto *timer = new QTimer(const_cast<QObject *>(context));
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(singleShot);
        timer->setInterval(std::max(interval, std::chrono::milliseconds(0)));
        QObject::connect(timer, &QTimer::timeout, timer, [timer, singleShot, callback = std::move(callback)] {
            if (singleShot)
                timer->deleteLater();
            callback();
        });
        timer->start();
        return TimerHandle(std::make_shared<QtTimerControl>(timer));
    }

    QElapsedTimer m_monotonic;
};

} // namespace

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}
