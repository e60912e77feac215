// Every session of the corpus written by the real, pinned CLIs (tests/fixtures/corpus) opened as
// the conversation pane shows it.

#include "corpus_fixture.h"
#include "storage/thread_listing.h"
#include "storage/thread_message_loader.h"
#include "storage_test_support.h"
#include "test_environment.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ClaudeStorageService;

namespace {

QList<ClaudeThreadFolder> g_folders;

const ClaudeThreadSummary &thread(const QString &id)
{
    return corpusThread(g_folders, id);
}

// The corpus listed once per test, as the view model lists it.
class CorpusMessages : public testing::Test
{
protected:
    void SetUp() override
    {
        copyCorpusToHome();
        g_folders = loadThreadSummaries();
    }
};

QStringList transcript(const QList<ChatMessage> &messages)
{
    QStringList lines;
    for (const ChatMessage &message : messages)
        lines.append(rawValue(message.role) + u": "_s + message.text);
    return lines;
}

struct SessionCase {
    const char *name;
    QString id;
    QStringList messages; // "role: text"
    qsizetype runs;
};

class CorpusSessions : public CorpusMessages, public testing::WithParamInterface<SessionCase>
{
};

const QString webapp = u"/home/dev/projects/webapp"_s;

} // namespace

TEST_P(CorpusSessions, OpenAsTheirConversation)
{
    const SessionCase &c = GetParam();
    const auto result = loadThreadMessages(thread(c.id), ThreadMessageLoadOptions::complete());
    EXPECT_EQ(transcript(result.messages), c.messages);
    EXPECT_EQ(result.transcriptRunRecords.size(), c.runs);
    QSet<QString> ids;
    for (const ChatMessage &message : result.messages)
        ids.insert(message.id);
    EXPECT_EQ(ids.size(), result.messages.size());
    // The same thread through the live-reload window: nothing held back in files this small.
    const auto live = loadThreadMessages(thread(c.id), ThreadMessageLoadOptions::liveReload());
    EXPECT_EQ(transcript(live.messages), c.messages);
}

INSTANTIATE_TEST_SUITE_P(RealCLIs, CorpusSessions,
    testing::Values(
        SessionCase{ "ClaudeText", u"ad2e8421-7230-4105-9488-d7f73ca97e26"_s,
            { u"user: What is this project for?"_s,
                u"assistant: It keeps **personal notes**, one Markdown file per topic.\n\n- `README.md` describes it."_s },
            0 },
        SessionCase{ "ClaudeWriteEdit", u"b7c61f0b-a763-4625-acbb-28fab92e3d90"_s,
            { u"user: Add a greeting file, then make it friendlier"_s, u"assistant: I'll create the file first."_s,
                u"assistant: Created `src/greeting.txt` and made the greeting friendlier."_s },
            1 },
        SessionCase{ "ClaudeDenied", u"c5c7ac64-1ab3-4f71-86aa-b239ed610938"_s,
            { u"user: Write a config file"_s, u"assistant: I could not write config.toml: permission was denied."_s },
            0 },
        SessionCase{ "ClaudeApiError", u"8c767095-a8de-469c-9da1-5367d671b8e1"_s,
            { u"user: Say hi"_s,
                u"assistant: API Error: 529 mock error. This is a server-side issue, usually temporary \u2014 try "
                u"again "
                "in a moment. If it persists, check your inference gateway (127.0.0.1:4010)."_s },
            0 },
        SessionCase{ "ClaudeResumed", u"3b2b3e7c-6783-430d-a336-813fa7b06466"_s,
            { u"user: Remember the number 42"_s, u"assistant: Noted: 42."_s, u"user: What was the number?"_s,
                u"assistant: It was 42."_s },
            0 },
        SessionCase{ "ClaudeOddFolder", u"b406988b-000a-45a2-b572-e6e21c0b0a25"_s,
            { u"user: What is in notes.txt?"_s, u"assistant: It says: dots, underscores and spaces."_s }, 0 },
        SessionCase{ "ClaudeSubagentSession", u"ec2b5257-0702-4d38-92bd-3e662e996584"_s,
            { u"user: Ask a helper what the README says"_s,
                u"assistant: The helper says the README describes a small web front end."_s },
            0 },
        SessionCase{ "ClaudeSubagent", u"ec2b5257-0702-4d38-92bd-3e662e996584::subagent::a8bfd5bd55c67c2b7"_s,
            { u"user: Read README.md in /home/dev/projects/webapp and say what it describes."_s,
                u"assistant: README.md describes a small web front end."_s },
            1 },
        SessionCase{ "CodexExecText", u"01a27d39-2a87-7542-853a-d7213d7ab6bd"_s,
            { u"user: What is this project for?"_s,
                u"assistant: It keeps personal notes, one Markdown file per topic."_s },
            0 },
        SessionCase{ "CodexExecShell", u"01a27d39-33ee-7b71-8eed-72a6c6e4e786"_s,
            { u"user: List the source files"_s, u"assistant: There is one source file: src/app.js."_s }, 0 },
        SessionCase{ "CodexExecPatch", u"01a27d39-3fbc-79a3-9917-ed037191e218"_s,
            { u"user: Add a CHANGELOG"_s, u"assistant: Added CHANGELOG.md."_s }, 0 },
        SessionCase{ "CodexAppServerTwoTurns", u"01a27d39-4d60-7d41-8aad-98f82f83bc27"_s,
            { u"user: Where is the entry point?"_s, u"assistant: The entry point is main.py."_s,
                u"user: What does it print?"_s, u"assistant: It prints api."_s },
            0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CorpusMessages, EveryListedThreadIsCovered)
{
    qsizetype count = 0;
    for (const ClaudeThreadFolder &folder : g_folders)
        count += folder.threads.size();
    EXPECT_EQ(count, 12);
}

TEST_F(CorpusMessages, WriteThenEditIsOneRunWithTheFileAndItsRows)
{
    const auto result
        = loadThreadMessages(thread(u"b7c61f0b-a763-4625-acbb-28fab92e3d90"_s), ThreadMessageLoadOptions::complete());
    ASSERT_EQ(result.messages.size(), 3);
    EXPECT_TRUE(result.messages[1].isInterimNarration);
    EXPECT_FALSE(result.messages[2].isInterimNarration);
    ASSERT_EQ(result.transcriptRunRecords.size(), 1);
    const AgentRunRecord &run = result.transcriptRunRecords[0];
    EXPECT_EQ(run.assistantMessageID, result.messages[2].sourceAssistantMessageID);
    EXPECT_EQ(run.id, u"transcript-"_s + *run.assistantMessageID);
    EXPECT_EQ(run.status, AgentRunStatus::Completed);
    EXPECT_EQ(run.finalSummary, result.messages[2].text);
    // The Write created two lines; the Edit then replaced one: the larger counts of each are kept.
    const QString greeting = webapp + u"/src/greeting.txt"_s;
    EXPECT_EQ(run.editedFiles, (QList<AgentRunEditedFile>{ { greeting, 2, 1, false } }));
    EXPECT_EQ(run.fileSummary, (AgentRunSummary{ 1, 2, 1 }));
    ASSERT_TRUE(run.persistedInlineDiffLinesByPath);
    const QList<GitDiffLine> rows = run.persistedInlineDiffLinesByPath->value(greeting);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].kind, GitDiffLine::Kind::deletion());
    EXPECT_EQ(rows[0].text, u"Hello."_s);
    EXPECT_EQ(rows[0].oldLineNumber, 1);
    EXPECT_EQ(rows[1].kind, GitDiffLine::Kind::addition());
    EXPECT_EQ(rows[1].text, u"Hello there!"_s);
    EXPECT_EQ(rows[1].newLineNumber, 1);
    EXPECT_EQ(rows[2].kind, GitDiffLine::Kind::context());
    EXPECT_EQ(rows[2].text, u"Welcome."_s);
    EXPECT_EQ(result.cliContextInputTokens, 1669);
}

TEST_F(CorpusMessages, SubagentRunNarratesItsRead)
{
    const auto result
        = loadThreadMessages(thread(u"ec2b5257-0702-4d38-92bd-3e662e996584::subagent::a8bfd5bd55c67c2b7"_s),
            ThreadMessageLoadOptions::complete());
    ASSERT_EQ(result.transcriptRunRecords.size(), 1);
    const AgentRunRecord &run = result.transcriptRunRecords[0];
    EXPECT_EQ(run.status, AgentRunStatus::Completed);
    EXPECT_TRUE(run.editedFiles.isEmpty());
    ASSERT_EQ(run.logEntries.size(), 1);
    EXPECT_EQ(run.logEntries[0].kind, AgentRunLogKind::Milestone);
    EXPECT_EQ(run.logEntries[0].text, u"Reading README.md"_s);
}

// The CLI's interruption marker, appended to a real session as claude writes it, hides the marker
// and keeps the turn before it.
TEST_F(CorpusMessages, InterruptedTurnShowsWithoutItsMarker)
{
    const ClaudeThreadSummary &text = thread(u"ad2e8421-7230-4105-9488-d7f73ca97e26"_s);
    QFile file(text.transcriptPath);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(
        R"({"parentUuid":null,"isSidechain":false,"type":"user","message":{"role":"user","content":"Now list every file"},"uuid":"int-1","timestamp":"2026-12-16T05:10:00.000Z","sessionId":"ad2e8421-7230-4105-9488-d7f73ca97e26"})"
        "\n"
        R"({"parentUuid":"int-1","isSidechain":false,"type":"user","message":{"role":"user","content":[{"type":"text","text":"[Request interrupted by user]"}]},"uuid":"int-2","timestamp":"2026-12-16T05:10:01.000Z","sessionId":"ad2e8421-7230-4105-9488-d7f73ca97e26"})"
        "\n");
    file.close();
    const auto result = loadThreadMessages(text, ThreadMessageLoadOptions::complete());
    EXPECT_EQ(transcript(result.messages).mid(2), QStringList{ u"user: Now list every file"_s });
}
