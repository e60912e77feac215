#include "model/json_date.h"
#include "storage/detail/claude_transcript_parser.h"
#include "storage_test_support.h"

#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ClaudeStorageService;

namespace {

ClaudeThreadSummary thread(ClaudeThreadKind kind = ClaudeThreadKind::Primary, const QString &sessionID = u"S"_s)
{
    ClaudeThreadSummary summary;
    summary.id = sessionID;
    summary.sessionID = sessionID;
    summary.projectPath = u"/w/app"_s;
    summary.kind = kind;
    return summary;
}

TranscriptParseState parse(const QList<QByteArray> &records, const ClaudeThreadSummary &summary = thread(),
    TranscriptHistoryWindow window = {})
{
    TranscriptParseState state;
    for (const QByteArray &record : records)
        parseClaudeTranscript(QJsonDocument::fromJson(record).object(), summary, window, state);
    return state;
}

QByteArray user(const QString &text, const QString &uuid = u"u"_s, const char *timestamp = "2026-01-31T09:00:00Z")
{
    return QJsonDocument(
        QJsonObject{ { "type"_L1, "user"_L1 }, { "uuid"_L1, uuid }, { "timestamp"_L1, QLatin1StringView(timestamp) },
            { "message"_L1, QJsonObject{ { "role"_L1, "user"_L1 }, { "content"_L1, text } } } })
        .toJson(QJsonDocument::Compact);
}

QByteArray assistantText(const QString &text, const QString &messageID = u"msg_1"_s,
    const QString &stopReason = u"end_turn"_s, const char *timestamp = "2026-01-31T09:00:05Z")
{
    return QJsonDocument(
        QJsonObject{ { "type"_L1, "assistant"_L1 }, { "uuid"_L1, u"a-"_s + messageID },
            { "timestamp"_L1, QLatin1StringView(timestamp) },
            { "message"_L1,
                QJsonObject{ { "id"_L1, messageID }, { "role"_L1, "assistant"_L1 }, { "stop_reason"_L1, stopReason },
                    { "content"_L1, QJsonArray{ QJsonObject{ { "type"_L1, "text"_L1 }, { "text"_L1, text } } } } } } })
        .toJson(QJsonDocument::Compact);
}

QByteArray toolCall(const QString &toolID, const QString &name, const QString &path, const QString &messageID,
    const char *timestamp = "2026-01-31T09:00:01Z")
{
    return QJsonDocument(
        QJsonObject{ { "type"_L1, "assistant"_L1 }, { "uuid"_L1, u"t-"_s + toolID },
            { "timestamp"_L1, QLatin1StringView(timestamp) },
            { "message"_L1,
                QJsonObject{ { "id"_L1, messageID }, { "role"_L1, "assistant"_L1 }, { "stop_reason"_L1, "tool_use"_L1 },
                    { "content"_L1,
                        QJsonArray{ QJsonObject{ { "type"_L1, "tool_use"_L1 }, { "id"_L1, toolID }, { "name"_L1, name },
                            { "input"_L1, QJsonObject{ { "file_path"_L1, path } } } } } } } } })
        .toJson(QJsonDocument::Compact);
}

// The result of an Edit: a structured patch with the given numbers of removed and added lines.
QByteArray editResult(const QString &toolID, const QString &path, int deletions, int additions,
    const char *timestamp = "2026-01-31T09:00:02Z")
{
    QJsonArray lines;
    for (int index = 0; index < deletions; ++index)
        lines.append(u"-old %1"_s.arg(index));
    for (int index = 0; index < additions; ++index)
        lines.append(u"+new %1"_s.arg(index));
    const QJsonObject result{ { "filePath"_L1, path }, { "originalFile"_L1, "x"_L1 },
        { "structuredPatch"_L1,
            QJsonArray{ QJsonObject{ { "oldStart"_L1, 1 }, { "oldLines"_L1, deletions }, { "newStart"_L1, 1 },
                { "newLines"_L1, additions }, { "lines"_L1, lines } } } } };
    return QJsonDocument(QJsonObject{ { "type"_L1, "user"_L1 }, { "uuid"_L1, u"r-"_s + toolID },
                             { "timestamp"_L1, QLatin1StringView(timestamp) },
                             { "message"_L1,
                                 QJsonObject{ { "role"_L1, "user"_L1 },
                                     { "content"_L1,
                                         QJsonArray{ QJsonObject{ { "type"_L1, "tool_result"_L1 },
                                             { "tool_use_id"_L1, toolID }, { "content"_L1, "ok"_L1 } } } } } },
                             { "toolUseResult"_L1, result } })
        .toJson(QJsonDocument::Compact);
}

QStringList texts(const TranscriptParseState &state)
{
    QStringList result;
    for (const ChatMessage &message : state.messages)
        result.append(message.text);
    return result;
}

} // namespace

TEST(ClaudeTranscriptParser, SidechainRecordsCountOnlyInSubagentThreads)
{
    const QByteArray sidechain
        = R"({"type":"assistant","isSidechain":true,"uuid":"x","message":{"id":"m","content":"hi","usage":{"input_tokens":5}}})";
    const auto primary = parse({ sidechain });
    EXPECT_TRUE(primary.messages.isEmpty());
    EXPECT_EQ(primary.latestContextTokens, std::nullopt);
    const auto subagent = parse({ sidechain }, thread(ClaudeThreadKind::Subagent));
    EXPECT_EQ(texts(subagent), QStringList{ u"hi"_s });
    EXPECT_EQ(subagent.latestContextTokens, 5);
}

TEST(ClaudeTranscriptParser, SubagentSkipsRepeatedUUIDsButNotEmptyOnes)
{
    const auto state = parse(
        { user(u"one"_s, u"u1"_s), user(u"again"_s, u"u1"_s), user(u"two"_s, QString()), user(u"three"_s, QString()) },
        thread(ClaudeThreadKind::Subagent));
    EXPECT_EQ(texts(state), (QStringList{ u"one"_s, u"two"_s, u"three"_s }));
    const auto primary = parse({ user(u"one"_s, u"u1"_s), user(u"again"_s, u"u1"_s) });
    EXPECT_EQ(texts(primary), (QStringList{ u"one"_s, u"again"_s }));
    EXPECT_EQ(primary.messages[1].id, u"u1-1"_s);
}

TEST(ClaudeTranscriptParser, MessageIDsFromUUIDSessionAndCounter)
{
    TranscriptParseState state;
    state.messageCounter = 7;
    parseClaudeTranscript(jsonObject(R"({"type":"user","message":{"content":"no uuid"}})"), thread(), {}, state);
    parseClaudeTranscript(
        jsonObject(R"({"type":"user","uuid":"c1","isCompactSummary":true,"message":{"content":"summary"}})"), thread(),
        {}, state);
    parseClaudeTranscript(
        jsonObject(R"({"type":"system","subtype":"compact_boundary","uuid":"c2","content":"Conversation compacted"})"),
        thread(), {}, state);
    ASSERT_EQ(state.messages.size(), 3);
    EXPECT_EQ(state.messages[0].id, u"S-7-7"_s);
    EXPECT_EQ(state.messages[1].id, u"compact-c1-8"_s);
    EXPECT_EQ(state.messages[1].role, ChatMessage::Role::User);
    EXPECT_EQ(state.messages[2].id, u"compact-c2-9"_s);
    EXPECT_EQ(state.messages[2].role, ChatMessage::Role::System);
    EXPECT_EQ(state.messageCounter, 10);
    EXPECT_EQ(state.messages[0].timestamp, std::nullopt);
}

TEST(ClaudeTranscriptParser, UserRecordsThatAreNotConversation)
{
    const QList<QByteArray> hidden{
        R"({"type":"user","message":{"content":[{"type":"text","text":"look"},{"type":"tool_result","tool_use_id":"t","content":"x"}]}})",
        R"({"type":"user","isMeta":true,"message":{"content":"caveat"}})",
        user(u"<local-command-stdout>ok</local-command-stdout>"_s),
        user(u"<command-name>/clear</command-name> <command-args></command-args>"_s),
        user(u"[Request interrupted by user for tool use]"_s),
        user(u"<task-notification><task-id>b1</task-id><status>completed</status></task-notification>"_s),
        user(u"Clarification answer (Scope):\nWhich files?\n\nMy answer:  "_s),
        R"({"type":"system","subtype":"local_command","content":"<local-command-stdout>x</local-command-stdout>"})",
        R"({"type":"system","subtype":"api_error","level":"error","error":{"status":529}})",
        R"({"type":"assistant","message":{"id":"m","content":[{"type":"thinking","thinking":"hmm"}]}})",
    };
    for (const QByteArray &record : hidden) {
        const auto state = parse({ record });
        EXPECT_TRUE(state.messages.isEmpty()) << record.toStdString();
        EXPECT_EQ(state.messageCounter, 0) << record.toStdString();
        EXPECT_FALSE(state.openRun) << record.toStdString();
    }
}

TEST(ClaudeTranscriptParser, UserMessageBodyAttachmentsSkillsAndMode)
{
    const auto state = parse({ user(u"see these\n\nAttached files:\n/w/a.png\n\n/w/b.txt"_s, u"u1"_s),
        user(u"<corvane-gauntlet-loop>\nwork hard\n</corvane-gauntlet-loop>\n\nUser goal:\nship it"_s, u"u2"_s) });
    ASSERT_EQ(state.messages.size(), 2);
    EXPECT_EQ(state.messages[0].text, u"see these"_s);
    EXPECT_EQ(state.messages[0].attachmentPaths, (QStringList{ u"/w/a.png"_s, u"/w/b.txt"_s }));
    EXPECT_EQ(state.messages[1].text, u"ship it"_s);
    EXPECT_EQ(state.messages[1].executionMode, ChatExecutionMode::Gauntlet);
    EXPECT_EQ(state.messages[1].role, ChatMessage::Role::User);
}

// The answer to the agent's question reads as the user's own words, without the question sent
// around them.
TEST(ClaudeTranscriptParser, AClarificationAnswerIsTheUsersAnswer)
{
    const auto state = parse({ user(u"Clarification answer (Scope):\nWhich files?\n\nMy answer: all of them"_s) });
    ASSERT_EQ(state.messages.size(), 1);
    EXPECT_EQ(state.messages[0].role, ChatMessage::Role::User);
    EXPECT_EQ(state.messages[0].text, u"all of them"_s);
}

TEST(ClaudeTranscriptParser, RepeatOfARequestThatNeededApprovalShowsOnce)
{
    const auto state = parse({ user(u"Delete the  build folder"_s, u"u1"_s),
        assistantText(u"I can't: this action requires your APPROVAL.\nCommand: rm -rf build"_s, u"m1"_s),
        user(u"delete the build\nfolder"_s, u"u2"_s), user(u"Delete the build folder"_s, u"u3"_s) });
    EXPECT_EQ(texts(state),
        (QStringList{ u"Delete the  build folder"_s,
            u"I can't: this action requires your APPROVAL.\nCommand: rm -rf build"_s, u"Delete the build folder"_s }));
    EXPECT_FALSE(state.approvalRetryKey);
}

TEST(ClaudeTranscriptParser, RelayChatterIsHiddenInPrimaryThreads)
{
    const QString relay = u"<corvane-subagent-relay>\n<agent-id>agent-7</agent-id>\n<user-message>\nuse tabs\n"
                          "</user-message>\n</corvane-subagent-relay>\n\nImmediately call SendMessage"_s;
    const QList<QByteArray> records{ user(relay, u"u1"_s),
        assistantText(u"Message sent. I\u2019ll be notified when the agent responds."_s, u"m1"_s),
        user(u"<task-notification><task-id>agent-7</task-id><status>completed</status></task-notification>"_s, u"u2"_s),
        assistantText(u"The agent responded: tabs it is."_s, u"m2"_s),
        assistantText(u"The agent responded: this one shows."_s, u"m3"_s) };
    const auto state = parse(records);
    EXPECT_EQ(texts(state), QStringList{ u"The agent responded: this one shows."_s });
    EXPECT_EQ(state.pendingRelayAcknowledgements, 0);
    EXPECT_EQ(state.pendingRelayResponses, 0);
    EXPECT_TRUE(state.relayedAgentIDs.contains(u"agent-7"_s));
}

TEST(ClaudeTranscriptParser, HistoryWindowDropsTheOldestInBatches)
{
    QList<QByteArray> records;
    for (int index = 0; index < 1601; ++index)
        records.append(user(u"m%1"_s.arg(index), u"u%1"_s.arg(index)));
    const auto bounded = parse(records, thread(), { 1600, 120 });
    EXPECT_EQ(bounded.messages.size(), 1481);
    EXPECT_EQ(bounded.hiddenMessageCount, 120);
    EXPECT_EQ(bounded.messages.first().text, u"m120"_s);
    EXPECT_EQ(bounded.messages.last().id, u"u1600-1600"_s);
    const auto unbounded = parse(records);
    EXPECT_EQ(unbounded.messages.size(), 1601);
    EXPECT_EQ(unbounded.hiddenMessageCount, 0);
}

TEST(ClaudeTranscriptParser, TurnWithoutEditsYieldsNoRun)
{
    const auto answer = parse({ user(u"hi"_s), assistantText(u"Hello."_s) });
    EXPECT_EQ(texts(answer), (QStringList{ u"hi"_s, u"Hello."_s }));
    EXPECT_TRUE(answer.runs.isEmpty());
    EXPECT_EQ(answer.messages[1].sourceAssistantMessageID, u"msg_1"_s);

    const auto read = parse({ toolCall(u"t1"_s, u"Read"_s, u"/w/app/a"_s, u"m1"_s) });
    EXPECT_FALSE(read.openRun);
    EXPECT_TRUE(read.toolCallingAssistantMessageIDs.contains(HashedText(u"m1"_s)));
    const auto patch = parse({ toolCall(u"t1"_s, u"apply_patch"_s, u"/w/app/a"_s, u"m1"_s) });
    ASSERT_TRUE(patch.openRun);
    EXPECT_EQ(patch.openRun->startedAt, QDateTime::fromString(u"2026-01-31T09:00:01Z"_s, Qt::ISODate));
}

TEST(ClaudeTranscriptParser, EditingTurnBecomesACompletedRun)
{
    const auto state
        = parse({ user(u"fix it"_s), toolCall(u"t1"_s, u"Edit"_s, u"src/b.c"_s, u"m1"_s, "2026-01-31T09:00:01Z"),
            editResult(u"t1"_s, u"src/b.c"_s, 2, 10, "2026-01-31T09:00:02Z"),
            toolCall(u"t2"_s, u"Edit"_s, u"src/b.c"_s, u"m2"_s, "2026-01-31T09:00:03Z"),
            editResult(u"t2"_s, u"src/b.c"_s, 7, 3, "2026-01-31T09:00:04Z"),
            toolCall(u"t3"_s, u"Write"_s, u"/w/app/A.txt"_s, u"m3"_s, "2026-01-31T09:00:05Z"),
            editResult(u"t3"_s, u"/w/app/A.txt"_s, 0, 1, "2026-01-31T09:00:06Z"),
            assistantText(u"Fixed both."_s, u"m4"_s, u"end_turn"_s, "2026-01-31T09:00:09.500Z") });
    ASSERT_EQ(state.runs.size(), 1);
    EXPECT_FALSE(state.openRun);
    const AgentRunRecord &run = state.runs.first();
    EXPECT_EQ(run.id, u"transcript-m4"_s);
    EXPECT_EQ(run.runID, run.id);
    EXPECT_EQ(run.messageID, run.id);
    EXPECT_EQ(run.assistantMessageID, state.messages.last().sourceAssistantMessageID);
    EXPECT_EQ(run.sessionID, u"S"_s);
    EXPECT_EQ(run.status, AgentRunStatus::Completed);
    EXPECT_EQ(run.durationSeconds, 8.5);
    EXPECT_EQ(run.finalSummary, u"Fixed both."_s);
    EXPECT_EQ(run.currentActivity, AgentActivityLabel::Summarizing);
    EXPECT_EQ(run.activityHistory, (QList{ AgentActivityLabel::Editing, AgentActivityLabel::Summarizing }));
    // Repeated edits of one file keep the largest counts; files sort case-insensitively.
    EXPECT_EQ(run.editedFiles,
        (QList<AgentRunEditedFile>{ { u"/w/app/A.txt"_s, 1, 0, false }, { u"/w/app/src/b.c"_s, 10, 7, false } }));
    EXPECT_EQ(run.fileSummary, (AgentRunSummary{ 2, 11, 7 }));
    ASSERT_TRUE(run.persistedInlineDiffLinesByPath);
    EXPECT_EQ(run.persistedInlineDiffLinesByPath->value(u"/w/app/src/b.c"_s).size(), 10); // the later edit's rows
}

TEST(ClaudeTranscriptParser, LargeEditsAreNotRenderedInline)
{
    TranscriptRunAccumulator run;
    mergeEditedFile({ u"/a"_s, 700, 501, {} }, run);
    mergeEditedFile({ u"/b"_s, 700, 500, {} }, run);
    EXPECT_TRUE(run.editedFilesByPath[u"/a"_s].tooLargeToRenderInline);
    EXPECT_FALSE(run.editedFilesByPath[u"/b"_s].tooLargeToRenderInline);
}

TEST(ClaudeTranscriptParser, RunTimesWithoutOrBackwardsTimestamps)
{
    const auto backwards = parse({ toolCall(u"t1"_s, u"Edit"_s, u"/w/a"_s, u"m1"_s, "2026-01-31T10:00:00Z"),
        editResult(u"t1"_s, u"/w/a"_s, 1, 1), assistantText(u"ok"_s, u"m2"_s, u"end_turn"_s, "2026-01-31T09:00:00Z") });
    ASSERT_EQ(backwards.runs.size(), 1);
    EXPECT_EQ(backwards.runs[0].durationSeconds, 0.0);

    const auto undated = parse({ R"({"type":"assistant","message":{"id":"m1","content":[{"type":"tool_use","id":"t1",
        "name":"Edit","input":{"file_path":"/w/a"}}]}})" });
    ASSERT_TRUE(undated.openRun);
    EXPECT_EQ(undated.openRun->startedAt, JsonDate::distantPast());
}

TEST(ClaudeTranscriptParser, ToolUseWithoutIDPairsWithNothing)
{
    const auto state = parse({ R"({"type":"assistant","message":{"id":"m1","content":[{"type":"tool_use",
            "name":"Read","input":{"file_path":"/w/a"}}]}})",
        R"({"type":"user","message":{"content":[{"type":"tool_result","content":"The file has been updated successfully."}]}})" });
    ASSERT_EQ(state.toolUsesByID.size(), 1);
    EXPECT_EQ(state.toolUsesByID.begin().key().text.size(), 36);
    EXPECT_FALSE(state.openRun);
}

TEST(ClaudeTranscriptParser, SubagentRunLogsAndSynthesisedID)
{
    const auto summary = thread(ClaudeThreadKind::Subagent, u"ab-cd_ef12345678"_s);
    const auto state = parse(
        {
            R"({"type":"assistant","uuid":"1","timestamp":"2026-01-31T09:00:00Z","message":{"content":[
                {"type":"thinking","thinking":"Look at the README.\n\n  look  at the readme.\r\nThen answer."},
                {"type":"tool_use","id":"t1","name":"Read","input":{"file_path":"/w/README.md"}},
                {"type":"tool_use","id":"t2","name":"Read","input":{"file_path":"/x/readme.md"}}]}})",
            R"({"type":"progress","uuid":"2","timestamp":"2026-01-31T09:00:04Z","data":{"type":"hook_progress",
                "hookEvent":"SubagentStop","hookName":"SubagentStop"}})",
        },
        summary);
    ASSERT_EQ(state.runs.size(), 1);
    const AgentRunRecord &run = state.runs.first();
    const qint64 startMs = QDateTime::fromString(u"2026-01-31T09:00:00Z"_s, Qt::ISODate).toMSecsSinceEpoch();
    EXPECT_EQ(run.id, u"transcript-subagent-abcdef12-%1"_s.arg(startMs));
    EXPECT_EQ(run.finalSummary, u"Completed"_s);
    EXPECT_EQ(run.activityHistory, (QList{ AgentActivityLabel::Exploring, AgentActivityLabel::Summarizing }));
    QStringList lines;
    QSet<QString> ids;
    for (const AgentRunLogEntry &entry : run.logEntries) {
        lines.append(entry.text);
        ids.insert(entry.id);
        // Random UUIDs, upper-case without braces as stored runs have them.
        const QUuid id = QUuid::fromString(entry.id);
        EXPECT_EQ(id.version(), QUuid::Random) << entry.id.toStdString();
        EXPECT_EQ(id.variant(), QUuid::DCE) << entry.id.toStdString();
        EXPECT_EQ(entry.id, id.toString(QUuid::WithoutBraces).toUpper());
    }
    EXPECT_EQ(ids.size(), run.logEntries.size());
    EXPECT_EQ(lines.size(), 3);
    for (const QString &line : { u"Look at the README."_s, u"Then answer."_s, u"Reading README.md"_s })
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
    // Milestones compare as the timeline does: "Reading readme.md" repeats "Reading README.md".
    EXPECT_EQ(lines.count(u"Reading readme.md"_s), 0);
    EXPECT_EQ(texts(state), QStringList{});

    TranscriptRunAccumulator symbols = TranscriptRunAccumulator::startingAt(std::nullopt);
    EXPECT_EQ(transcriptRunAssistantMessageID(symbols, true, u"-_-"_s),
        u"subagent-session-%1"_s.arg(JsonDate::distantPast().toMSecsSinceEpoch()));
    EXPECT_EQ(transcriptRunAssistantMessageID(symbols, false, u"-_-"_s), QString());
}

TEST(ClaudeTranscriptParser, UnfinishedRunIsStillWorking)
{
    TranscriptRunAccumulator run = TranscriptRunAccumulator::startingAt(QDateTime::fromSecsSinceEpoch(100, Qt::UTC));
    run.finishedAt = QDateTime::fromSecsSinceEpoch(200, Qt::UTC);
    const auto exploring = finishTranscriptRun(run, u"S"_s, true, false);
    ASSERT_TRUE(exploring);
    EXPECT_EQ(exploring->status, AgentRunStatus::Running);
    EXPECT_EQ(exploring->finishedAt, run.startedAt);
    EXPECT_EQ(exploring->durationSeconds, std::nullopt);
    EXPECT_EQ(exploring->activityHistory, QList{ AgentActivityLabel::Exploring });
    EXPECT_FALSE(finishTranscriptRun(run, u"S"_s, false, true)); // no id and nothing edited

    mergeEditedFile({ u"/a"_s, 1, 0, {} }, run);
    run.finalAssistantMessageID = u"  m9 "_s;
    const auto editing = finishTranscriptRun(run, u"S"_s, false, false);
    ASSERT_TRUE(editing);
    EXPECT_EQ(editing->id, u"transcript-m9"_s);
    EXPECT_EQ(editing->currentActivity, AgentActivityLabel::Editing);
    EXPECT_EQ(editing->finalSummary, u"Edited a (+1 -0)"_s);
    EXPECT_EQ(editing->persistedInlineDiffLinesByPath, std::nullopt);
}
