#include "storage/detail/claude_session_summary.h"
#include "storage_test_support.h"
#include "test_environment.h"
#include "transcript_fixtures.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ClaudeStorageService;
using namespace TranscriptFixtures;

namespace {

QString sessionFile(const QByteArray &content, const QString &name = u"S1.jsonl"_s)
{
    return TestEnvironment::writeFile(
        TestEnvironment::scratchHome() + u"/.claude/projects/-home-dev-projects-app/"_s + name, content);
}

std::optional<ClaudeThreadSummary> summarize(const QByteArray &content, const QString &name = u"S1.jsonl"_s)
{
    return summarizeClaudeSessionFile(
        sessionFile(content, name), u"-home-dev-projects-app"_s, false, std::nullopt, std::nullopt);
}

// The records of one turn as the CLI writes them: bookkeeping records without "message", the
// prompt, a tool round trip, the answer.
QByteArray oneTurn()
{
    return R"({"type":"api-request-route","provider":"customEndpoint","credential":"key","sessionId":"S1"})"
           "\n"
           R"({"type":"queue-operation","operation":"enqueue","timestamp":"2026-01-31T09:00:00.000Z","sessionId":"S1","content":"edit a.txt"})"
           "\n"
        + lines(claudeUser(u"  Please   edit\n a.txt for me now "_s, u"2026-01-31T09:00:01.000Z"_s),
            claudeText(u"I will edit it."_s, u"tool_use"_s, u"2026-01-31T09:00:02.000Z"_s),
            claudeToolUse(u"toolu_1"_s, u"Edit"_s, u"2026-01-31T09:00:03.000Z"_s),
            claudeToolResult(u"toolu_1"_s, u"The file was updated."_s, u"2026-01-31T09:00:04.000Z"_s),
            claudeText(u"  Done: a.txt is edited. "_s, u"end_turn"_s, u"2026-01-31T09:00:05.000Z"_s))
        + R"({"type":"last-prompt","lastPrompt":"edit a.txt","sessionId":"S1"})"
          "\n";
}

} // namespace

TEST(ClaudeSessionSummary, SummarisesATurnAsTheCliWritesIt)
{
    const auto summary = summarize(oneTurn());
    ASSERT_TRUE(summary);
    EXPECT_EQ(*summary,
        (ClaudeThreadSummary{
            .id = u"S1"_s,
            .sessionID = u"S1"_s,
            .transcriptPath = sessionFile(oneTurn()),
            .projectPath = u"/home/dev/projects/app"_s,
            .title = u"Please edit a.txt for me\u2026"_s,
            .preview = u"Please   edit\n a.txt for me now"_s,
            .latestUserPreview = u"Please   edit\n a.txt for me now"_s,
            .latestAssistantPreview = u"Done: a.txt is edited."_s,
            .modifiedAt = at("2026-01-31T09:00:05.000Z"),
            .lastUserMessageAt = at("2026-01-31T09:00:01.000Z"),
            .lastMessageAt = at("2026-01-31T09:00:05.000Z"),
            .messageCount = 4, // the prompt and three assistant records; the tool result is no message
            .kind = ClaudeThreadKind::Primary,
            .parentSessionID = std::nullopt,
            .agentID = std::nullopt,
            .provider = AIProvider::Claude,
        }));
}

TEST(ClaudeSessionSummary, TranscriptsWithoutMessagesGiveNoSummary)
{
    const QString t = u"2026-01-31T09:00:00Z"_s;
    QJsonObject meta = claudeUser(u"<command-name>/init</command-name>"_s, t);
    meta.insert("isMeta"_L1, true);
    QJsonObject sidechain = claudeUser(u"hello"_s, t);
    sidechain.insert("isSidechain"_L1, true);
    const std::pair<const char *, QByteArray> cases[] = {
        { "other record types", lines(claudeRecord(u"system"_s, t), claudeRecord(u"progress"_s, t)) },
        { "meta user record", lines(meta) },
        { "tool results only", lines(claudeToolResult(u"t"_s, u"ok"_s, t)) },
        { "local-command output",
            lines(claudeUser(u"<local-command-stdout>ok</local-command-stdout>"_s, t),
                claudeUser(u"<command-name>/clear</command-name>\n<command-args></command-args>"_s, t)) },
        { "interruption marker", lines(claudeUser(u"[Request interrupted by user]"_s, t)) },
        { "clarification answer", lines(claudeUser(u"Clarification answer:\nWhich?\n\nMy answer: all"_s, t)) },
        { "sidechain records of a main session", lines(sidechain) },
        { "no JSON", "not json\n[1,2]\n\"text\"\n" },
        { "empty file", "" },
    };
    for (const auto &[name, content] : cases)
        EXPECT_FALSE(summarize(content)) << name;
    EXPECT_FALSE(summarizeClaudeSessionFile(
        TestEnvironment::scratchHome() + u"/missing.jsonl"_s, u"p"_s, false, std::nullopt, std::nullopt));
}

TEST(ClaudeSessionSummary, SidechainRecordsCountInASubagentFile)
{
    QJsonObject record = claudeUser(u"look around"_s, u"2026-01-31T09:00:00Z"_s, u"P"_s);
    record.insert("isSidechain"_L1, true);
    record.insert("agentId"_L1, u"a1b2"_s);
    const QString path = sessionFile(lines(record), u"S/subagents/agent-a1b2.jsonl"_s);
    const auto summary = summarizeClaudeSessionFile(path, u"fallback"_s, true, u"S"_s, u"a1b2"_s);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->messageCount, 1);
    EXPECT_EQ(summary->kind, ClaudeThreadKind::Subagent);
}

TEST(ClaudeSessionSummary, SubagentIdsComeFromTheRecordsElseTheSessionFolder)
{
    const QString t = u"2026-01-31T09:00:00Z"_s;
    struct IdCase {
        const char *name;
        QString recordSession;
        std::optional<QString> hint;
        QString id;
        QString parent;
        std::optional<QString> agentID;
    };
    const IdCase cases[] = {
        { "records name no session", QString(), u"a1b2"_s, u"S::subagent::a1b2"_s, u"S"_s, u"a1b2"_s },
        { "records name the parent", u"P"_s, u"a1b2"_s, u"P::subagent::a1b2"_s, u"P"_s, u"a1b2"_s },
        { "no hint: the record's agent id", u"P"_s, std::nullopt, u"P::subagent::rec"_s, u"P"_s, u"rec"_s },
        { "hint kept untrimmed in agentID", u"P"_s, u" x "_s, u"P::subagent::x"_s, u"P"_s, u" x "_s },
    };
    for (const IdCase &c : cases) {
        QJsonObject record = claudeUser(u"hi"_s, t, c.recordSession);
        record.insert("agentId"_L1, u"rec"_s);
        const QString path = sessionFile(lines(record), u"S/subagents/agent-a1b2.jsonl"_s);
        const auto summary = summarizeClaudeSessionFile(path, u"fallback"_s, true, u"S"_s, c.hint);
        ASSERT_TRUE(summary) << c.name;
        EXPECT_EQ(summary->id, c.id) << c.name;
        EXPECT_EQ(summary->parentSessionID, c.parent) << c.name;
        EXPECT_EQ(summary->agentID, c.agentID) << c.name;
    }
}

TEST(ClaudeSessionSummary, WithoutSessionIdTheFileStemNamesTheSession)
{
    const auto summary
        = summarize(lines(claudeUser(u"   "_s, u"2026-01-31T09:00:00Z"_s, QString())), u"0123456789abcdef.jsonl"_s);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->id, u"0123456789abcdef"_s);
    EXPECT_EQ(summary->title, u"Session 01234567"_s);
    EXPECT_EQ(summary->projectPath, u"/home/dev/projects/app"_s);
    // A user message whose display text is empty still counts but is no first text.
    EXPECT_EQ(summary->messageCount, 1);
    EXPECT_EQ(summary->preview, QString());
    EXPECT_EQ(summary->latestUserPreview, QString());
}

TEST(ClaudeSessionSummary, ProjectFallbackWhenNoRecordNamesAFolder)
{
    QJsonObject record = claudeUser(u"hi"_s, u"2026-01-31T09:00:00Z"_s);
    record.remove("cwd"_L1);
    EXPECT_EQ(summarize(lines(record))->projectPath, u"-home-dev-projects-app"_s);
}

TEST(ClaudeSessionSummary, TitleIsTheFirstFiveWords)
{
    // A title cut short says so with an ellipsis; one that holds the whole message has none.
    EXPECT_EQ(provisionalThreadTitle(u"  Add   a\n dark mode toggle please"_s), u"Add a dark mode toggle\u2026"_s);
    EXPECT_EQ(provisionalThreadTitle(u"Add a dark mode toggle \n "_s), u"Add a dark mode toggle"_s);
    EXPECT_EQ(provisionalThreadTitle(u"one\ttwo"_s), u"one two"_s);
    EXPECT_EQ(provisionalThreadTitle(u" \n "_s), QString());
}

TEST(ClaudeSessionSummary, PreviewsFollowTheLatestMessages)
{
    const QString longText = QString(1000, u'x');
    const auto summary = summarize(lines(claudeUser(longText, u"2026-01-31T09:00:00Z"_s),
        claudeText(u"first answer"_s, u"end_turn"_s, u"2026-01-31T09:00:01Z"_s),
        claudeUser(u"second"_s, u"2026-01-31T09:00:02Z"_s),
        claudeText(u"partial"_s, u"max_tokens"_s, u"2026-01-31T09:00:03Z"_s),
        claudeText(u"no reason"_s, QString(), u"2026-01-31T09:00:04Z"_s)));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->preview, longText) << "the first message is kept whole";
    EXPECT_EQ(summary->latestUserPreview, u"second"_s);
    EXPECT_EQ(summary->latestAssistantPreview, QString()) << "no finished answer since the last prompt";
    EXPECT_EQ(summary->messageCount, 5);
    EXPECT_EQ(summary->lastMessageAt, at("2026-01-31T09:00:02Z"));
    EXPECT_EQ(summary->modifiedAt, at("2026-01-31T09:00:04Z"));

    const auto single = summarize(lines(claudeUser(longText, u"2026-01-31T09:00:00Z"_s)));
    EXPECT_EQ(single->latestUserPreview, QString(800, u'x'));

    // The 800th character takes several bytes (a letter and its combining accent), and those after
    // it four each: the cut keeps it whole and leaves no part of the next one behind.
    const QString multiByte = QString(799, u'a') + u"e\u0301"_s + u"\U0001F600\u65E5"_s.repeated(4);
    const auto cut = summarize(lines(claudeUser(multiByte, u"2026-01-31T09:00:00Z"_s),
        claudeText(u"caf\u00e9 \U0001F600 \u65E5\u672C"_s, u"end_turn"_s, u"2026-01-31T09:00:01Z"_s)));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->latestUserPreview, QString(799, u'a') + u"e\u0301"_s);
    EXPECT_EQ(cut->latestUserPreview.utf8(), QByteArray(799, 'a') + "e\xcc\x81");
    EXPECT_EQ(cut->preview, multiByte);
    EXPECT_TRUE(cut->preview.utf8().isValidUtf8());
    EXPECT_EQ(cut->latestAssistantPreview.toString(), u"caf\u00e9 \U0001F600 \u65E5\u672C"_s);
}

TEST(ClaudeSessionSummary, DatesComeFromParsableTimestampsOfAnyRecord)
{
    const auto summary = summarize(lines(claudeUser(u"hi"_s, u"2025-01-31T08:15:30.123Z"_s),
        claudeUser(u"again"_s, u"yesterday"_s), claudeRecord(u"progress"_s, u"2025-01-31T08:20:00Z"_s)));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->messageCount, 2);
    EXPECT_EQ(summary->lastUserMessageAt, at("2025-01-31T08:15:30.123Z"));
    EXPECT_EQ(summary->lastMessageAt, at("2025-01-31T08:15:30.123Z"));
    EXPECT_EQ(summary->modifiedAt, at("2025-01-31T08:20:00Z"));
    EXPECT_EQ(summary->latestUserPreview, u"again"_s);
}

TEST(ClaudeSessionSummary, WithoutTimestampsTheFileDateIsUsed)
{
    const auto summary = summarize(lines(claudeUser(u"hi"_s, QString())));
    ASSERT_TRUE(summary);
    const QDateTime fileDate = QFileInfo(summary->transcriptPath).lastModified();
    EXPECT_EQ(summary->modifiedAt, fileDate);
    EXPECT_EQ(summary->lastUserMessageAt, fileDate);
    EXPECT_EQ(summary->lastMessageAt, fileDate);
}

TEST(ClaudeSessionSummary, LineEndingsDoNotMatter)
{
    QByteArray content = lines(claudeUser(u"one"_s, u"2026-01-31T09:00:00Z"_s),
        claudeText(u"answer"_s, u"end_turn"_s, u"2026-01-31T09:00:01Z"_s));
    content.replace('\n', "\r\n");
    content.chop(2); // the last line ends without a line feed
    const auto summary = summarize(content);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->messageCount, 2);
    EXPECT_EQ(summary->latestAssistantPreview, u"answer"_s);
}

TEST(ClaudeSessionSummary, PromptScaffoldingIsNotShown)
{
    const QString prompt = u"Use these selected skills for this request: Alpha.\nFollow each SKILL.md instruction "
                           u"exactly when relevant.\n\nSkill: Alpha\nInstructions:\nbody\n\nUser request:\nship "
                           u"it\n\nAttached files:\n/tmp/a.png"_s;
    const auto summary = summarize(lines(claudeUser(prompt, u"2026-01-31T09:00:00Z"_s)));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->preview, u"ship it\n\nAttached files:\n/tmp/a.png"_s);
    EXPECT_EQ(summary->title, u"ship it Attached files: /tmp/a.png"_s);
}

TEST(ClaudeSessionSummary, ApplyLineMatchesTheFileReading)
{
    ClaudeSummaryState state;
    applyClaudeSummaryLine(line(claudeUser(u"hi"_s, u"2026-01-31T09:00:00Z"_s)).trimmed(), false, state);
    applyClaudeSummaryLine("{broken", false, state);
    EXPECT_EQ(state.messageCount, 1);
    EXPECT_EQ(state.sessionID, u"S1"_s);
    EXPECT_EQ(state.firstUserText, u"hi"_s);
    EXPECT_EQ(resolveClaudeSessionID(ClaudeSummaryState{}, u"  F  "_s, u"stem"_s), u"F"_s);
    EXPECT_EQ(resolveClaudeSessionID(ClaudeSummaryState{}, u"  "_s, u"stem"_s), u"stem"_s);
}

TEST(ClaudeSessionSummary, BrokenLinesAreSkippedAndTheRestCounts)
{
    const QByteArray good = line(claudeUser(u"kept"_s, u"2026-01-31T09:00:00Z"_s)).trimmed();
    const QByteArray content = good.left(good.size() - 1) + "\n" // cut short, as a line being written
        + good + good + "\n" // two records on one line
        + good + " trailing\n" //
        + R"({"type":"user","message":{"content":"x"},"timestamp":"2026-01-31T09:00:00Z",})" + "\n" //
        + R"({"type":"assistant","message":{"stop_reason":"end_turn","content":[{"type":"text","text":"ok")" + "\n" //
        + good + "\n";
    const auto summary = summarize(content);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->messageCount, 1);
    EXPECT_EQ(summary->latestAssistantPreview, QString());
}

TEST(ClaudeSessionSummary, RecordShapesTheReadersAccept)
{
    struct ShapeCase {
        const char *name;
        QByteArray line;
        qint64 count;
        QString userPreview;
        QString assistantPreview;
    };
    const ShapeCase cases[] = {
        { "user text blocks",
            R"({"type":"user","message":{"content":[{"type":"text","text":" a "},{"type":"text","text":"b"}]}})", 1,
            u"a\nb"_s, QString() },
        { "user content beside the message", R"({"type":"user","message":{"content":"  "},"content":"outer"})", 1,
            u"outer"_s, QString() },
        { "tool result among text",
            R"({"type":"user","message":{"content":[{"type":"text","text":"a"},{"type":"tool_result","content":"x"}]}})",
            0, QString(), QString() },
        { "sidechain given as a number", R"({"type":"user","isSidechain":1,"message":{"content":"a"}})", 0, QString(),
            QString() },
        { "meta given as false", R"({"type":"user","isMeta":false,"message":{"content":"a"}})", 1, u"a"_s, QString() },
        { "answer content beside the message",
            R"({"type":"assistant","message":{"stop_reason":"end_turn"},"content":[{"type":"text","text":"outer"}]})",
            1, {}, u"outer"_s },
        { "message content wins even when null",
            R"({"type":"assistant","message":{"stop_reason":"end_turn","content":null},"content":"outer"})", 1, {},
            QString() },
        { "plain string answer", R"({"type":"assistant","message":{"stop_reason":"END_TURN ","content":" hi "}})", 1,
            {}, u"hi"_s },
        { "message that is no object", R"({"type":"assistant","message":"text"})", 1, {}, QString() },
        { "escaped keys and values", R"({"ty\u0070e":"user","message":{"content":"caf\u00e9 \"x\""}})", 1,
            u"café \"x\""_s, QString() },
    };
    for (const ShapeCase &c : cases) {
        ClaudeSummaryState state;
        applyClaudeSummaryLine(c.line, false, state);
        EXPECT_EQ(state.messageCount, c.count) << c.name;
        EXPECT_EQ(state.latestUserPreview.value_or(QString()), c.userPreview) << c.name;
        EXPECT_EQ(state.latestAssistantPreview, c.assistantPreview) << c.name;
    }
}
