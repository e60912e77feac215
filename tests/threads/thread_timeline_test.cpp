#include "runs_test_support.h"
#include "threads/thread_timeline.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace RunsTest;
using ThreadTimeline::interleaveAgentRunMessages;

namespace {

const QString session = u"session-1"_s;

ChatMessage message(const QString &id, ChatMessage::Role role, const QString &text, double seconds)
{
    ChatMessage made;
    made.id = id;
    made.role = role;
    made.text = text;
    made.timestamp = at(seconds);
    return made;
}

ChatMessage answer(const QString &id, const QString &text, double seconds, std::optional<QString> source = {})
{
    ChatMessage made = message(id, ChatMessage::Role::Assistant, text, seconds);
    made.sourceAssistantMessageID = std::move(source);
    return made;
}

AgentRunRecord run(const QString &runID, double started, double finished, const QString &summary)
{
    AgentRunRecord record;
    record.id = runID.trimmed().isEmpty() ? u"record-"_s + runID : runID;
    record.runID = runID;
    record.startedAt = at(started);
    record.finishedAt = at(finished);
    record.finalSummary = summary;
    return record;
}

// Each message as "id:kind", with the run id for agent-run messages.
QStringList outline(const QList<ChatMessage> &messages)
{
    QStringList lines;
    for (const ChatMessage &item : messages) {
        if (const AgentRunRecord *record = item.agentRun())
            lines.append(item.id + u":run "_s + record->runID.trimmed());
        else
            lines.append(item.id + u':' + rawValue(item.role));
    }
    return lines;
}

} // namespace

TEST(ThreadTimeline, WithoutRecordsTheMessagesStayAsTheyAre)
{
    const QList<ChatMessage> messages{ message(u"u1"_s, ChatMessage::Role::User, u"Fix it"_s, 0),
        answer(u"a1"_s, u"Done"_s, 10, u"msg_1"_s) };
    EXPECT_EQ(interleaveAgentRunMessages(messages, {}, session), messages);
}

TEST(ThreadTimeline, OnlyPlainAnswersAndRunCardsTakeRuns)
{
    const QString summary = u"Refactored the parser and all tests pass."_s;
    QList<ChatMessage> untouchable{
        message(u"u1"_s, ChatMessage::Role::User, summary, 0),
        message(u"s1"_s, ChatMessage::Role::System, summary, 1),
        message(u"p1"_s, ChatMessage::Role::Progress, summary, 2),
    };
    const QList<ChatMessage::DisplayKind> kinds{ ChatMessage::ToolCall{ u"Bash"_s, u"ls"_s },
        ChatMessage::ToolResult{ summary }, ChatMessage::PermissionRequest{ u"rm"_s, {}, false },
        ChatMessage::TaskNotification{} };
    for (const auto &kind : kinds) {
        ChatMessage other = answer(u"k"_s + QString::number(untouchable.size()), summary, 3);
        other.displayKind = kind;
        untouchable.append(other);
    }
    ChatMessage narration = answer(u"n1"_s, summary, 4);
    narration.isInterimNarration = true;
    untouchable.append(narration);

    const QList<ChatMessage> result
        = interleaveAgentRunMessages(untouchable, { run(u"r1"_s, 0, 60, summary) }, session);
    ASSERT_EQ(result.size(), untouchable.size() + 1) << "the run no message took is inserted";
    EXPECT_EQ(result.mid(0, 1), untouchable.mid(0, 1));
    EXPECT_EQ(result.mid(2), untouchable.mid(1));
    EXPECT_EQ(result[1].id, u"agent-run-r1"_s);
}

TEST(ThreadTimeline, AnswersOfOneRunBecomeOneRunMessage)
{
    AgentRunRecord record = run(u"r1"_s, 1, 40, QString());
    record.assistantMessageID = u"msg_1"_s;
    record.messageID = u"stale-id"_s;
    const QList<ChatMessage> messages{ message(u"u1"_s, ChatMessage::Role::User, u"Fix it"_s, 0),
        answer(u"a1"_s, u"First part."_s, 10, u"msg_1"_s), answer(u"a2"_s, u"Second part."_s, 20, u" msg_1"_s),
        answer(u"a3"_s, u"Unrelated remark"_s, 30) };

    const QList<ChatMessage> result = interleaveAgentRunMessages(messages, { record }, session);
    EXPECT_EQ(outline(result), (QStringList{ u"u1:user"_s, u"a1:run r1"_s, u"a3:assistant"_s }));
    const AgentRunRecord &placed = *result[1].agentRun();
    EXPECT_EQ(result[1].timestamp, at(10));
    EXPECT_EQ(result[1].text, u"First part.\n\nSecond part."_s);
    EXPECT_EQ(placed.finalSummary, result[1].text);
    EXPECT_EQ(placed.messageID, u"a1"_s);
    EXPECT_EQ(placed.sessionID, session);
    ASSERT_EQ(placed.logEntries.size(), 1);
    EXPECT_EQ(placed.logEntries[0].kind, AgentRunLogKind::Milestone);
    EXPECT_EQ(placed.logEntries[0].text, u"Second part."_s);
    EXPECT_EQ(placed.logEntries[0].timestamp, at(20));
    EXPECT_EQ(result[2], messages[3]);

    // The same text folded twice is noted once.
    QList<ChatMessage> repeated = messages;
    repeated.insert(3, answer(u"a2b"_s, u"second PART."_s, 25, u"msg_1"_s));
    EXPECT_EQ(interleaveAgentRunMessages(repeated, { record }, session)[1].agentRun()->logEntries.size(), 1);
}

TEST(ThreadTimeline, RunCardsMergeWithTheirStoredRecord)
{
    const QString summary = u"Renamed the module and updated every import."_s;
    AgentRunRecord stored = run(u"r1"_s, 1, 50, summary);
    stored.logEntries.append(AgentRunLogEntry{ u"l1"_s, at(2), AgentRunLogKind::Command, u"git mv"_s, {} });
    AgentRunRecord carried = run(u"r1"_s, 1, 50, summary);
    carried.sessionID = u"old"_s;

    ChatMessage card = answer(u"card"_s, summary, 50);
    card.displayKind = ChatMessage::AgentRun{ carried };
    ChatMessage strangerCard = answer(u"stranger"_s, u"Something else entirely"_s, 60);
    strangerCard.displayKind = ChatMessage::AgentRun{ run(u"r9"_s, 55, 60, u"Something else entirely"_s) };

    const QList<ChatMessage> result = interleaveAgentRunMessages({ card, strangerCard }, { stored }, session);
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result[0].agentRun()->logEntries, stored.logEntries);
    EXPECT_EQ(result[0].agentRun()->sessionID, session);
    EXPECT_EQ(result[0].agentRun()->messageID, u"card"_s);
    EXPECT_EQ(result[1], strangerCard) << "a card matching no unplaced record stays as it is";
}

TEST(ThreadTimeline, LeftoverRunsGetFreeIdsAndTheirPlaceInTime)
{
    AgentRunRecord first = run(u"r1"_s, 10, 20, u"Alpha run summary text"_s);
    first.messageID = u"m1"_s; // taken by the user message
    AgentRunRecord second = run(u" r2 "_s, 30, 40, u"Bravo run summary text"_s);
    AgentRunRecord third = run(u"r3"_s, 50, 60, u"Charlie run summary text"_s);
    third.messageID = u"agent-run-r2"_s;
    AgentRunRecord fourth = run(u" "_s, 70, 80, u"Delta run summary text"_s);
    fourth.id = u" r4 "_s;

    const QList<ChatMessage> messages{ message(u"m1"_s, ChatMessage::Role::User, u"Go"_s, 0),
        message(u"agent-run-r2"_s, ChatMessage::Role::System, u"Unmatched"_s, 500) };
    const QList<ChatMessage> result = interleaveAgentRunMessages(messages, { fourth, third, second, first }, session);
    EXPECT_EQ(outline(result),
        (QStringList{ u"m1:user"_s, u"m1-2:run r1"_s, u"agent-run-r2-2:run r2"_s, u"agent-run-r2-3:run r3"_s,
            u"agent-run-r4:run "_s, u"agent-run-r2:system"_s }));
    EXPECT_EQ(result[1].timestamp, at(20)) << "a leftover run is dated by its finish";
    EXPECT_EQ(result[1].agentRun()->sessionID, session);

    // Equal record dates, no user message nearby: inserted in the order of their run ids, the
    // second placed after the first.
    const QList<ChatMessage> later{ answer(u"late"_s, u"Unmatched"_s, 1000) };
    const QList<ChatMessage> tied = interleaveAgentRunMessages(later,
        { run(u"b"_s, 400, 500, u"Bravo tied summary"_s), run(u"a"_s, 400, 500, u"Alpha tied summary"_s) }, session);
    EXPECT_EQ(outline(tied), (QStringList{ u"agent-run-a:run a"_s, u"agent-run-b:run b"_s, u"late:assistant"_s }));
}

// Three cut answers that read alike, none of them in the transcript: the second run, cut by the
// third message, and the third, stopped at once, end within the same second (the run files keep
// whole seconds). Each card stands under the message that began its run, whichever run id sorts first.
TEST(ThreadTimeline, RunsEndedInTheSameSecondFollowTheMessagesThatBeganThem)
{
    const QString cut = u"I looked at every change"_s;
    const QList<ChatMessage> messages{ message(u"u1"_s, ChatMessage::Role::User, u"What changed?"_s, 1.8),
        message(u"u2"_s, ChatMessage::Role::User, u"And in the tests?"_s, 4.2),
        message(u"u3"_s, ChatMessage::Role::User, u"Only the failing ones"_s, 4.7) };
    for (const auto &[second, third] : { std::pair(u"B2"_s, u"A3"_s), std::pair(u"A2"_s, u"B3"_s) }) {
        const QList<AgentRunRecord> records{ run(u"R1"_s, 0, 3, cut), run(second, 3, 4, cut), run(third, 4, 4, cut) };
        EXPECT_EQ(outline(interleaveAgentRunMessages(messages, records, session)),
            (QStringList{ u"u1:user"_s, u"agent-run-R1:run R1"_s, u"u2:user"_s,
                u"agent-run-"_s + second + u":run "_s + second, u"u3:user"_s,
                u"agent-run-"_s + third + u":run "_s + third }))
            << second.toStdString();
    }
}

TEST(ThreadTimeline, ARunPlacedOnAnAnswerIsNotInsertedAgain)
{
    const QString summary = u"Added the settings page with its tests."_s;
    AgentRunRecord stored = run(u"r1"_s, 1, 30, summary);
    AgentRunRecord fromTranscript = run(u"transcript-r1"_s, 1, 31, summary);
    fromTranscript.assistantMessageID = u"msg_9"_s;
    const QList<ChatMessage> messages{ message(u"u1"_s, ChatMessage::Role::User, u"Add settings"_s, 0),
        answer(u"a1"_s, summary, 30, u"msg_9"_s) };
    const QList<ChatMessage> result = interleaveAgentRunMessages(messages, { stored, fromTranscript }, session);
    EXPECT_EQ(outline(result), (QStringList{ u"u1:user"_s, u"a1:run transcript-r1"_s }));
}

// The same question asked twice gets the same answer twice, a minute apart. Each run keeps its
// own answer however the records know their answers, and an answer whose run left no record is
// still shown in its own turn.
TEST(ThreadTimeline, TheSameAnswerTwiceStaysTwoTurns)
{
    const QString same = u"The notes folder holds three files about the release."_s;
    const QString firstRun = u"0B5E3C61-6F0B-4E0C-9A39-3E7A4E1B2D01"_s;
    const QString secondRun = u"7C1D2E43-1A2B-4C3D-8E9F-0A1B2C3D4E02"_s;
    const QList<ChatMessage> messages{ message(u"u1"_s, ChatMessage::Role::User, u"What is in the notes?"_s, 0),
        answer(u"a1"_s, same, 10, u"msg_1"_s),
        message(u"u2"_s, ChatMessage::Role::User, u"What is in the notes?"_s, 60),
        answer(u"a2"_s, same, 70, u"msg_2"_s), message(u"u3"_s, ChatMessage::Role::User, u"Thanks"_s, 120),
        answer(u"a3"_s, u"You are welcome."_s, 125, u"msg_3"_s) };

    struct Case {
        const char *name;
        bool withAssistantIDs;
        bool secondRecordKept;
        QStringList expected;
    };
    const QStringList bothRuns{ u"u1:user"_s, u"a1:run "_s + firstRun, u"u2:user"_s, u"a2:run "_s + secondRun,
        u"u3:user"_s, u"a3:assistant"_s };
    const Case cases[] = {
        { "RecordsKnowTheirAnswers", true, true, bothRuns },
        { "RecordsKnowOnlyTheirWords", false, true, bothRuns },
        { "TheSecondRunLeftNoRecord", true, false,
            { u"u1:user"_s, u"a1:run "_s + firstRun, u"u2:user"_s, u"a2:assistant"_s, u"u3:user"_s,
                u"a3:assistant"_s } },
    };
    for (const Case &testCase : cases) {
        AgentRunRecord first = run(firstRun, 1, 12, same);
        AgentRunRecord second = run(secondRun, 61, 72, same);
        first.messageID = u"live-1"_s;
        second.messageID = u"live-2"_s;
        if (testCase.withAssistantIDs) {
            first.assistantMessageID = u"msg_1"_s;
            second.assistantMessageID = u"msg_2"_s;
        }
        QList<AgentRunRecord> records{ first };
        if (testCase.secondRecordKept)
            records.append(second);
        const QList<ChatMessage> result = interleaveAgentRunMessages(messages, records, session);
        EXPECT_EQ(outline(result), testCase.expected) << testCase.name;
        for (const ChatMessage &shown : result) {
            if (shown.id == u"a1"_s || shown.id == u"a2"_s) {
                EXPECT_EQ(shown.text, same) << testCase.name << " " << shown.id.toStdString();
            }
        }
    }
}
