#include "platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Runs the event loop until `done` holds or the time is up.
bool processEventsUntil(const std::function<bool()> &done, qint64 limitMsecs = 5000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < limitMsecs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

TEST(SystemClock, RunsTimersOnTheEventLoopUnlessCancelledOrTheirContextIsGone)
{
    Clock &clock = Clock::system();
    QObject context;
    int fired = 0;
    int ticks = 0;
    bool cancelledRan = false;
    bool orphanRan = false;

    TimerHandle cancelled = clock.singleShot(1ms, &context, [&] { cancelledRan = true; });
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isActive());
    {
        QObject gone;
        clock.singleShot(1ms, &gone, [&] { orphanRan = true; });
    }
    TimerHandle once = clock.singleShot(5ms, &context, [&] { ++fired; });
    EXPECT_TRUE(once.isActive());
    TimerHandle repeating = clock.repeating(2ms, &context, [&] { ++ticks; });

    ASSERT_TRUE(processEventsUntil([&] { return fired == 1 && ticks >= 3; }));
    repeating.cancel();
    const int ticksAtCancel = ticks;
    processEventsUntil([] { return false; }, 50); // let anything stray run
    EXPECT_EQ(ticks, ticksAtCancel);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(once.isActive());
    EXPECT_FALSE(cancelledRan);
    EXPECT_FALSE(orphanRan);
    EXPECT_LE(clock.now().secsTo(QDateTime::currentDateTimeUtc()), 1);
}

// Ages for caches and spacings: a reading later than now (the clock was set back) is long ago.
TEST(Clock, ElapsedTakesALaterReadingAsLongAgo)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(Clock::elapsed(now, now), 0ms);
    EXPECT_EQ(Clock::elapsed(now.addSecs(-90), now), 90'000ms);
    EXPECT_EQ(Clock::elapsed(now.addMSecs(1), now), std::chrono::milliseconds::max());
    EXPECT_EQ(Clock::elapsed(now.addYears(1), now), std::chrono::milliseconds::max());
}
