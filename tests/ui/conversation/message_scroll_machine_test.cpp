#include "ui/conversation/message_scroll_machine.h"
#include "virtual_clock.h"

#include <QSignalSpy>

#include <functional>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A list 500 px high over 2000 px of content, driven in virtual time.
class ScrollMachine : public testing::Test
{
protected:
    ScrollMachine()
    {
        machine.setClock(&clock);
        machine.appear();
        clock.advance(950ms); // the stabilisation after appearing ends
        scrolls.clear();
    }

    void scrollTo(double distanceFromBottom)
    {
        machine.updateGeometry(2000 - 500 - distanceFromBottom, 0, 2000, 500, 0, 0, 1950, 40);
    }
    // The animated flag of each scroll performed so far.
    QList<bool> performed() const
    {
        QList<bool> flags;
        for (const auto &call : scrolls)
            flags.append(call.at(0).toBool());
        return flags;
    }

    VirtualClock clock;
    MessageScrollMachine machine;
    QSignalSpy scrolls{ &machine, &MessageScrollMachine::scrollToBottom };
    QSignalSpy pinned{ &machine, &MessageScrollMachine::pinnedToBottomChanged };
};

} // namespace

TEST_F(ScrollMachine, ScrolledUpMoreThan80PixelsNewMessagesLeaveTheListAlone)
{
    scrollTo(80);
    EXPECT_TRUE(machine.isPinnedToBottom());
    scrollTo(81);
    EXPECT_FALSE(machine.isPinnedToBottom());
    EXPECT_FALSE(machine.holdsBottom());
    EXPECT_EQ(pinned.last().at(0).toBool(), false);

    machine.scrollTokenChanged();
    clock.advance(1s);
    EXPECT_TRUE(performed().isEmpty());

    // "Scroll to latest" goes there at once, animated, and pins again.
    machine.scrollToBottomRequested();
    clock.runDue();
    EXPECT_EQ(performed(), QList<bool>{ true });
    EXPECT_TRUE(machine.isPinnedToBottom());
    EXPECT_TRUE(machine.holdsBottom());
}

// A scroll to the bottom that the machine scheduled on its own is dropped when the reader leaves
// the bottom before it runs: whatever asked for it, the reader stays where they went.
TEST_F(ScrollMachine, AReaderWhoLeavesTheBottomCancelsTheScrollStillToCome)
{
    const std::pair<const char *, std::function<void()>> triggers[] = {
        { "a new message", [&] { machine.scrollTokenChanged(); } },
        { "the first messages", [&] { machine.messageCountChanged(0, 3); } },
        { "a taller composer", [&] { machine.setBottomInsetHeight(machine.bottomInsetHeight() + 140); } },
    };
    for (const auto &[name, trigger] : triggers) {
        SCOPED_TRACE(name);
        scrollTo(0);
        clock.advance(1s);
        scrolls.clear();
        ASSERT_TRUE(machine.isPinnedToBottom());

        trigger();
        scrollTo(81);
        clock.advance(1s);
        EXPECT_TRUE(performed().isEmpty());
        EXPECT_FALSE(machine.isPinnedToBottom());
        EXPECT_FALSE(machine.holdsBottom());
    }
}

TEST_F(ScrollMachine, ThrottlesScrollsWhilePinned)
{
    // The first scroll after appearing is not animated; 1.2 s after it, scrolls are.
    clock.advance(200ms);
    machine.scrollTokenChanged();
    clock.advance(30ms);
    EXPECT_EQ(performed(), QList<bool>{ false });

    // Two messages 20 ms apart: one scroll, not two, 1/15 s after the last one plus 30 ms.
    clock.advance(300ms);
    machine.scrollTokenChanged();
    clock.advance(20ms);
    machine.scrollTokenChanged();
    clock.advance(29ms);
    EXPECT_EQ(scrolls.count(), 1);
    clock.advance(1ms);
    EXPECT_EQ(performed(), (QList<bool>{ false, true }));

    machine.scrollTokenChanged();
    clock.advance(66ms);
    EXPECT_EQ(scrolls.count(), 2) << "too soon after the last scroll";
    clock.advance(31ms);
    EXPECT_EQ(scrolls.count(), 3);
}

TEST_F(ScrollMachine, HoldsTheBottomWhileAThreadLoadsAndFor950MillisecondsAfter)
{
    machine.conversationChanged();
    machine.setThreadLoading(true);
    EXPECT_TRUE(machine.isStabilizing());
    EXPECT_TRUE(machine.holdsBottom());
    clock.advance(3s);
    scrollTo(300); // rows being laid out move the content; the hold stays
    machine.messageCountChanged(0, 40);
    machine.scrollTokenChanged();
    EXPECT_TRUE(machine.holdsBottom());
    EXPECT_TRUE(performed().isEmpty()) << "nothing is scheduled while stabilising";

    machine.setThreadLoading(false);
    clock.advance(949ms);
    EXPECT_TRUE(machine.isStabilizing());
    scrollTo(0);
    clock.advance(1ms);
    EXPECT_FALSE(machine.isStabilizing());
    clock.runDue();
    EXPECT_EQ(performed(), QList<bool>{ false }) << "a pinned list goes to its bottom at once";

    // Later token scrolls are animated once the 1.2 s since the switch are over.
    clock.advance(300ms);
    machine.scrollTokenChanged();
    clock.advance(100ms);
    EXPECT_EQ(performed(), (QList<bool>{ false, false })) << "the first after a switch is not animated";
    machine.scrollTokenChanged();
    clock.advance(100ms);
    EXPECT_EQ(performed(), (QList<bool>{ false, false, true }));
}

TEST_F(ScrollMachine, FirstMessagesAndComposerGrowthScrollAtOnce)
{
    machine.messageCountChanged(0, 2);
    clock.runDue();
    EXPECT_EQ(performed(), QList<bool>{ false });

    const double spacer = machine.bottomSpacerHeight();
    machine.setBottomInsetHeight(machine.bottomInsetHeight() + 140);
    EXPECT_EQ(machine.bottomSpacerHeight(), 14 + 168);
    EXPECT_GT(machine.bottomSpacerHeight(), spacer);
    clock.runDue();
    EXPECT_EQ(scrolls.count(), 2);

    scrollTo(200);
    machine.setBottomInsetHeight(100);
    clock.runDue();
    EXPECT_EQ(scrolls.count(), 2) << "a reader who scrolled up stays where they are";
}

TEST_F(ScrollMachine, ReportsTheNewestRowAndTheRowThatLoadsOlderMessages)
{
    QSignalSpy latest(&machine, &MessageScrollMachine::latestMessageVisibilityChanged);
    QSignalSpy loads(&machine, &MessageScrollMachine::loadOlderRequested);
    machine.setAutoLoadTriggerRow(10);
    // Last row at 1950..1990; the view at 1500..2000.
    machine.updateGeometry(1500, 0, 2000, 500, 600, 50, 1950, 40);
    EXPECT_EQ(latest.count(), 0);
    machine.updateGeometry(1000, 0, 2000, 500, 600, 50, 1950, 40);
    ASSERT_EQ(latest.count(), 1);
    EXPECT_FALSE(latest.last().at(0).toBool());
    EXPECT_EQ(loads.count(), 0);
    machine.updateGeometry(620, 0, 2000, 500, 600, 50, 1950, 40);
    EXPECT_EQ(loads.count(), 1);
    machine.updateGeometry(600, 0, 2000, 500, 600, 50, 1950, 40);
    EXPECT_EQ(loads.count(), 1) << "only when the row comes into view";
    machine.updateGeometry(1500, 0, 2000, 500, 600, 50, 1950, 40);
    EXPECT_TRUE(latest.last().at(0).toBool());
}
