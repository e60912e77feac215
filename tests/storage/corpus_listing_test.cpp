// The listing over transcripts written by the real, pinned CLIs (tests/fixtures/corpus).

#include "corpus_fixture.h"
#include "model/path_text.h"
#include "storage/thread_listing.h"
#include "storage/thread_summary_cache.h"
#include "storage_test_support.h"
#include "test_environment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ClaudeStorageService;

namespace {

QStringList ids(const ClaudeThreadFolder &folder)
{
    QStringList result;
    for (const ClaudeThreadSummary &thread : folder.threads)
        result.append(thread.id);
    return result;
}

const QString subagentSession = u"ec2b5257-0702-4d38-92bd-3e662e996584"_s;
const QString subagentID = u"a8bfd5bd55c67c2b7"_s;

} // namespace

TEST(CorpusListing, ListsEverySessionOfTheRealClisByProjectNewestFirst)
{
    copyCorpusToHome();
    const QList<ClaudeThreadFolder> folders = loadThreadSummaries();
    ASSERT_EQ(folders.size(), 4);

    EXPECT_EQ(folders[0].title, u"api-server"_s);
    EXPECT_EQ(ids(folders[0]),
        (QStringList{ u"01a27d39-4d60-7d41-8aad-98f82f83bc27"_s, u"8c767095-a8de-469c-9da1-5367d671b8e1"_s,
            u"c5c7ac64-1ab3-4f71-86aa-b239ed610938"_s }));
    EXPECT_EQ(folders[1].title, u"my_app.v2 beta"_s);
    EXPECT_EQ(folders[1].projectPath, u"/home/dev/projects/my_app.v2 beta"_s);
    EXPECT_EQ(ids(folders[1]), QStringList{ u"b406988b-000a-45a2-b572-e6e21c0b0a25"_s });
    EXPECT_EQ(folders[2].title, u"notes"_s);
    EXPECT_EQ(ids(folders[2]),
        (QStringList{ u"01a27d39-2a87-7542-853a-d7213d7ab6bd"_s, u"3b2b3e7c-6783-430d-a336-813fa7b06466"_s,
            u"ad2e8421-7230-4105-9488-d7f73ca97e26"_s }));
    EXPECT_EQ(folders[3].title, u"webapp"_s);
    EXPECT_EQ(ids(folders[3]),
        (QStringList{ u"01a27d39-3fbc-79a3-9917-ed037191e218"_s, u"01a27d39-33ee-7b71-8eed-72a6c6e4e786"_s,
            subagentSession, subagentSession + u"::subagent::"_s + subagentID,
            u"b7c61f0b-a763-4625-acbb-28fab92e3d90"_s }));
}

TEST(CorpusListing, SummariesHoldWhatTheTranscriptsSay)
{
    copyCorpusToHome();
    const QList<ClaudeThreadFolder> folders = loadThreadSummaries();

    // A Write and an Edit round trip: the prompt and four assistant records; tool results are no
    // messages.
    const ClaudeThreadSummary &edit = corpusThread(folders, u"b7c61f0b-a763-4625-acbb-28fab92e3d90"_s);
    EXPECT_EQ(edit.title, u"Add a greeting file, then\u2026"_s);
    EXPECT_EQ(edit.preview, u"Add a greeting file, then make it friendlier"_s);
    EXPECT_EQ(edit.latestAssistantPreview, u"Created `src/greeting.txt` and made the greeting friendlier."_s);
    EXPECT_EQ(edit.messageCount, 5);
    EXPECT_EQ(edit.lastUserMessageAt, at("2026-12-16T05:00:17.670Z"));
    EXPECT_EQ(edit.modifiedAt, at("2026-12-16T05:00:17.884Z"));
    EXPECT_EQ(edit.provider, AIProvider::Claude);
    EXPECT_EQ(edit.kind, ClaudeThreadKind::Primary);

    // The API error answer ends with no "end_turn": counted, but no answer preview.
    const ClaudeThreadSummary &apiError = corpusThread(folders, u"8c767095-a8de-469c-9da1-5367d671b8e1"_s);
    EXPECT_EQ(apiError.messageCount, 2);
    EXPECT_EQ(apiError.latestAssistantPreview, QString());
    EXPECT_EQ(apiError.lastMessageAt, at("2026-12-16T05:00:21.930Z"));

    // Two turns in two processes append to one file.
    const ClaudeThreadSummary &resumed = corpusThread(folders, u"3b2b3e7c-6783-430d-a336-813fa7b06466"_s);
    EXPECT_EQ(resumed.title, u"Remember the number 42"_s);
    EXPECT_EQ(resumed.latestUserPreview, u"What was the number?"_s);
    EXPECT_EQ(resumed.latestAssistantPreview, u"It was 42."_s);
    EXPECT_EQ(resumed.messageCount, 4);

    const ClaudeThreadSummary &subagent = corpusThread(folders, subagentSession + u"::subagent::"_s + subagentID);
    EXPECT_EQ(subagent.kind, ClaudeThreadKind::Subagent);
    EXPECT_EQ(subagent.sessionID, subagentSession);
    EXPECT_EQ(subagent.parentSessionID, subagentSession);
    EXPECT_EQ(subagent.agentID, subagentID);
    EXPECT_EQ(subagent.title, u"Read the README"_s) << "the meta file's description";
    EXPECT_EQ(subagent.preview, u"Read README.md in /home/dev/projects/webapp and say what it describes."_s);
    EXPECT_EQ(subagent.projectPath, u"/home/dev/projects/webapp"_s);
    EXPECT_EQ(subagent.provider, AIProvider::Claude);

    // Codex: the developer text and the injected environment are no messages.
    const ClaudeThreadSummary &appServer = corpusThread(folders, u"01a27d39-4d60-7d41-8aad-98f82f83bc27"_s);
    EXPECT_EQ(appServer.sessionID, appServer.id);
    EXPECT_EQ(appServer.projectPath, u"/home/dev/projects/api-server"_s);
    EXPECT_EQ(appServer.title, u"Where is the entry point?"_s);
    EXPECT_EQ(appServer.latestUserPreview, u"What does it print?"_s);
    EXPECT_EQ(appServer.latestAssistantPreview, u"It prints api."_s);
    EXPECT_EQ(appServer.messageCount, 4);
    EXPECT_EQ(appServer.provider, AIProvider::Codex);
    const ClaudeThreadSummary &patch = corpusThread(folders, u"01a27d39-3fbc-79a3-9917-ed037191e218"_s);
    EXPECT_EQ(patch.latestAssistantPreview, u"Added CHANGELOG.md."_s);
    EXPECT_EQ(patch.messageCount, 2);
}

TEST(CorpusListing, SessionFoldersAreFoundFromTheProjectPath)
{
    // The CLI names a project's folder after its path with every character outside A-Z, a-z and 0-9
    // replaced by '-': a session's subagents are found from its project path alone, also for a
    // folder with dots, underscores and spaces.
    copyCorpusToHome();
    const QString root = claudeProjectsDirectory().constFirst();
    for (const ClaudeThreadFolder &folder : loadThreadSummaries()) {
        for (const ClaudeThreadSummary &summary : folder.threads) {
            if (summary.provider != AIProvider::Claude || summary.kind != ClaudeThreadKind::Primary)
                continue;
            const QString projectFolder = root + u'/' + PathText::encodedClaudeProjectFolderName(summary.projectPath);
            EXPECT_EQ(summary.transcriptPath, projectFolder + u'/' + summary.sessionID + u".jsonl"_s);
        }
    }
    EXPECT_TRUE(QFileInfo(root + u'/' + PathText::encodedClaudeProjectFolderName(u"/home/dev/projects/webapp"_s) + u'/'
        + subagentSession + u"/subagents/agent-"_s + subagentID + u".jsonl"_s)
                    .isFile());
    EXPECT_TRUE(
        QFileInfo(root + u'/' + PathText::encodedClaudeProjectFolderName(u"/home/dev/projects/my_app.v2 beta"_s))
            .isDir());
}

TEST(CorpusListing, SecondListingComesFromTheCacheUnchanged)
{
    copyCorpusToHome();
    const QList<ClaudeThreadFolder> first = loadThreadSummaries();
    const ThreadSummaryCache cache = readThreadSummaryCache();
    EXPECT_EQ(cache.size(), 12) << "seven sessions, one subagent transcript, four rollouts";

    const QList<ClaudeThreadFolder> second = loadThreadSummaries();
    ASSERT_EQ(second.size(), first.size());
    for (qsizetype i = 0; i < first.size(); ++i) {
        // Whole seconds may tie threads that were apart by a fraction: compare as sets.
        QStringList firstIDs = ids(first[i]), secondIDs = ids(second[i]);
        firstIDs.sort();
        secondIDs.sort();
        EXPECT_EQ(secondIDs, firstIDs);
        for (const ClaudeThreadSummary &summary : first[i].threads) {
            // The cache keeps whole seconds.
            ClaudeThreadSummary expected = summary;
            for (QDateTime *date : { &expected.modifiedAt, &expected.lastUserMessageAt, &expected.lastMessageAt })
                *date = date->addMSecs(-date->time().msec());
            EXPECT_EQ(corpusThread(second, summary.id), expected) << summary.id.toStdString();
        }
    }
    EXPECT_EQ(readThreadSummaryCache(), cache);
}

TEST(CorpusListing, ConfigFolderLinkedToTheDefaultListsOnce)
{
    copyCorpusToHome();
    const QString linked = TestEnvironment::scratchHome() + u"/claude-config"_s;
    ASSERT_TRUE(QFile::link(TestEnvironment::scratchHome() + u"/.claude"_s, linked));
    qputenv("CLAUDE_CONFIG_DIR", linked.toUtf8());
    qsizetype threads = 0;
    for (const ClaudeThreadFolder &folder : loadThreadSummaries())
        threads += folder.threads.size();
    EXPECT_EQ(threads, 12);
}
