#include "storage/detail/claude_transcript_parser.h"
#include "storage/thread_message_loader.h"
#include "storage_test_support.h"
#include "test_environment.h"

#include <QJsonArray>
#include <QLocale>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ClaudeStorageService;

namespace {

// Notices write their counts in the current locale; these tests read them in English.
class ThreadMessageLoader : public testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(m_locale); }

private:
    QLocale m_locale;
};

// One user record of `size` bytes (with its line feed) when that is more than its bare length.
QByteArray userLine(int index, int size = 0)
{
    const auto line = [index](qsizetype padding) {
        const QString text = u"message %1 "_s.arg(index) + QString(padding, u'x');
        return QJsonDocument(QJsonObject{ { "type"_L1, "user"_L1 }, { "uuid"_L1, u"u%1"_s.arg(index) },
                                 { "message"_L1, QJsonObject{ { "role"_L1, "user"_L1 }, { "content"_L1, text } } } })
                   .toJson(QJsonDocument::Compact)
            + '\n';
    };
    const QByteArray bare = line(0);
    return bare.size() < size ? line(size - bare.size()) : bare;
}

ClaudeThreadSummary claudeThread(const QByteArray &content, ClaudeThreadKind kind = ClaudeThreadKind::Primary)
{
    ClaudeThreadSummary thread;
    thread.id = u"S"_s;
    thread.sessionID = u"S"_s;
    thread.projectPath = u"/w"_s;
    thread.kind = kind;
    thread.transcriptPath
        = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/.claude/projects/-w/S.jsonl"_s, content);
    return thread;
}

ThreadMessageLoadOptions windowed(qint64 tailWindowBytes)
{
    ThreadMessageLoadOptions options = ThreadMessageLoadOptions::liveReload();
    options.tailWindowBytes = tailWindowBytes;
    return options;
}

QByteArray compactLine(const QJsonObject &record)
{
    return QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
}

// A long conversation whose state crosses many lines: runs that open on an edit and end turns
// later, tool results that name the tool call of an earlier line, approval replies answered by a
// repeated prompt, subagent records written twice far apart, bookkeeping lines, lines that only Qt
// reads, and a few lines far longer than the rest.
QByteArray longConversation()
{
    QByteArray content;
    for (int turn = 0; turn < 120; ++turn) {
        const auto at = [turn](int second) {
            return u"2026-01-31T%1:%2:%3Z"_s.arg(9 + turn / 60, 2, 10, QChar(u'0'))
                .arg(turn % 60, 2, 10, QChar(u'0'))
                .arg(second, 2, 10, QChar(u'0'));
        };
        const QString prompt = u"Please change file %1"_s.arg(turn % 9);
        const auto user = [&](const QString &uuid, const QJsonValue &content, int second) {
            return QJsonObject{ { "type"_L1, "user"_L1 }, { "uuid"_L1, uuid }, { "timestamp"_L1, at(second) },
                { "message"_L1, QJsonObject{ { "role"_L1, "user"_L1 }, { "content"_L1, content } } } };
        };
        const auto assistant = [&](const QString &uuid, const QJsonArray &blocks, const QString &stop, int second) {
            return QJsonObject{ { "type"_L1, "assistant"_L1 }, { "uuid"_L1, uuid }, { "timestamp"_L1, at(second) },
                { "message"_L1,
                    QJsonObject{ { "id"_L1, u"msg-%1"_s.arg(turn) }, { "content"_L1, blocks },
                        { "stop_reason"_L1, stop },
                        { "usage"_L1,
                            QJsonObject{ { "input_tokens"_L1, turn }, { "cache_read_input_tokens"_L1, 3 } } } } } };
        };
        content += compactLine(user(u"p%1"_s.arg(turn), prompt, 0));
        // Written again by the CLI for a subagent (the record step keeps the first).
        if (turn % 10 == 9)
            content += compactLine(user(u"p%1"_s.arg(turn - 8), u"again"_s, 1));
        content += compactLine(QJsonObject{ { "type"_L1, "attachment"_L1 }, { "uuid"_L1, u"p%1"_s.arg(turn + 3) },
            { "attachment"_L1, QJsonObject{ { "content"_L1, QString(200 * (turn % 4), u'a') } } } });
        QString thinking;
        for (int line = 0; line < 6; ++line)
            thinking += u"Step %1 of the plan\n"_s.arg((turn + line) % 8);
        const QString toolID = u"tool-%1"_s.arg(turn);
        content += compactLine(assistant(u"a%1"_s.arg(turn),
            { QJsonObject{ { "type"_L1, "thinking"_L1 }, { "thinking"_L1, thinking } },
                QJsonObject{ { "type"_L1, "tool_use"_L1 }, { "id"_L1, toolID },
                    { "name"_L1, turn % 3 == 0 ? "Edit"_L1 : "Read"_L1 },
                    { "input"_L1, QJsonObject{ { "file_path"_L1, u"src/f%1.c"_s.arg(turn % 9) } } } } },
            u"tool_use"_s, 2));
        QJsonObject result = user(u"r%1"_s.arg(turn),
            QJsonArray{ QJsonObject{ { "type"_L1, "tool_result"_L1 }, { "tool_use_id"_L1, toolID },
                { "content"_L1, turn % 4 == 1 ? u"The file has been updated successfully."_s : u"read"_s } } },
            3);
        if (turn % 4 == 2) {
            QString lines;
            for (int line = 0; line < (turn % 8 == 2 ? 2000 : 30); ++line)
                lines += u"line %1 of the new file\n"_s.arg(line);
            result.insert("toolUseResult"_L1,
                QJsonObject{ { "filePath"_L1, u"/w/src/g%1.c"_s.arg(turn % 5) }, { "content"_L1, lines } });
        } else if (turn % 4 == 3) {
            const QJsonObject hunk{ { "oldStart"_L1, turn }, { "oldLines"_L1, 2 }, { "newStart"_L1, turn },
                { "newLines"_L1, 2 },
                { "lines"_L1, QJsonArray{ u" kept"_s, u"-old %1"_s.arg(turn), u"+new %1"_s.arg(turn) } } };
            result.insert("toolUseResult"_L1,
                QJsonObject{ { "filePath"_L1, u"src/h%1.c"_s.arg(turn % 3) }, { "originalFile"_L1, u"kept\nold"_s },
                    { "structuredPatch"_L1, QJsonArray{ hunk, 7 } }, { "type"_L1, "update"_L1 } });
        }
        content += compactLine(result);
        if (turn % 11 == 0) // an integer beyond 64 bits: simdjson refuses the line, Qt reads it
            content += R"({"type":"system","n":18446744073709551616,"message":{"content":"big )"
                + QByteArray::number(turn) + R"("}})" + '\n';
        if (turn % 5 == 4) {
            content += compactLine(assistant(u"q%1"_s.arg(turn),
                { QJsonObject{ { "type"_L1, "text"_L1 }, { "text"_L1, u"This action requires your approval."_s } } },
                u"end_turn"_s, 4));
            content += compactLine(user(u"p%1-retry"_s.arg(turn), prompt, 5));
        }
        if (turn % 3 == 2)
            content += compactLine(assistant(u"e%1"_s.arg(turn),
                { QJsonObject{ { "type"_L1, "text"_L1 }, { "text"_L1, u"Done with %1."_s.arg(turn) } } }, u"end_turn"_s,
                6));
    }
    return content;
}

// The loader's result as the record step gives it for the lines one after another (run log entry
// ids, made at random, cleared).
ThreadMessagesLoadResult recordStepResult(const QByteArray &content, const ClaudeThreadSummary &thread)
{
    TranscriptParseState state;
    for (const QByteArray &line : content.split('\n')) {
        if (!line.isEmpty())
            parseClaudeTranscript(QJsonDocument::fromJson(line).object(), thread, {}, state);
    }
    if (thread.kind == ClaudeThreadKind::Subagent && state.openRun) {
        if (auto record = finishTranscriptRun(*state.openRun, thread.sessionID, true, false))
            state.runs.append(std::move(*record));
    }
    for (ChatMessage &message : state.messages) {
        if (message.role == ChatMessage::Role::Assistant
            && std::holds_alternative<ChatMessage::Plain>(message.displayKind) && message.sourceAssistantMessageID
            && state.toolCallingAssistantMessageIDs.contains(HashedText(*message.sourceAssistantMessageID)))
            message.isInterimNarration = true;
    }
    return { .messages = std::move(state.messages),
        .cliContextInputTokens = state.latestContextTokens,
        .transcriptRunRecords = std::move(state.runs) };
}

ThreadMessagesLoadResult withoutLogEntryIDs(ThreadMessagesLoadResult result)
{
    for (AgentRunRecord &run : result.transcriptRunRecords) {
        for (AgentRunLogEntry &entry : run.logEntries)
            entry.id.clear();
    }
    return result;
}

} // namespace

TEST_F(ThreadMessageLoader, LargeTranscriptOpensFromItsTail)
{
    QByteArray content;
    // Lines of 4000 bytes: the window holds about 1050 messages, fewer than the 1600 kept.
    while (content.size() < 10 * 1024 * 1024)
        content += userLine(int(content.size() / 4000), 4000);
    const qint64 start = content.size() - 4194304;
    const qsizetype firstWhole = content.indexOf('\n', start) + 1; // the line cut by the window is dropped
    const int expectedFirst = int(firstWhole / 4000);
    const int expectedCount = int((content.size() - firstWhole) / 4000);

    const auto result = loadThreadMessages(claudeThread(content), ThreadMessageLoadOptions::liveReload());
    ASSERT_EQ(result.messages.size(), expectedCount + 1);
    EXPECT_EQ(result.messages[0].id, u"S-history-window"_s);
    EXPECT_EQ(result.messages[0].role, ChatMessage::Role::System);
    EXPECT_EQ(result.messages[0].text,
        u"Showing the latest %1 messages from this large thread for faster opening. Older messages are hidden."_s.arg(
            QLocale().toString(expectedCount)));
    EXPECT_EQ(result.messages[1].id, u"u%1-0"_s.arg(expectedFirst));
}

TEST_F(ThreadMessageLoader, HistoryWindowNoticeCountsShownAndHidden)
{
    QByteArray content;
    for (int index = 0; index < 2000; ++index)
        content += userLine(index, 1000);
    ASSERT_EQ(content.size(), 2000 * 1000);
    const auto thread = claudeThread(content);

    const auto live = loadThreadMessages(thread, ThreadMessageLoadOptions::liveReload());
    ASSERT_EQ(live.messages.size(), 1521);
    EXPECT_EQ(
        live.messages[0].text, u"Showing the latest 1,520 messages. 480 older messages are hidden for performance."_s);
    EXPECT_EQ(live.messages[1].id, u"u480-480"_s);

    ThreadMessageLoadOptions quiet = ThreadMessageLoadOptions::liveReload();
    quiet.includesHistoryNotice = false;
    const auto withoutNotice = loadThreadMessages(thread, quiet);
    EXPECT_EQ(withoutNotice.messages, live.messages.mid(1));

    EXPECT_EQ(loadThreadMessages(thread, ThreadMessageLoadOptions::complete()).messages.size(), 2000);
}

TEST_F(ThreadMessageLoader, TailWindowEdges)
{
    const QByteArray first = userLine(1);
    const QByteArray second = userLine(2);
    const auto thread = claudeThread(first + second);
    ThreadMessageLoadOptions options = windowed(second.size());
    options.includesHistoryNotice = false;
    // The window starts exactly at the second line, which is still taken to be cut.
    EXPECT_TRUE(loadThreadMessages(thread, options).messages.isEmpty());
    options.tailWindowBytes = second.size() + 1;
    EXPECT_EQ(loadThreadMessages(thread, options).messages.size(), 1);
    options.tailWindowBytes = 0;
    EXPECT_TRUE(loadThreadMessages(thread, options).messages.isEmpty());
    options.tailWindowBytes = first.size() + second.size() + 50;
    EXPECT_EQ(loadThreadMessages(thread, options).messages.size(), 2);
}

TEST_F(ThreadMessageLoader, UnfinishedLine)
{
    const auto thread = claudeThread(userLine(1).chopped(1));
    EXPECT_EQ(loadThreadMessages(thread, ThreadMessageLoadOptions::complete()).messages.size(), 1);

    // Through a window the only line is the cut one: nothing but the notice, counting 0.
    const auto windowedResult = loadThreadMessages(thread, windowed(20));
    ASSERT_EQ(windowedResult.messages.size(), 1);
    EXPECT_EQ(windowedResult.messages[0].text,
        u"Showing the latest 0 messages from this large thread for faster opening. Older messages are hidden."_s);
}

TEST_F(ThreadMessageLoader, SubagentKeepsItsUnfinishedRun)
{
    const QByteArray content
        = R"({"type":"assistant","uuid":"a1","timestamp":"2026-01-31T09:00:00Z","message":{"id":"m1",
        "content":[{"type":"tool_use","id":"t1","name":"Read","input":{"file_path":"/w/a.c"}}],
        "usage":{"input_tokens":10,"cache_read_input_tokens":5}}})"
          "\n";
    const QByteArray compact = QJsonDocument::fromJson(content).toJson(QJsonDocument::Compact) + '\n';
    const auto subagent
        = loadThreadMessages(claudeThread(compact, ClaudeThreadKind::Subagent), ThreadMessageLoadOptions::complete());
    ASSERT_EQ(subagent.transcriptRunRecords.size(), 1);
    EXPECT_EQ(subagent.transcriptRunRecords[0].status, AgentRunStatus::Running);
    EXPECT_EQ(subagent.transcriptRunRecords[0].logEntries.size(), 1);
    EXPECT_EQ(subagent.cliContextInputTokens, 15);

    const auto primary = loadThreadMessages(claudeThread(compact), ThreadMessageLoadOptions::complete());
    EXPECT_TRUE(primary.transcriptRunRecords.isEmpty());
    EXPECT_EQ(primary.cliContextInputTokens, 15);
}

// Records that make no message are only scanned, yet keep what the record step takes from them:
// a subagent's uuid and a usage total.
TEST_F(ThreadMessageLoader, BookkeepingRecordsStillCount)
{
    const QByteArray content
        = R"({"type":"attachment","uuid":"dup","attachment":{"type":"skill_listing","content":"long"}})"
          "\n"
          R"({"type":"user","uuid":"dup","message":{"role":"user","content":"hidden in a subagent"}})"
          "\n"
          R"({"type":"api-request","message":{"usage":{"input_tokens":7}}})"
          "\n"
          R"({"type":"user","uuid":"fresh","message":{"role":"user","content":"shown"}})"
          "\n";
    const auto subagent
        = loadThreadMessages(claudeThread(content, ClaudeThreadKind::Subagent), ThreadMessageLoadOptions::complete());
    ASSERT_EQ(subagent.messages.size(), 1);
    EXPECT_EQ(subagent.messages[0].text, u"shown"_s);
    EXPECT_EQ(subagent.cliContextInputTokens, 7);
    EXPECT_EQ(loadThreadMessages(claudeThread(content), ThreadMessageLoadOptions::complete()).messages.size(), 2);
}

TEST_F(ThreadMessageLoader, LinesReadAsTheJsonParserReadsThem)
{
    const QByteArray content
        = R"({"type":"user","uuid":"a","n":18446744073709551616,"message":{"content":"big number"}})"
          "\n"
          R"({"type":"user","uuid":"b","message":{"content":"one"},"message":{"content":"two"}})"
          "\n"
          R"({"type":"user","uuid":"c","n":1e400,"message":{"content":"no number"}})"
          "\n"
          "{\"type\":\"user\",\"message\":{\"content\":\"bad \xff byte\"}}\n"
          R"({"type":"user","uuid":"d","message":{"content":"x\u0000y"}})"
          "\n";
    const auto result = loadThreadMessages(claudeThread(content), ThreadMessageLoadOptions::complete());
    QStringList texts;
    for (const ChatMessage &message : result.messages)
        texts.append(message.text);
    EXPECT_EQ(texts,
        (QStringList{ u"big number"_s, u"two"_s, u"bad "_s + QChar(0xFFFD) + u" byte"_s, u"x"_s + QChar(0) + u"y"_s }));
}

// The records are read many lines at a time on several threads; the result is the record step's
// for the lines in file order, whatever the reads' size.
TEST_F(ThreadMessageLoader, ReadInPiecesAsTheRecordStepReadsLineByLine)
{
    const QByteArray content = longConversation();
    for (const ClaudeThreadKind kind : { ClaudeThreadKind::Primary, ClaudeThreadKind::Subagent }) {
        const ClaudeThreadSummary thread = claudeThread(content, kind);
        const ThreadMessagesLoadResult expected = withoutLogEntryIDs(recordStepResult(content, thread));
        ASSERT_GT(expected.messages.size(), 90);
        ASSERT_GT(expected.transcriptRunRecords.size(), 20);
        for (const qsizetype readChunkBytes : { 256, 4096, 65536, 4194304 }) {
            ThreadMessageLoadOptions options = ThreadMessageLoadOptions::complete();
            options.readChunkBytes = readChunkBytes;
            const ThreadMessagesLoadResult loaded = withoutLogEntryIDs(loadThreadMessages(thread, options));
            EXPECT_EQ(loaded.messages, expected.messages) << readChunkBytes;
            EXPECT_EQ(loaded.transcriptRunRecords, expected.transcriptRunRecords) << readChunkBytes;
            EXPECT_EQ(loaded.cliContextInputTokens, expected.cliContextInputTokens) << readChunkBytes;
        }
    }
}

TEST_F(ThreadMessageLoader, TextBesideToolCallsIsInterimNarration)
{
    const QByteArray content
        = R"({"type":"assistant","uuid":"a1","message":{"id":"m1","content":[{"type":"text","text":"Let me look."}]}})"
          "\n"
          R"({"type":"assistant","uuid":"a2","message":{"id":"m1","content":[{"type":"tool_use","id":"t1","name":"Read","input":{}}]}})"
          "\n"
          R"({"type":"assistant","uuid":"a3","message":{"id":"m2","stop_reason":"end_turn","content":[{"type":"text","text":"Done."}]}})"
          "\n";
    const auto result = loadThreadMessages(claudeThread(content), ThreadMessageLoadOptions::complete());
    ASSERT_EQ(result.messages.size(), 2);
    EXPECT_TRUE(result.messages[0].isInterimNarration);
    EXPECT_FALSE(result.messages[1].isInterimNarration);
}

TEST_F(ThreadMessageLoader, CodexThreadsGetNoNoticeTokensOrRunRecords)
{
    const QByteArray rollout
        = R"({"timestamp":"2026-01-31T09:00:00Z","type":"response_item","payload":{"type":"message","role":"user","content":[{"type":"input_text","text":"hi"}]}})"
          "\n";
    ClaudeThreadSummary byPath;
    byPath.sessionID = u"C"_s;
    byPath.messageCount = 1;
    byPath.transcriptPath = TestEnvironment::writeFile(
        TestEnvironment::scratchHome() + u"/.codex/sessions/2026/01/31/rollout-2026-01-31T09-00-00-C.jsonl"_s, rollout);
    ClaudeThreadSummary byProvider = byPath;
    byProvider.transcriptPath = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/x/C.jsonl"_s, rollout);
    byProvider.provider = AIProvider::KimiModal;
    for (const ClaudeThreadSummary &thread : { byPath, byProvider }) {
        const auto result = loadThreadMessages(thread, windowed(1));
        ASSERT_EQ(result.messages.size(), 1) << thread.transcriptPath.toStdString();
        EXPECT_EQ(result.messages[0].id, u"C-codex-0"_s);
        EXPECT_EQ(result.cliContextInputTokens, std::nullopt);
        EXPECT_TRUE(result.transcriptRunRecords.isEmpty());
    }
}

TEST_F(ThreadMessageLoader, MissingTranscriptGivesAnEmptyResult)
{
    ClaudeThreadSummary thread;
    thread.transcriptPath = TestEnvironment::scratchHome() + u"/missing.jsonl"_s;
    EXPECT_EQ(loadThreadMessages(thread, ThreadMessageLoadOptions::liveReload()), ThreadMessagesLoadResult{});
}

TEST(ThreadMessageLoadOptions, LatestMessagesWindow)
{
    using Window = std::pair<qsizetype, qsizetype>;
    const auto window = [](qsizetype requested) {
        const auto options = ThreadMessageLoadOptions::latestMessages(requested);
        return Window{ *options.messageLimit, options.messageTrimBatch };
    };
    EXPECT_EQ(window(1), (Window{ 24, 12 }));
    EXPECT_EQ(window(35), (Window{ 35, 12 }));
    EXPECT_EQ(window(36), (Window{ 36, 12 }));
    EXPECT_EQ(window(143), (Window{ 143, 47 }));
    EXPECT_EQ(window(144), (Window{ 144, 48 }));
    EXPECT_EQ(window(10000), (Window{ 480, 48 }));
    EXPECT_EQ(ThreadMessageLoadOptions::latestMessages(100).tailWindowBytes, 786432);
}
