#include "virtual_clock.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

TEST(VirtualClock, FiresDueTimersInOrderAtTheirOwnTime)
{
    VirtualClock clock;
    QObject context;
    const QDateTime start = clock.now();
    QStringList fired;
    const auto note = [&](const QString &name) {
        return [&, name] { fired.append(name + u'@' + QString::number(start.msecsTo(clock.now()))); };
    };
    clock.singleShot(300ms, &context, note(u"c"_s));
    clock.singleShot(100ms, &context, note(u"a"_s));
    clock.singleShot(100ms, &context, note(u"b"_s)); // same time: in scheduling order
    clock.singleShot(100ms, &context, [&] { clock.singleShot(50ms, &context, note(u"nested"_s)); });
    TimerHandle cancelled = clock.singleShot(200ms, &context, note(u"cancelled"_s));
    cancelled.cancel();
    clock.singleShot(1000ms, &context, note(u"late"_s));

    clock.advance(500ms);
    EXPECT_EQ(fired, (QStringList{ u"a@100"_s, u"b@100"_s, u"nested@150"_s, u"c@300"_s }));
    EXPECT_EQ(start.msecsTo(clock.now()), 500);
    EXPECT_EQ(clock.pendingTimerCount(), 1);
    EXPECT_EQ(clock.nextDueIn(), 500ms);
}

TEST(VirtualClock, RepeatsUntilCancelledAndDropsTimersOfAGoneContext)
{
    VirtualClock clock;
    int ticks = 0;
    QObject context;
    TimerHandle repeating = clock.repeating(250ms, &context, [&] { ++ticks; });
    clock.advance(1000ms);
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(repeating.isActive());
    repeating.cancel();
    clock.advance(1000ms);
    EXPECT_EQ(ticks, 4);

    bool ran = false;
    {
        QObject gone;
        clock.singleShot(10ms, &gone, [&] { ran = true; });
    }
    clock.advance(20ms);
    EXPECT_FALSE(ran);
    EXPECT_EQ(clock.pendingTimerCount(), 0);
}
