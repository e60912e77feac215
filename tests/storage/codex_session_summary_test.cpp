#include "storage/detail/codex_session_summary.h"
#include "storage_test_support.h"
#include "test_environment.h"
#include "transcript_fixtures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ClaudeStorageService;
using namespace TranscriptFixtures;

namespace {

QString rolloutPath()
{
    return TestEnvironment::scratchHome()
        + u"/.codex/sessions/2026/01/31/rollout-2026-01-31T09-00-00-01a27d26-849b-7432-b8fe-3af0d97fe906.jsonl"_s;
}

std::optional<ClaudeThreadSummary> summarize(const QByteArray &content)
{
    return summarizeCodexRolloutFile(TestEnvironment::writeFile(rolloutPath(), content));
}

const QString sessionId = u"01a27d26-849b-7432-b8fe-3af0d97fe906"_s;

// The opening of a rollout as the CLI writes it: the session meta, the developer instructions and
// the injected environment context.
QByteArray opening(const QJsonObject &metaFields)
{
    return lines(codexMeta(metaFields),
        codexLine(u"event_msg"_s, u"2026-01-31T09:00:00.100Z"_s, { { "type"_L1, "task_started"_L1 } }),
        codexMessage(u"developer"_s, u"<permissions instructions>..."_s, u"2026-01-31T09:00:00.200Z"_s),
        codexMessage(
            u"user"_s, u"<environment_context>\n  <cwd>/home/dev/projects/app</cwd>"_s, u"2026-01-31T09:00:00.300Z"_s));
}

} // namespace

TEST(CodexSessionSummary, SummarisesAMainSession)
{
    const QByteArray content
        = opening({ { "session_id"_L1, sessionId }, { "id"_L1, sessionId }, { "cwd"_L1, "/home/dev/projects/app"_L1 } })
        + lines(codexMessage(u"user"_s, u"  say hi to the team  "_s, u"2026-01-31T09:00:01.000Z"_s),
            codexMessage(u"assistant"_s, u"thinking aloud"_s, u"2026-01-31T09:00:02.000Z"_s,
                { { "phase"_L1, "commentary"_L1 } }),
            codexMessage(u"assistant"_s, u"  hi from the mock  "_s, u"2026-01-31T09:00:03.000Z"_s),
            codexLine(u"event_msg"_s, u"2026-01-31T09:00:04.000Z"_s, { { "type"_L1, "task_complete"_L1 } }));
    const auto summary = summarize(content);
    ASSERT_TRUE(summary);
    EXPECT_EQ(*summary,
        (ClaudeThreadSummary{
            .id = sessionId,
            .sessionID = sessionId,
            .transcriptPath = rolloutPath(),
            .projectPath = u"/home/dev/projects/app"_s,
            .title = u"say hi to the team"_s,
            .preview = u"say hi to the team"_s,
            .latestUserPreview = u"say hi to the team"_s,
            .latestAssistantPreview = u"hi from the mock"_s,
            .modifiedAt = at("2026-01-31T09:00:04.000Z"),
            .lastUserMessageAt = at("2026-01-31T09:00:01.000Z"),
            .lastMessageAt = at("2026-01-31T09:00:03.000Z"),
            .messageCount = 3, // commentary counts; developer text and injected context do not
            .kind = ClaudeThreadKind::Primary,
            .parentSessionID = std::nullopt,
            .agentID = std::nullopt,
            .provider = AIProvider::Codex,
        }));
}

TEST(CodexSessionSummary, SessionMetaDecidesIdentity)
{
    const QJsonObject spawn{ { "thread_spawn"_L1,
        QJsonObject{ { "parent_thread_id"_L1, "P"_L1 }, { "agent_nickname"_L1, "Nova"_L1 } } } };
    struct MetaCase {
        const char *name;
        QJsonObject fields;
        std::optional<QString> id; // absent: no summary
        QString title;
        std::optional<QString> parent;
        std::optional<QString> agentID;
    };
    const MetaCase cases[] = {
        { "only an id", { { "id"_L1, "abcdef0123"_L1 } }, u"abcdef0123"_s, u"hello"_s, std::nullopt, std::nullopt },
        { "session id wins over id", { { "session_id"_L1, " S "_L1 }, { "id"_L1, "I"_L1 } }, u"S"_s, u"hello"_s,
            std::nullopt, std::nullopt },
        { "spawned subagent",
            { { "thread_source"_L1, "subagent"_L1 }, { "id"_L1, "C"_L1 },
                { "source"_L1, QJsonObject{ { "subagent"_L1, spawn } } } },
            u"P::subagent::C"_s, u"Nova"_s, u"P"_s, u"C"_s },
        { "agent path names the agent",
            { { "session_id"_L1, "P"_L1 }, { "id"_L1, "C"_L1 }, { "agent_path"_L1, "worker"_L1 },
                { "source"_L1, QJsonObject{ { "subagent"_L1, spawn } } } },
            u"P::subagent::C"_s, u"Nova"_s, u"P"_s, u"worker"_s },
        { "the payload's own key wins even when it is no string",
            { { "id"_L1, "C"_L1 }, { "agent_path"_L1, 7 },
                { "source"_L1,
                    QJsonObject{ { "subagent"_L1,
                        QJsonObject{ { "thread_spawn"_L1,
                            QJsonObject{
                                { "parent_thread_id"_L1, "P"_L1 }, { "agent_path"_L1, "spawned"_L1 } } } } } } } },
            u"P::subagent::C"_s, u"hello"_s, u"P"_s, u"C"_s },
        { "claimed subagent without spawn, path or nickname",
            { { "thread_source"_L1, "subagent"_L1 }, { "id"_L1, "C"_L1 } }, std::nullopt, {}, {}, {} },
        { "subagent without parent",
            { { "id"_L1, "C"_L1 },
                { "source"_L1,
                    QJsonObject{ { "subagent"_L1, QJsonObject{ { "thread_spawn"_L1, QJsonObject() } } } } } },
            std::nullopt, {}, {}, {} },
        { "subagent without id", { { "parent_thread_id"_L1, "P"_L1 }, { "agent_nickname"_L1, "Nova"_L1 } },
            std::nullopt, {}, {}, {} },
        { "no id at all", { { "cwd"_L1, "/x"_L1 } }, std::nullopt, {}, {}, {} },
    };
    for (const MetaCase &c : cases) {
        const auto summary
            = summarize(lines(codexMeta(c.fields), codexMessage(u"user"_s, u"hello"_s, u"2026-01-31T09:00:01Z"_s)));
        ASSERT_EQ(summary.has_value(), c.id.has_value()) << c.name;
        if (!summary)
            continue;
        EXPECT_EQ(summary->id, *c.id) << c.name;
        EXPECT_EQ(summary->title, c.title) << c.name;
        EXPECT_EQ(summary->parentSessionID, c.parent) << c.name;
        EXPECT_EQ(summary->agentID, c.agentID) << c.name;
        EXPECT_EQ(summary->kind, c.parent ? ClaudeThreadKind::Subagent : ClaudeThreadKind::Primary) << c.name;
        EXPECT_EQ(summary->projectPath, u"Codex"_s) << c.name;
    }
}

TEST(CodexSessionSummary, WithoutSessionMetaThereIsNoThread)
{
    EXPECT_FALSE(summarize(lines(codexMessage(u"user"_s, u"hello"_s, u"2026-01-31T09:00:01Z"_s),
        codexMessage(u"assistant"_s, u"hi"_s, u"2026-01-31T09:00:02Z"_s))));
    EXPECT_FALSE(summarize(lines(codexMeta({ { "id"_L1, sessionId } }))));
    EXPECT_FALSE(summarizeCodexRolloutFile(TestEnvironment::scratchHome() + u"/missing.jsonl"_s));
}

TEST(CodexSessionSummary, UserMessagesShowTheirBody)
{
    const QString handoffTail = u"<corvane_conversation_handoff>\nold\n</corvane_conversation_handoff>\n\n"_s;
    const auto summary = summarize(lines(codexMeta({ { "id"_L1, "0123456789"_L1 } }),
        codexMessage(u"assistant"_s, u"earlier answer"_s, u"2026-01-31T09:00:01Z"_s),
        codexMessage(u"user"_s, u"look\n\nAttached files:\n/tmp/a.png"_s, u"2026-01-31T09:00:02Z"_s),
        codexMessage(u"user"_s, handoffTail, u"2026-01-31T09:00:03Z"_s),
        codexMessage(u"user"_s, u"<skill>\nbody"_s, u"2026-01-31T09:00:04Z"_s)));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->messageCount, 3) << "the injected skill body is no message";
    EXPECT_EQ(summary->preview, u"look"_s) << "the attachment list is not part of the body";
    EXPECT_EQ(summary->title, u"look"_s);
    // A hand-off block with nothing after it is shown whole.
    EXPECT_EQ(summary->latestUserPreview, handoffTail.trimmed());
    EXPECT_EQ(summary->latestAssistantPreview, QString()) << "a counted user message empties it";
    EXPECT_EQ(summary->lastUserMessageAt, at("2026-01-31T09:00:03Z"));
    EXPECT_EQ(summary->lastMessageAt, at("2026-01-31T09:00:03Z"));
    EXPECT_EQ(summary->modifiedAt, at("2026-01-31T09:00:04Z"));
}

TEST(CodexSessionSummary, MessagesWithAnEmptyBodyCountWithoutChangingThePreviews)
{
    // A Gauntlet prompt whose goal is empty leaves no body to show.
    const QString emptyGoal = u"<corvane-gauntlet-loop>\nrules\n</corvane-gauntlet-loop>\n\nUser goal:\n"_s;
    const auto summary = summarize(lines(codexMeta({ { "id"_L1, "0123456789"_L1 } }),
        codexMessage(u"user"_s, u"first"_s, u"2026-01-31T09:00:01Z"_s),
        codexMessage(u"assistant"_s, u"seen"_s, u"2026-01-31T09:00:02Z"_s),
        codexMessage(u"user"_s, emptyGoal, u"2026-01-31T09:00:03Z"_s)));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->messageCount, 3);
    EXPECT_EQ(summary->preview, u"first"_s);
    EXPECT_EQ(summary->latestUserPreview, u"first"_s);
    EXPECT_EQ(summary->latestAssistantPreview, QString());
    EXPECT_EQ(summary->lastUserMessageAt, at("2026-01-31T09:00:03Z"));
    EXPECT_EQ(summary->lastMessageAt, at("2026-01-31T09:00:02Z"));
}

TEST(CodexSessionSummary, FallbackTitleAndDatesOfOtherLines)
{
    const auto summary = summarize(lines(codexMeta({ { "id"_L1, "0123456789"_L1 } }, u"2026-01-31T09:00:00Z"_s),
        codexMessage(u"assistant"_s, u"hello"_s, u"2026-01-31T09:00:01Z"_s),
        codexLine(u"turn_context"_s, u"2026-01-31T10:00:00Z"_s, { { "cwd"_L1, "/x"_L1 } })));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->title, u"Codex session 01234567"_s);
    EXPECT_EQ(summary->modifiedAt, at("2026-01-31T10:00:00Z"));
    EXPECT_EQ(summary->lastUserMessageAt, at("2026-01-31T10:00:00Z")) << "no user message: the modification date";
}

TEST(CodexSessionSummary, MessageTextJoinsTheContentTexts)
{
    EXPECT_EQ(codexMessageText(jsonObject(R"({"content":[{"type":"input_text","text":"a"},{"x":1},{"text":"b"}]})")),
        u"a\nb"_s);
    EXPECT_EQ(codexMessageText(jsonObject(R"({"content":[{"text":"a"},"b"]})")), QString());
    EXPECT_EQ(codexMessageText(jsonObject(R"({"content":"a"})")), QString());
}
