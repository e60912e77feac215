#include "viewmodel/transcript/message_history_window.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(MessageHistoryWindow, LoadsOlderMessagesInStepsOf64)
{
    struct Case {
        int total;
        int shown;
        int hidden;
        const char *title;
    };
    for (const Case &c : { Case{ 200, 72, 128, "Load 64 earlier messages" },
             Case{ 137, 72, 65, "Load 64 earlier messages" }, Case{ 136, 72, 64, "Show earlier messages" },
             Case{ 73, 72, 1, "Show earlier messages" }, Case{ 10, 10, 0, "Show earlier messages" } }) {
        MessageHistoryWindow window;
        window.reset(c.total);
        EXPECT_EQ(window.visibleCount(c.total), c.shown) << c.total;
        EXPECT_EQ(window.hiddenCount(c.total), c.hidden) << c.total;
        EXPECT_EQ(MessageHistoryWindow::loadEarlierTitle(window.hiddenCount(c.total)), QString::fromUtf8(c.title));
    }
    EXPECT_EQ(MessageHistoryWindow::showingLatestTitle(72, 200), u"Showing latest 72 of 200 messages"_s);

    MessageHistoryWindow window;
    window.reset(200);
    ASSERT_TRUE(window.expand(200));
    EXPECT_FALSE(window.expand(200)) << "a load runs";
    EXPECT_EQ(window.visibleCount(200), 136);
    window.finishExpanding();
    ASSERT_TRUE(window.expand(200));
    window.finishExpanding();
    EXPECT_EQ(window.visibleCount(200), 200);
    EXPECT_FALSE(window.expand(200)) << "nothing hidden";

    window.reset(100);
    ASSERT_TRUE(window.expand(100));
    EXPECT_EQ(window.visibleCount(100), 100);
}

TEST(MessageHistoryWindow, FollowsTheMessageCount)
{
    MessageHistoryWindow window;
    window.reset(200);
    window.adjust(200, 203);
    EXPECT_EQ(window.visibleCount(203), 72) << "without a load the oldest messages slide out";

    window.expand(203);
    window.finishExpanding();
    window.adjust(203, 206);
    EXPECT_EQ(window.visibleCount(206), 139) << "after a load the window grows, the oldest message stays";

    window.adjust(206, 80);
    EXPECT_EQ(window.visibleCount(80), 80);
    EXPECT_TRUE(window.hasExpanded());
    window.adjust(80, 60);
    EXPECT_EQ(window.visibleCount(60), 60);
    EXPECT_FALSE(window.hasExpanded()) << "removed down to the default size";
    window.adjust(60, 0);
    EXPECT_EQ(window.limit(), 0);
    EXPECT_FALSE(window.hasExpanded());
    EXPECT_FALSE(window.isExpanding());
    window.adjust(0, 5);
    EXPECT_EQ(window.visibleCount(5), 5);
}
