#include "storage/thread_message_loader.h"
#include "storage_test_support.h"
#include "test_environment.h"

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
