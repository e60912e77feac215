// A preview's page feed: the Thinking row, the runs' liveness, the room below the rows, and the
// content it hands its page as its inputs and its host change.

#include "page_fixtures.h"
#include "qt_test_printers.h"
#include "viewmodel/timeline/timeline_host.h"
#include "viewmodel/transcript/chat_transcript_preview.h"
#include "virtual_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace PageFixtures;

TEST(ChatTranscriptPreview, AddsAThinkingRowOnlyWhenNothingShowsTheWork)
{
    const auto liveRuns = [](const AgentRunRecord &run) { return run.runID == u"live"_s; };
    const QList<ChatMessage> asked{ user(u"U"_s, u"Go"_s) };
    EXPECT_TRUE(ChatTranscriptPreview::previewMessages({}, u"C"_s, false, liveRuns).isEmpty());
    const QList<ChatMessage> thinking = ChatTranscriptPreview::previewMessages({}, u"C"_s, true, liveRuns);
    ASSERT_EQ(thinking.size(), 1);
    EXPECT_EQ(thinking.first().id, u"notch-preview-thinking-C"_s);
    EXPECT_EQ(thinking.first().role, ChatMessage::Role::Progress);
    EXPECT_EQ(thinking.first().text, u"Thinking"_s);

    const QList<ChatMessage> running{ user(u"U"_s, u"Go"_s), runMessage(u"R"_s, record(u"live"_s)) };
    EXPECT_EQ(ChatTranscriptPreview::previewMessages(running, u"C"_s, true, liveRuns).size(), 2);
    const QList<ChatMessage> finished{ user(u"U"_s, u"Go"_s), runMessage(u"R"_s, record(u"done"_s)) };
    EXPECT_EQ(ChatTranscriptPreview::previewMessages(finished, u"C"_s, true, liveRuns).size(), 3);

    // A record whose id is another run's run id shares its entry; the later message wins.
    AgentRunRecord first = record(u"live"_s);
    AgentRunRecord second = record(u"other"_s);
    second.id = u"live"_s;
    const QHash<QString, bool> map = ChatTranscriptPreview::runLiveStateByRunID(
        { runMessage(u"A"_s, first), runMessage(u"B"_s, second) }, liveRuns);
    EXPECT_FALSE(map.value(u"live"_s));
    EXPECT_TRUE(map.value(u"live-record"_s));
}

TEST(ChatTranscriptPreview, BottomPaddingLeavesRoomForTheComposer)
{
    EXPECT_EQ(ChatTranscriptPreview::bottomPadding(33.0, 300), 33);
    EXPECT_EQ(ChatTranscriptPreview::bottomPadding({}, 420), 462);
    EXPECT_EQ(ChatTranscriptPreview::bottomPadding({}, 421), 190);
    EXPECT_EQ(ChatTranscriptPreview::bottomPadding({}, 80), 122);
    EXPECT_EQ(ChatTranscriptPreview::bottomPadding({}, 0), 190);
}

TEST(ChatTranscriptPreview, ContentFollowsTheInputsAndTheHostsLiveRuns)
{
    VirtualClock clock;
    TimelineHost host(clock);
    host.setLiveRunIDs({ u"live"_s });
    ChatTranscriptPreview preview;
    EXPECT_TRUE(preview.isEmpty());
    QSignalSpy changed(&preview, &ChatTranscriptPreview::inputsChanged);
    preview.setMessages(
        ChatMessagesValue{ { user(u"U"_s, u"Go"_s), runMessage(u"R"_s, record(u"live"_s, AgentRunStatus::Running)) } });
    preview.setConversationID(u"C"_s);
    preview.setRenderCacheIdentity(u"preview:C"_s);
    preview.setLive(true);
    preview.setHost(&host);
    preview.setContentTopPadding(12);
    preview.setContentBottomPadding(33.0);
    EXPECT_EQ(changed.count(), 7);
    EXPECT_FALSE(preview.isEmpty());
    EXPECT_EQ(preview.content().messages.size(), 2) << "the live run shows the work";
    EXPECT_EQ(preview.content().conversationID, u"C"_s);
    EXPECT_EQ(preview.content().renderCacheIdentity, u"preview:C"_s);
    EXPECT_TRUE(preview.content().runLiveStateByRunID.value(u"live"_s));
    EXPECT_TRUE(preview.content().progressRowShimmerEnabled);
    EXPECT_EQ(preview.topPadding(), 12);
    EXPECT_EQ(preview.resolvedBottomPadding(), 33);

    changed.clear();
    host.setLiveRunIDs({});
    EXPECT_EQ(changed.count(), 1) << "the host's runs are an input";
    ASSERT_EQ(preview.content().messages.size(), 3);
    EXPECT_EQ(preview.content().messages.last().id, u"notch-preview-thinking-C"_s);
    EXPECT_FALSE(preview.content().runLiveStateByRunID.value(u"live"_s));

    preview.setHost(nullptr);
    changed.clear();
    host.setLiveRunIDs({ u"live"_s });
    EXPECT_EQ(changed.count(), 0) << "a host let go is no longer followed";
    preview.setContentBottomPadding(QVariant());
    EXPECT_GE(preview.resolvedBottomPadding(), 114) << "the remembered composer height decides";
}
