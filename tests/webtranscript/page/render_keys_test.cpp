#include "page_fixtures.h"
#include "ui/webtranscript/persisted_web_scroll_state.h"
#include "ui/webtranscript/render_fingerprints.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace PageFixtures;
using namespace RenderFingerprints;

namespace {

WebTranscriptContent conversation(QList<ChatMessage> messages)
{
    WebTranscriptContent content;
    content.conversationID = u"T1"_s;
    content.messages = std::move(messages);
    return content;
}

struct Fingerprints {
    size_t window, runState, plan, runtime;
    qsizetype lastLength;
};

Fingerprints fingerprints(const WebTranscriptContent &content)
{
    return { messageWindowFingerprint(content.messages), lastRunStateFingerprint(content),
        planStateFingerprint(content.messages), lastMessageRuntimeFingerprint(content),
        content.messages.constLast().text.size() };
}

RenderKey previousKey(const WebTranscriptContent &content)
{
    RenderKey key;
    key.conversationID = content.conversationID;
    key.messagesCount = int(content.messages.size());
    key.lastMessageID = content.messages.isEmpty() ? QString() : content.messages.constLast().id;
    key.lastAssistantResponseTextLength = lastAssistantResponseTextLength(content.messages);
    return key;
}

} // namespace

TEST(RenderFingerprints, StreamedTextChangesOnlyTheNewestMessagesValues)
{
    WebTranscriptContent content = conversation({ user(u"U1"_s, u"Hi"_s), assistant(u"A1"_s, u"Hel"_s) });
    const Fingerprints before = fingerprints(content);
    content.messages.last().text += u"lo there"_s;
    const Fingerprints after = fingerprints(content);
    EXPECT_EQ(after.window, before.window);
    EXPECT_EQ(after.runState, before.runState);
    EXPECT_EQ(after.plan, before.plan);
    EXPECT_NE(after.runtime, before.runtime);
    EXPECT_NE(after.lastLength, before.lastLength);
}

TEST(RenderFingerprints, LongTextsAreDigestedByTheirEnds)
{
    QString whole(1024, u'a');
    QString changedWhole = whole;
    changedWhole[600] = u'b';
    EXPECT_NE(textDigest(whole), textDigest(changedWhole)) << "1024 units are hashed whole";

    QString longText(1025, u'a');
    QString changedMiddle = longText;
    changedMiddle[512] = u'b'; // neither among the first nor the last 512
    EXPECT_EQ(textDigest(longText), textDigest(changedMiddle)) << "a middle change that keeps the length";
    changedMiddle[1020] = u'b';
    EXPECT_NE(textDigest(longText), textDigest(changedMiddle)) << "the last 512 characters count";
    EXPECT_NE(textDigest(longText), textDigest(longText + u'a')) << "the length counts";
}

TEST(RenderFingerprints, RunStatusOfAnOlderRunIsAFullRenderOfTheNewestAPatch)
{
    const auto content = [](AgentRunStatus olderStatus, AgentRunStatus newestStatus) {
        return conversation({ runMessage(u"R1"_s, record(u"run1"_s, olderStatus)), user(u"U2"_s, u"Next"_s),
            runMessage(u"R2"_s, record(u"run2"_s, newestStatus)) });
    };
    const WebTranscriptContent base = content(AgentRunStatus::Running, AgentRunStatus::Running);
    const WebTranscriptContent olderDone = content(AgentRunStatus::Completed, AgentRunStatus::Running);
    const WebTranscriptContent newestDone = content(AgentRunStatus::Running, AgentRunStatus::Completed);
    EXPECT_NE(lastRunStateFingerprint(olderDone), lastRunStateFingerprint(base));
    EXPECT_EQ(lastMessageRuntimeFingerprint(olderDone), lastMessageRuntimeFingerprint(base));
    EXPECT_EQ(lastRunStateFingerprint(newestDone), lastRunStateFingerprint(base));
    EXPECT_NE(lastMessageRuntimeFingerprint(newestDone), lastMessageRuntimeFingerprint(base));
}

TEST(RenderFingerprints, LiveStateIsLookedUpUnderTheRunIDThenTheRecordID)
{
    const AgentRunRecord run = record(u"run1"_s, AgentRunStatus::Running);
    EXPECT_TRUE(mappedLiveState(run, { { run.id, true } })) << "found under the record id";
    EXPECT_FALSE(mappedLiveState(run, { { run.runID, false }, { run.id, true } })) << "false under the run id stands";
    EXPECT_FALSE(mappedLiveState(run, {})) << "absent is not live, whatever the status";
}

struct AnimatedRowsCase {
    const char *name;
    int previousCount; // messages when the previous key was made
    int newCount;
    bool sameNewest;
    bool answerGrew;
    int expected;
};

class LatestAnimatedRows : public testing::TestWithParam<AnimatedRowsCase>
{
};

TEST_P(LatestAnimatedRows, CountsTheRowsThatEnter)
{
    const AnimatedRowsCase c = GetParam();
    QList<ChatMessage> before;
    for (int i = 0; i < c.previousCount; ++i)
        before.append(assistant(u"M"_s + QString::number(i), u"text"_s));
    WebTranscriptContent previousContent = conversation(before);
    WebTranscriptContent content = previousContent;
    for (int i = c.previousCount; i < c.newCount; ++i)
        content.messages.append(assistant(u"M"_s + QString::number(i), u"text"_s));
    if (!c.sameNewest && c.newCount == c.previousCount)
        content.messages.last().id = u"replaced"_s;
    if (c.answerGrew)
        content.messages.last().text += u" more"_s;
    const int count = latestAnimatedRowCount(std::nullopt, content, EntryAnimationMode::LatestOnly,
        previousKey(previousContent), lastAssistantResponseTextLength(content.messages));
    EXPECT_EQ(count, c.expected);
}

INSTANTIATE_TEST_SUITE_P(LatestOnly, LatestAnimatedRows,
    testing::Values(AnimatedRowsCase{ "FiveNewMessages", 2, 7, false, false, 3 },
        AnimatedRowsCase{ "TwoNewMessages", 2, 4, false, false, 2 },
        AnimatedRowsCase{ "AnswerGrew", 2, 2, true, true, 1 },
        AnimatedRowsCase{ "NewestReplacedAtSameCount", 2, 2, false, false, 1 },
        AnimatedRowsCase{ "NothingChanged", 2, 2, true, false, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LatestAnimatedRows, OtherModesAndConversationsAnimateNothingButALiftOff)
{
    WebTranscriptContent content
        = conversation({ user(u"U1"_s, u"a"_s), user(u"U2"_s, u"b"_s), assistant(u"A"_s, u"c"_s) });
    const RenderKey previous = previousKey(conversation({ user(u"U1"_s, u"a"_s) }));
    EXPECT_EQ(latestAnimatedRowCount(std::nullopt, content, EntryAnimationMode::OpeningHistory, previous, 1), 0);
    RenderKey otherThread = previous;
    otherThread.conversationID = u"T2"_s;
    EXPECT_EQ(latestAnimatedRowCount(std::nullopt, content, EntryAnimationMode::LatestOnly, otherThread, 1), 0);
    const ComposerSendLiftOff liftOff{ u"U2"_s, started };
    EXPECT_EQ(latestAnimatedRowCount(liftOff, content, EntryAnimationMode::OpeningHistory, std::nullopt, 1), 2)
        << "from the sent message to the newest";
}

TEST(EffectiveSendLiftOff, CountsWhileItsMessageIsShownAndForUnder800Milliseconds)
{
    WebTranscriptContent content = conversation({ user(u"U1"_s, u"Hi"_s) });
    content.composerSendLiftOff = ComposerSendLiftOff{ u"U1"_s, started };
    EXPECT_TRUE(effectiveSendLiftOff(content, started.addMSecs(790)));
    EXPECT_FALSE(effectiveSendLiftOff(content, started.addMSecs(800)));
    content.composerSendLiftOff->messageID = u"elsewhere"_s;
    EXPECT_FALSE(effectiveSendLiftOff(content, started));
}

TEST(RenderKeys, ViewsOfOtherThreadsWithOneCacheIdentityShareADocument)
{
    RenderKey first;
    first.conversationID = u"T1"_s;
    first.renderCacheIdentity = u"preview"_s;
    first.messagesCount = 3;
    RenderKey second = first;
    second.conversationID = u"T2"_s;
    EXPECT_NE(first, second);
    EXPECT_EQ(HTMLCacheKey(first), HTMLCacheKey(second));
    EXPECT_EQ(qHash(HTMLCacheKey(first)), qHash(HTMLCacheKey(second)));
    EXPECT_NE(StableRenderKey(first), StableRenderKey(second));
}

TEST(PersistedWebScrollState, WritesOnlyThePresentOptionalFields)
{
    PersistedWebScrollState state{ u"manual"_s, 120.5, {}, {}, {}, {} };
    EXPECT_EQ(state.toJson().keys(), (QStringList{ u"mode"_s, u"scrollTop"_s }));
    state.visibleAnchorMessageID = QString();
    state.protectedScrollTop = 4;
    EXPECT_EQ(state.toJson().keys(),
        (QStringList{ u"mode"_s, u"protectedScrollTop"_s, u"scrollTop"_s, u"visibleAnchorMessageID"_s }));
}
