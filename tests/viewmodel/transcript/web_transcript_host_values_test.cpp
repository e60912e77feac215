#include "page_fixtures.h"
#include "viewmodel/transcript/web_transcript_host_values.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace PageFixtures;
using namespace WebTranscriptHostValues;

TEST(WebTranscriptHostValues, AThinkingRowStandsInWhileNothingShowsTheWork)
{
    const QList<ChatMessage> asked{ user(u"U"_s, u"Go"_s) };
    const QList<ChatMessage> withThinking = messagesWithThinkingRow(asked, paneThinkingRowID(u"T1"_s), true, {});
    ASSERT_EQ(withThinking.size(), 2);
    EXPECT_EQ(withThinking.last().id, u"web-thinking-T1"_s);
    EXPECT_EQ(withThinking.last().role, ChatMessage::Role::Progress);
    EXPECT_EQ(withThinking.last().text, u"Thinking"_s);
    EXPECT_EQ(messagesWithThinkingRow(asked, paneThinkingRowID(u"T1"_s), false, {}).size(), 1) << "not while idle";

    const QList<ChatMessage> progressing{ user(u"U"_s, u"Go"_s),
        message(u"P"_s, ChatMessage::Role::Progress, u"Hook"_s) };
    EXPECT_EQ(messagesWithThinkingRow(progressing, paneThinkingRowID(u"T1"_s), true, {}).size(), 2)
        << "a progress row shows the work";

    const QList<ChatMessage> running{ user(u"U"_s, u"Go"_s),
        runMessage(u"R"_s, record(u"run1"_s, AgentRunStatus::Running)) };
    const QHash<QString, bool> live = runLiveStateByRunID(running, { u"run1"_s });
    EXPECT_EQ(live, (QHash<QString, bool>{ { u"run1"_s, true }, { u"run1-record"_s, true } }));
    EXPECT_EQ(messagesWithThinkingRow(running, paneThinkingRowID(u"T1"_s), true, live).size(), 2)
        << "a live run shows the work";
    EXPECT_EQ(
        messagesWithThinkingRow(running, paneThinkingRowID(u"T1"_s), true, runLiveStateByRunID(running, {})).size(), 3);
}

TEST(WebTranscriptHostValues, RunsAreFoundByEitherIdAndPaddingsKeepTheirMinimum)
{
    const QList<ChatMessage> messages{ runMessage(u"R"_s, record(u"run1"_s)) };
    EXPECT_TRUE(runRecord(messages, u"run1"_s));
    EXPECT_TRUE(runRecord(messages, u"run1-record"_s));
    EXPECT_FALSE(runRecord(messages, u"other"_s));
    EXPECT_EQ(bottomPadding(10, 40), 110);
    EXPECT_EQ(bottomPadding(10, 120), 158);
}
