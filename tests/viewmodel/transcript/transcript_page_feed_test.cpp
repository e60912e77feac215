// The conversation pane's page feed over a window's view model: the history window it shows and
// grows, the thinking row and lift-off it adds, a thread switch, and the long-message sheet's text.

#include "qt_test_printers.h"
#include "test_window.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/transcript/transcript_page_feed.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QList<ChatMessage> conversation(int count)
{
    QList<ChatMessage> messages;
    for (int i = 0; i < count; ++i) {
        ChatMessage message;
        message.id = u"m%1"_s.arg(i);
        message.role = i % 2 ? ChatMessage::Role::Assistant : ChatMessage::Role::User;
        message.text = u"message %1"_s.arg(i);
        messages.append(message);
    }
    return messages;
}

} // namespace

TEST(TranscriptPageFeed, ShowsTheNewestMessagesAndLoadsOlderOnesUntilTheThreadChanges)
{
    TestPorts ports;
    AppViewModel vm{ ports.services() };
    TranscriptPageFeed feed(vm.transcriptViewInputs());
    feed.setConversationID(u"T1"_s);
    QSignalSpy contentChanged(&feed, &TranscriptPageFeed::contentChanged);
    vm.messagesFeature().show(conversation(100));
    ASSERT_GE(contentChanged.count(), 1);
    ASSERT_EQ(feed.content().messages.size(), 72);
    EXPECT_EQ(feed.content().messages.first().id, u"m28"_s);
    EXPECT_EQ(feed.content().conversationID, u"T1"_s);
    EXPECT_EQ(feed.hiddenCount(), 28);
    EXPECT_EQ(feed.loadEarlierTitle(), u"Show earlier messages"_s);

    ASSERT_TRUE(feed.loadOlder());
    EXPECT_FALSE(feed.loadOlder()) << "one load at a time";
    EXPECT_TRUE(feed.isExpanding());
    EXPECT_EQ(feed.content().messages.size(), 100);
    contentChanged.clear();
    feed.finishLoadingOlder();
    EXPECT_FALSE(feed.isExpanding());
    EXPECT_EQ(contentChanged.count(), 1);
    EXPECT_EQ(feed.hiddenCount(), 0);

    feed.setConversationID(u"T2"_s);
    EXPECT_EQ(feed.content().messages.size(), 72) << "another thread starts from the newest messages";
    EXPECT_EQ(feed.content().renderCacheIdentity, u"T2"_s);
}

TEST(TranscriptPageFeed, AddsTheThinkingRowAndTheLiftOffWhileTheConversationWorks)
{
    TestPorts ports;
    AppViewModel vm{ ports.services() };
    TranscriptPageFeed feed(vm.transcriptViewInputs());
    feed.setConversationID(u"T1"_s);
    vm.messagesFeature().show(conversation(2));
    QSignalSpy inputsChanged(&feed, &TranscriptPageFeed::inputsChanged);

    feed.setConversationWorking(true);
    EXPECT_EQ(inputsChanged.count(), 1);
    ASSERT_EQ(feed.content().messages.size(), 3);
    EXPECT_EQ(feed.content().messages.last().id, u"web-thinking-T1"_s);
    EXPECT_TRUE(feed.content().progressRowShimmerEnabled);

    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    feed.setLiftOffMessageID(u"m1"_s);
    EXPECT_FALSE(feed.content().composerSendLiftOff) << "not before it has a start";
    feed.setLiftOffStartedAt(at);
    ASSERT_TRUE(feed.content().composerSendLiftOff);
    EXPECT_EQ(feed.content().composerSendLiftOff->messageID, u"m1"_s);

    feed.setConversationWorking(false);
    EXPECT_EQ(feed.content().messages.size(), 2);
    EXPECT_EQ(feed.longMessage(u"m0"_s).toMap().value(u"markdown"_s).toString(), u"message 0"_s);
    EXPECT_TRUE(feed.longMessage(u"m1"_s).toMap().isEmpty()) << "only a user's message opens the sheet";
    EXPECT_TRUE(feed.spawnedSubagent(u"nobody"_s).toMap().isEmpty());
}
