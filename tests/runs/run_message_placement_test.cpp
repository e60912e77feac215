#include "runs/run_keys.h"
#include "runs/run_message_placement.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using RunMessagePlacement::agentRunInsertionIndex;
using RunMessagePlacement::insertAgentRunMessage;

namespace {

const QDateTime start = QDateTime::fromString(u"2026-03-01T10:00:00Z"_s, Qt::ISODate);

ChatMessage message(const QString &id, ChatMessage::Role role, std::optional<qint64> secondsFromStart)
{
    ChatMessage result;
    result.id = id;
    result.role = role;
    if (secondsFromStart)
        result.timestamp = start.addSecs(*secondsFromStart);
    return result;
}

ChatMessage user(const QString &id, qint64 secondsFromStart)
{
    return message(id, ChatMessage::Role::User, secondsFromStart);
}

AgentRunRecord run(const QString &id, qint64 secondsFromStart = 0)
{
    AgentRunRecord record;
    record.id = id;
    record.runID = id;
    record.startedAt = start.addSecs(secondsFromStart);
    record.finalSummary = u"summary of "_s + id;
    return record;
}

ChatMessage card(const QString &id, qint64 secondsFromStart)
{
    ChatMessage result = message(id, ChatMessage::Role::Assistant, secondsFromStart);
    result.displayKind = ChatMessage::AgentRun{ run(id, secondsFromStart) };
    return result;
}

QStringList ids(const QList<ChatMessage> &messages)
{
    QStringList result;
    for (const ChatMessage &message : messages)
        result.append(message.id);
    return result;
}

} // namespace

TEST(RunMessagePlacement, CardFollowsTheNearestUserMessageInTheWindow)
{
    struct Case {
        const char *name;
        QList<ChatMessage> messages;
        qsizetype index;
    };
    const QList<Case> cases{
        { "NearerLaterMessageWins",
            { user(u"u1"_s, -30), message(u"a1"_s, ChatMessage::Role::Assistant, -25), user(u"u2"_s, 20),
                message(u"a2"_s, ChatMessage::Role::Assistant, 25) },
            3 },
        { "OnEqualDistanceTheMessageBeforeTheStartWins",
            { user(u"after"_s, 10), message(u"a"_s, ChatMessage::Role::Assistant, 11), user(u"before"_s, -10) }, 3 },
        { "TooFarAwayFallsBackToTheFirstLaterMessage",
            { user(u"u1"_s, -121), message(u"a1"_s, ChatMessage::Role::Assistant, -100),
                message(u"a2"_s, ChatMessage::Role::Assistant, 5) },
            2 },
        { "NothingLaterGoesToTheEnd",
            { user(u"u1"_s, -121), message(u"undated"_s, ChatMessage::Role::Assistant, std::nullopt) }, 2 },
        // A message sent while an earlier run worked: the agent writes it a moment after this run
        // starts, later than the earlier run's message is before the start.
        { "AMessageAnEarlierRunAnswersGivesWayToOneNoRunAnswers",
            { user(u"u1"_s, -1), message(u"compact-1"_s, ChatMessage::Role::System, -1), card(u"earlier"_s, -3),
                user(u"steer"_s, 2) },
            4 },
        { "SkipsCompactionMarkersAndEarlierRunsButNotLaterOnes",
            { user(u"u1"_s, -5), message(u"compact-1"_s, ChatMessage::Role::System, -4), card(u"earlier"_s, -3),
                card(u"later"_s, 4), message(u"a1"_s, ChatMessage::Role::Assistant, 6) },
            3 },
    };
    for (const Case &test : cases)
        EXPECT_EQ(agentRunInsertionIndex(run(u"new"_s), test.messages, start), test.index) << test.name;
}

TEST(RunMessagePlacement, InsertingReplacesTheEarlierCard)
{
    const AgentRunRecord record = run(u"r"_s);
    const QList<ChatMessage> messages{ user(u"u1"_s, -2), message(u"a1"_s, ChatMessage::Role::Assistant, 30) };

    const QList<ChatMessage> once = insertAgentRunMessage(record, u"card-r"_s, messages);
    ASSERT_EQ(ids(once), (QStringList{ u"u1"_s, u"card-r"_s, u"a1"_s }));
    const ChatMessage &inserted = once.at(1);
    EXPECT_EQ(inserted.role, ChatMessage::Role::Assistant);
    EXPECT_EQ(inserted.text, record.finalSummary);
    EXPECT_EQ(inserted.timestamp, record.startedAt);
    ASSERT_NE(inserted.agentRun(), nullptr);
    EXPECT_EQ(*inserted.agentRun(), record);

    EXPECT_EQ(ids(insertAgentRunMessage(record, u"card-r"_s, once)), ids(once));
}

TEST(RunMessagePlacement, InsertingReplacesTheAssistantMessageTheRunAnsweredWith)
{
    AgentRunRecord record = run(u"r"_s);
    record.assistantMessageID = u"msg_1"_s;
    ChatMessage answer = message(u"answer"_s, ChatMessage::Role::Assistant, 3);
    answer.sourceAssistantMessageID = u"msg_1"_s;

    const auto placed = insertAgentRunMessage(record, u"card-r"_s, { user(u"u1"_s, -1), answer });
    EXPECT_EQ(ids(placed), (QStringList{ u"u1"_s, u"card-r"_s }));
    EXPECT_EQ(placed.at(1).sourceAssistantMessageID, u"msg_1"_s);
}

TEST(RunMessagePlacement, HiddenRunLeavesTheMessagesAlone)
{
    AgentRunRecord record = run(u"r"_s);
    record.showsInlineChatDisplay = false;
    const QList<ChatMessage> messages{ user(u"u1"_s, -1), card(u"card-r"_s, 0) };
    EXPECT_EQ(insertAgentRunMessage(record, u"card-r"_s, messages), messages);
}

TEST(RunKeys, EffectiveRunIDFallsBackToTheRecordID)
{
    AgentRunRecord record;
    record.id = u" rec "_s;
    record.runID = u"  "_s;
    EXPECT_EQ(RunKeys::effectiveRunID(record), u"rec"_s);
    record.runID = u" run "_s;
    EXPECT_EQ(RunKeys::effectiveRunID(record), u"run"_s);
}

// Steers of a running run over a re-read transcript: a steer whose copy is listed stays; one the
// transcript wrote no earlier than 5 s before it is confirmed; any other goes back before the
// run's card (at the end without one) and is kept.
TEST(RunMessagePlacement, SteersStayUntilTheTranscriptHoldsThem)
{
    const auto steer = [](const QString &id, const QString &text, qint64 secondsFromStart) {
        ChatMessage made = user(id, secondsFromStart);
        made.text = text;
        return made;
    };
    const auto written = [&](const QString &id, const QString &text, std::optional<qint64> secondsFromStart) {
        ChatMessage made = message(id, ChatMessage::Role::User, secondsFromStart);
        made.text = text;
        return made;
    };
    struct Case {
        const char *name;
        QList<ChatMessage> reread;
        QStringList expected;
        QStringList remaining;
        QStringList confirmed;
    };
    const ChatMessage mine = steer(u"s1"_s, u"Use the tests"_s, 60);
    const QList<Case> cases{
        { "not written yet: before the card", { user(u"u"_s, 0), card(u"R"_s, 1) }, { u"u"_s, u"s1"_s, u"R"_s },
            { u"s1"_s }, {} },
        { "no card: at the end", { user(u"u"_s, 0) }, { u"u"_s, u"s1"_s }, { u"s1"_s }, {} },
        { "its own copy listed", { user(u"u"_s, 0), mine, card(u"R"_s, 1) }, { u"u"_s, u"s1"_s, u"R"_s }, { u"s1"_s },
            {} },
        { "written 3 s before", { user(u"u"_s, 0), written(u"t"_s, u"\uFEFF Use the tests \n"_s, 57), card(u"R"_s, 1) },
            { u"u"_s, u"t"_s, u"R"_s }, {}, { u"t"_s } },
        { "undated transcript message", { written(u"t"_s, u"Use the tests"_s, std::nullopt), card(u"R"_s, 1) },
            { u"t"_s, u"R"_s }, {}, { u"t"_s } },
        { "written 6 s before: another message", { written(u"t"_s, u"Use the tests"_s, 54), card(u"R"_s, 1) },
            { u"t"_s, u"s1"_s, u"R"_s }, { u"s1"_s }, {} },
        { "other words", { written(u"t"_s, u"Use the docs"_s, 61), card(u"R"_s, 1) }, { u"t"_s, u"s1"_s, u"R"_s },
            { u"s1"_s }, {} },
    };
    for (const Case &c : cases) {
        const RunMessagePlacement::SteerPlacement placed
            = RunMessagePlacement::placeOptimisticSteerMessages(c.reread, { mine }, u"r"_s);
        EXPECT_EQ(ids(placed.messages), c.expected) << c.name;
        EXPECT_EQ(ids(placed.remaining), c.remaining) << c.name;
        QStringList confirmed;
        for (const auto &[kept, found] : placed.confirmed) {
            EXPECT_EQ(kept.id, mine.id) << c.name;
            confirmed.append(found.id);
        }
        EXPECT_EQ(confirmed, c.confirmed) << c.name;
    }
}
