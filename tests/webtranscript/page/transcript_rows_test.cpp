#include "page_fixtures.h"
#include "ui/webtranscript/transcript_rows.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace PageFixtures;
using TranscriptRows::transcriptRows;

namespace {

QStringList ids(const QList<ChatMessage> &rows)
{
    QStringList list;
    for (const ChatMessage &row : rows)
        list.append(row.id);
    return list;
}

QStringList assistantLog(const ChatMessage &row)
{
    QStringList lines;
    for (const AgentRunLogEntry &entry : row.agentRun()->logEntries) {
        if (entry.kind == AgentRunLogKind::AssistantText)
            lines.append(entry.text);
    }
    return lines;
}

ChatMessage narration(const QString &id, const QString &text)
{
    return assistant(id, text);
}

} // namespace

TEST(TranscriptRows, DropsWhatCarriesNothingForTheReader)
{
    ChatMessage toolResult = assistant(u"T"_s, u"No response requested."_s);
    toolResult.displayKind = ChatMessage::ToolResult{ u"No response requested."_s };
    AgentRunRecord hidden = record(u"hidden"_s);
    hidden.showsInlineChatDisplay = false;
    const QList<ChatMessage> rows = transcriptRows(
        {
            assistant(u"A1"_s, u"  no response requested  \n"_s),
            assistant(u"A2"_s, u"No Response Requested."_s),
            user(u"U1"_s, u"no response requested"_s),
            toolResult,
            user(u"U2"_s, u"<local-command-stdout>done</local-command-stdout>"_s),
            user(u"U3"_s, u"<command-name>/cost</command-name>\n<command-args></command-args>"_s),
            runMessage(u"R"_s, hidden),
        },
        {});
    EXPECT_EQ(ids(rows), (QStringList{ u"U1"_s, u"T"_s }));
}

TEST(TranscriptRows, NarrationBeforeARunFoldsIntoItsLog)
{
    AgentRunRecord run = record(u"run1"_s);
    run.logEntries.append({ u"L"_s, started, AgentRunLogKind::AssistantText, u"Let me  check the PARSER."_s, {} });
    const QList<ChatMessage> rows = transcriptRows(
        {
            user(u"U"_s, u"Fix it"_s),
            narration(u"N1"_s, u"Let me check the parser."_s),
            narration(u"N2"_s, u"I'll run the tests."_s),
            narration(u"N3"_s, u"I'll run the tests."_s),
            runMessage(u"R"_s, run),
        },
        {});
    ASSERT_EQ(ids(rows), (QStringList{ u"U"_s, u"R"_s }));
    EXPECT_EQ(assistantLog(rows[1]), (QStringList{ u"Let me  check the PARSER."_s, u"I'll run the tests."_s }))
        << "a line the log holds up to case and spacing, or one seen already, is not added again";
}

TEST(TranscriptRows, InterimNarrationOfTwoLinesIsOneLogEntry)
{
    ChatMessage interim = assistant(u"I"_s, u"First line\nsecond line"_s);
    interim.isInterimNarration = true;
    const QList<ChatMessage> rows = transcriptRows({ interim, runMessage(u"R"_s, record(u"run1"_s)) }, {});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(assistantLog(rows[0]), QStringList{ u"First line\nsecond line"_s });
}

TEST(TranscriptRows, NarrationAfterARunAttachesOnlyToALiveOne)
{
    const QList<ChatMessage> finished = transcriptRows(
        { runMessage(u"R"_s, record(u"run1"_s)), narration(u"N"_s, u"Let me look."_s), assistant(u"A"_s, u"Done."_s) },
        {});
    EXPECT_EQ(ids(finished), (QStringList{ u"R"_s, u"N"_s, u"A"_s }));

    const QList<ChatMessage> live
        = transcriptRows({ runMessage(u"R"_s, record(u"run1"_s, AgentRunStatus::Running)), user(u"U"_s, u"Also this"_s),
                             narration(u"N"_s, u"Let me look."_s) },
            {});
    ASSERT_EQ(ids(live), (QStringList{ u"R"_s, u"U"_s }));
    EXPECT_EQ(assistantLog(live[0]), QStringList{ u"Let me look."_s });

    // The live map overrides the record's status.
    const QList<ChatMessage> notLive = transcriptRows(
        { runMessage(u"R"_s, record(u"run1"_s, AgentRunStatus::Running)), narration(u"N"_s, u"Let me look."_s) },
        { { u"run1"_s, false } });
    EXPECT_EQ(ids(notLive), (QStringList{ u"R"_s, u"N"_s }));
}

TEST(TranscriptRows, OnlyTheNewestPlanStays)
{
    AgentRunRecord first = record(u"plan1"_s, AgentRunStatus::Completed, started);
    first.isPlanRun = true;
    first.planFilePath = u"/repo/plan.md"_s;
    AgentRunRecord second = record(u"plan2"_s, AgentRunStatus::Completed, started.addSecs(60));
    second.planFilePath = u"/repo/plan.md"_s;
    const QList<ChatMessage> rows = transcriptRows({ user(u"U1"_s, u"Plan it"_s), runMessage(u"P1"_s, first),
                                                       user(u"U2"_s, u"Again"_s), runMessage(u"P2"_s, second) },
        {});
    EXPECT_EQ(ids(rows), (QStringList{ u"U1"_s, u"U2"_s, u"P2"_s })) << "a run that recorded a plan file is a plan";

    // A plan-mode run that wrote no plan (a question, a reply to its answer) keeps its answer in
    // place when the next one comes, plan or not.
    AgentRunRecord reply = record(u"reply"_s, AgentRunStatus::Completed, started.addSecs(30));
    reply.isPlanRun = true;
    reply.hadPlanQuestions = true;
    const QList<ChatMessage> replied
        = transcriptRows({ user(u"U1"_s, u"Pick one"_s), runMessage(u"Q"_s, reply), user(u"U2"_s, u"Make a plan"_s),
                             runMessage(u"P2"_s, second) },
            {});
    EXPECT_EQ(ids(replied), (QStringList{ u"U1"_s, u"Q"_s, u"U2"_s, u"P2"_s }));

    // An ordinary run that edits a README is no plan: it overtakes nothing and is never dropped.
    AgentRunRecord readme = record(u"run3"_s, AgentRunStatus::Completed, started.addSecs(90));
    readme.editedFiles = { { u"/repo/README.md"_s, 1, 0, false } };
    const QList<ChatMessage> edited
        = transcriptRows({ user(u"U1"_s, u"Plan it"_s), runMessage(u"P1"_s, first), user(u"U2"_s, u"Fix the README"_s),
                             runMessage(u"R3"_s, readme) },
            {});
    EXPECT_EQ(ids(edited), (QStringList{ u"U1"_s, u"P1"_s, u"U2"_s, u"R3"_s }));

    ChatMessage answer = user(u"U3"_s, u"Here is my Clarification Answer"_s);
    answer.timestamp = started.addSecs(120);
    const QList<ChatMessage> answered = transcriptRows(
        { user(u"U1"_s, u"Plan it"_s), runMessage(u"P1"_s, first), runMessage(u"P2"_s, second), answer }, {});
    EXPECT_EQ(ids(answered), (QStringList{ u"U1"_s, u"U3"_s }));
}

TEST(TranscriptRows, AnAnswerThatRepeatsTheRunBeforeItIsDropped)
{
    const QString summary = u"I updated the parser so that quoted paths are read whole, and added a test."_s;
    AgentRunRecord changed = record(u"run1"_s);
    changed.finalSummary = summary;
    changed.assistantMessageID = u"msg_1"_s;
    changed.fileSummary.files = 1;
    AgentRunRecord unchanged = changed;
    unchanged.fileSummary.files = 0;

    ChatMessage echo = assistant(u"A"_s, u"quoted paths are read whole, and added a"_s);
    ChatMessage shortOwn = assistant(u"S"_s, u"Done, all tests pass."_s);
    shortOwn.sourceAssistantMessageID = u" msg_1 "_s;
    ChatMessage shortOther = assistant(u"O"_s, u"Done, all tests pass."_s);

    EXPECT_EQ(ids(transcriptRows({ runMessage(u"R"_s, changed), echo }, {})), QStringList{ u"R"_s })
        << "contained in the summary";
    EXPECT_EQ(ids(transcriptRows({ runMessage(u"R"_s, changed), shortOwn }, {})), QStringList{ u"R"_s })
        << "a short answer from the run's own message";
    EXPECT_EQ(ids(transcriptRows({ runMessage(u"R"_s, changed), shortOther }, {})), (QStringList{ u"R"_s, u"O"_s }));
    EXPECT_EQ(ids(transcriptRows({ runMessage(u"R"_s, unchanged), echo }, {})), (QStringList{ u"R"_s, u"A"_s }))
        << "a run without file changes hides nothing";
    EXPECT_EQ(ids(transcriptRows({ runMessage(u"R"_s, changed), user(u"U"_s, u"Next"_s), echo }, {})),
        (QStringList{ u"R"_s, u"U"_s, u"A"_s }))
        << "never compared with a run of an earlier turn";
}
