#include "page_fixtures.h"
#include "viewmodel/transcript/subagent_conversation_refresh.h"
#include "virtual_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace PageFixtures;

TEST(SubagentConversationRefresh, ReloadsEveryTwoSecondsWhileTheThreadIsBusy)
{
    VirtualClock clock;
    SubagentConversationRefresh refresh;
    refresh.setClock(clock);
    QSignalSpy requests(&refresh, &SubagentConversationRefresh::loadRequested);
    refresh.setProperty("threadBusy", true);
    refresh.setThreadID(u"SUB-1"_s);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_TRUE(refresh.isLoading());

    refresh.deliver(u"SUB-1"_s, { assistant(u"A"_s, u"Working"_s) });
    EXPECT_FALSE(refresh.isLoading());
    EXPECT_EQ(refresh.content().renderCacheIdentity, u"subchat-SUB-1"_s);
    clock.advance(std::chrono::milliseconds(1999));
    EXPECT_EQ(requests.count(), 1);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(requests.count(), 2) << "two seconds after the answer";

    refresh.setProperty("threadBusy", false);
    refresh.deliver(u"SUB-1"_s, {});
    clock.advance(std::chrono::seconds(10));
    EXPECT_EQ(requests.count(), 2) << "an answer while idle is the last";
    EXPECT_TRUE(refresh.isEmpty());
    EXPECT_FALSE(refresh.isLoading()) << "the loading state never comes back";
}

TEST(SubagentConversationRefresh, AnswersForAnotherThreadAreIgnored)
{
    VirtualClock clock;
    SubagentConversationRefresh refresh;
    refresh.setClock(clock);
    QSignalSpy requests(&refresh, &SubagentConversationRefresh::loadRequested);
    refresh.setProperty("threadBusy", true);
    refresh.setThreadID(u"SUB-1"_s);
    refresh.setThreadID(u"SUB-2"_s);
    refresh.deliver(u"SUB-1"_s, { assistant(u"A"_s, u"Old"_s) });
    EXPECT_TRUE(refresh.isLoading());
    refresh.deliver(u"SUB-2"_s, { assistant(u"B"_s, u"New"_s) });
    refresh.deliver(u"SUB-2"_s, { assistant(u"C"_s, u"Twice"_s) });
    EXPECT_EQ(refresh.content().messages.constLast().id, u"B"_s) << "one answer per request";
    EXPECT_EQ(requests.count(), 2);
    EXPECT_EQ(requests.at(1).at(0).toString(), u"SUB-2"_s);
}
