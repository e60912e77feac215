#include "storage/thread_listing.h"
#include "storage/thread_summary_cache.h"
#include "storage_test_support.h"
#include "test_environment.h"
#include "transcript_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ClaudeStorageService;
using namespace TranscriptFixtures;

namespace {

QString home()
{
    return TestEnvironment::scratchHome();
}

QString projectsRoot()
{
    return home() + u"/.claude/projects"_s;
}

// One user message and one answer of a session working in cwd.
QByteArray session(const QString &sessionId, const QString &cwd, const QString &time, const QString &text = u"hello"_s)
{
    QJsonObject user = claudeUser(text, time, sessionId);
    user.insert("cwd"_L1, cwd);
    return lines(user, claudeText(u"hi"_s, u"end_turn"_s, time, sessionId));
}

QString writeSession(const QString &root, const QString &projectFolder, const QString &name, const QByteArray &content)
{
    return TestEnvironment::writeFile(root + u'/' + projectFolder + u'/' + name, content);
}

QString writeRollout(const QString &relativePath, const QString &id, const QString &cwd, const QString &time)
{
    return TestEnvironment::writeFile(home() + u"/.codex/sessions/"_s + relativePath,
        lines(codexMeta({ { "id"_L1, id }, { "cwd"_L1, cwd } }, time), codexMessage(u"user"_s, u"codex task"_s, time)));
}

void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

QStringList threadIDs(const ClaudeThreadFolder &folder)
{
    QStringList ids;
    for (const ClaudeThreadSummary &thread : folder.threads)
        ids.append(thread.id);
    return ids;
}

qsizetype flatThreadCount(const QList<ClaudeThreadFolder> &folders)
{
    qsizetype count = 0;
    for (const ClaudeThreadFolder &folder : folders)
        count += folder.threads.size();
    return count;
}

QStringList folderTitles(const QList<ClaudeThreadFolder> &folders)
{
    QStringList titles;
    for (const ClaudeThreadFolder &folder : folders)
        titles.append(folder.title);
    return titles;
}

const ClaudeThreadSummary *findThread(const QList<ClaudeThreadFolder> &folders, const QString &id)
{
    for (const ClaudeThreadFolder &folder : folders) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.id == id)
                return &thread;
        }
    }
    return nullptr;
}

// Everything the listing looks at, with the files it must pass over.
void writeTree()
{
    const QString app = u"/home/dev/projects/app"_s;
    const QString appFolder = u"-home-dev-projects-app"_s;
    writeSession(projectsRoot(), appFolder, u"S1.jsonl"_s, session(u"S1"_s, app, u"2026-01-31T09:00:00Z"_s));
    writeSession(projectsRoot(), appFolder, u"S2.jsonl"_s, session(u"S2"_s, app, u"2026-01-31T11:00:00Z"_s));

    const auto sidechain = [&](const QString &time) {
        QJsonObject record = claudeUser(u"explore the code"_s, time, u"S1"_s);
        record.insert("isSidechain"_L1, true);
        record.insert("cwd"_L1, app);
        return lines(record);
    };
    writeSession(projectsRoot(), appFolder, u"S1/subagents/agent-a1.jsonl"_s, sidechain(u"2026-01-31T09:30:00Z"_s));
    writeSession(projectsRoot(), appFolder, u"S1/subagents/agent-a1.meta.json"_s,
        R"({"agentType":"Explore","description":"Explore the code"})");
    writeSession(projectsRoot(), appFolder, u"S1/subagents/worker.jsonl"_s, sidechain(u"2026-01-31T09:20:00Z"_s));
    writeSession(projectsRoot(), appFolder, u"S1/subagents/agent-e.jsonl"_s, sidechain(u"2026-01-31T09:10:00Z"_s));
    writeSession(projectsRoot(), appFolder, u"S1/subagents/agent-e.meta.json"_s, R"({"description":""})");

    // Passed over: outside a project folder, other extensions, inside a session folder itself, a
    // "subagents" that is a file, hidden files.
    writeSession(projectsRoot(), QString(), u"loose.jsonl"_s, session(u"L1"_s, app, u"2026-01-31T09:00:00Z"_s));
    writeSession(projectsRoot(), appFolder, u"X1.JSONL"_s, session(u"X1"_s, app, u"2026-01-31T09:00:00Z"_s));
    writeSession(projectsRoot(), appFolder, u"X2.json"_s, session(u"X2"_s, app, u"2026-01-31T09:00:00Z"_s));
    writeSession(projectsRoot(), appFolder, u".X3.jsonl"_s, session(u"X3"_s, app, u"2026-01-31T09:00:00Z"_s));
    writeSession(projectsRoot(), appFolder, u"S1/X4.jsonl"_s, session(u"X4"_s, app, u"2026-01-31T09:00:00Z"_s));
    writeSession(projectsRoot(), appFolder, u"S4/subagents"_s, session(u"X5"_s, app, u"2026-01-31T09:00:00Z"_s));

    writeSession(projectsRoot(), u"-home-dev-projects-web-app-v2"_s, u"S3.jsonl"_s,
        session(u"S3"_s, u"/home/dev/projects/web.app v2"_s, u"2026-01-31T10:00:00Z"_s));

    writeRollout(u"2026/01/31/rollout-2026-01-31T10-30-00-C1.jsonl"_s, u"C1"_s, app, u"2026-01-31T10:30:00Z"_s);
    writeRollout(u"deep/er/still/any-name.jsonl"_s, u"C2"_s, app, u"2026-01-31T08:00:00Z"_s);
    writeRollout(u"deep/rollout-C4.jsonl"_s, u"C4"_s, app, u"2026-01-31T07:00:00Z"_s);
    writeRollout(u".hidden/rollout-C3.jsonl"_s, u"C3"_s, app, u"2026-01-31T08:00:00Z"_s);
}

} // namespace

TEST(ThreadListing, ListsSessionsSubagentsAndRolloutsByProject)
{
    writeTree();
    const QList<ClaudeThreadFolder> folders = loadThreadSummaries();
    ASSERT_EQ(folderTitles(folders), (QStringList{ u"app"_s, u"web.app v2"_s }));
    EXPECT_EQ(folders[0].id, u"/home/dev/projects/app"_s);
    EXPECT_EQ(folders[0].projectPath, u"/home/dev/projects/app"_s);
    EXPECT_EQ(threadIDs(folders[0]),
        (QStringList{ u"S2"_s, u"C1"_s, u"S1::subagent::a1"_s, u"S1::subagent::worker"_s, u"S1::subagent::e"_s, u"S1"_s,
            u"C2"_s, u"C4"_s }))
        << "newest first";
    EXPECT_EQ(threadIDs(folders[1]), QStringList{ u"S3"_s });

    const ClaudeThreadSummary *described = findThread(folders, u"S1::subagent::a1"_s);
    ASSERT_TRUE(described);
    EXPECT_EQ(described->title, u"Explore the code"_s);
    EXPECT_EQ(described->kind, ClaudeThreadKind::Subagent);
    EXPECT_EQ(described->parentSessionID, u"S1"_s);
    EXPECT_EQ(described->agentID, u"a1"_s);
    EXPECT_EQ(described->provider, AIProvider::Claude);
    EXPECT_EQ(findThread(folders, u"S1::subagent::worker"_s)->title, u"explore the code"_s) << "no meta file";
    EXPECT_EQ(findThread(folders, u"S1::subagent::e"_s)->title, QString()) << "an empty description";
    EXPECT_EQ(findThread(folders, u"C1"_s)->provider, AIProvider::Codex);
}

TEST(ThreadListing, CacheHoldsEveryVisitedTranscript)
{
    writeTree();
    loadThreadSummaries();
    const ThreadSummaryCache cache = readThreadSummaryCache();
    QStringList keys = cache.keys();
    keys.sort();
    const QString app = projectsRoot() + u"/-home-dev-projects-app/"_s;
    EXPECT_EQ(keys,
        (QStringList{ home() + u"/.claude/projects/-home-dev-projects-app/S1.jsonl"_s,
            app + u"S1/subagents/agent-a1.jsonl"_s, app + u"S1/subagents/agent-e.jsonl"_s,
            app + u"S1/subagents/worker.jsonl"_s, app + u"S2.jsonl"_s,
            projectsRoot() + u"/-home-dev-projects-web-app-v2/S3.jsonl"_s,
            home() + u"/.codex/sessions/2026/01/31/rollout-2026-01-31T10-30-00-C1.jsonl"_s,
            home() + u"/.codex/sessions/deep/er/still/any-name.jsonl"_s,
            home() + u"/.codex/sessions/deep/rollout-C4.jsonl"_s }));
    for (const ThreadSummaryCacheEntry &entry : cache)
        EXPECT_EQ(entry.schemaVersion, 8);
    EXPECT_EQ(cache.value(app + u"S2.jsonl"_s).fileSize, QFileInfo(app + u"S2.jsonl"_s).size());
}

TEST(ThreadListing, UnchangedTranscriptsAreNotReadAgain)
{
    const QString path = writeSession(
        projectsRoot(), u"-p"_s, u"S1.jsonl"_s, session(u"S1"_s, u"/p"_s, u"2026-01-31T09:00:00Z"_s, u"first words"_s));
    const QString subagent = writeSession(
        projectsRoot(), u"-p"_s, u"S1/subagents/agent-a.jsonl"_s, session(u"S1"_s, u"/p"_s, u"2026-01-31T09:00:00Z"_s));
    writeSession(projectsRoot(), u"-p"_s, u"S1/subagents/agent-a.meta.json"_s, R"({"description":"Helper"})");
    ASSERT_EQ(loadThreadSummaries().value(0).threads.size(), 2);

    // Same size and time, other content: a listing that opened the file would see no thread.
    const QDateTime modified = QFileInfo(path).lastModified();
    const qint64 size = QFileInfo(path).size();
    TestEnvironment::writeFile(path, QByteArray(size, ' '));
    setModified(path, modified);
    QFile::remove(projectsRoot() + u"/-p/S1/subagents/agent-a.meta.json"_s);

    const QList<ClaudeThreadFolder> second = loadThreadSummaries();
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(findThread(second, u"S1"_s)->title, u"first words"_s);
    EXPECT_EQ(findThread(second, u"S1::subagent::a"_s)->title, u"Helper"_s);

    // A change of size is a change: the file is read again (and now holds no thread).
    TestEnvironment::writeFile(path, QByteArray(size + 1, ' '));
    const QList<ClaudeThreadFolder> third = loadThreadSummaries();
    EXPECT_FALSE(findThread(third, u"S1"_s));
    EXPECT_TRUE(findThread(third, u"S1::subagent::a"_s));
    // Remembered as empty: the entry stays, without a summary.
    const auto entry = readThreadSummaryCache().value(path);
    EXPECT_EQ(entry.fileSize, size + 1);
    EXPECT_FALSE(entry.summary);
    Q_UNUSED(subagent);
}

TEST(ThreadListing, ModificationTimeWithinASecondMatches)
{
    const QString path
        = writeSession(projectsRoot(), u"-p"_s, u"S1.jsonl"_s, session(u"S1"_s, u"/p"_s, u"2026-01-31T09:00:00Z"_s));
    setModified(path, at("2026-01-31T12:00:00.000Z"));
    loadThreadSummaries();
    const qint64 size = QFileInfo(path).size();

    struct TimeCase {
        qint64 shiftMsecs;
        bool reused;
    };
    for (const TimeCase &c : { TimeCase{ 999, true }, TimeCase{ -999, true }, TimeCase{ 1000, false } }) {
        ThreadSummaryCache cache = readThreadSummaryCache();
        ThreadSummaryCacheEntry &entry = cache[path];
        ASSERT_TRUE(entry.summary);
        entry.summary->title = u"from the cache"_s;
        entry.modificationTimestamp
            = double(at("2026-01-31T12:00:00.000Z").toMSecsSinceEpoch() + c.shiftMsecs) / 1000.0;
        entry.fileSize = size;
        saveThreadSummaryCache(cache);
        const auto folders = loadThreadSummaries();
        EXPECT_EQ(findThread(folders, u"S1"_s)->title == u"from the cache"_s, c.reused) << c.shiftMsecs;
    }
}

TEST(ThreadListing, EntriesThatAreNotCurrentAreReadAgain)
{
    const QString path
        = writeSession(projectsRoot(), u"-p"_s, u"S1.jsonl"_s, session(u"S1"_s, u"/p"_s, u"2026-01-31T09:00:00Z"_s));
    loadThreadSummaries();
    ThreadSummaryCache cache = readThreadSummaryCache();
    cache[path].summary->title = u"from the cache"_s;
    cache[path].summary->latestAssistantPreview.reset();
    saveThreadSummaryCache(cache);
    EXPECT_EQ(findThread(loadThreadSummaries(), u"S1"_s)->title, u"hello"_s);
    EXPECT_TRUE(readThreadSummaryCache().value(path).summary->latestAssistantPreview);
}

TEST(ThreadListing, RestoredRolloutsAreWrittenBackWithTheirProvider)
{
    const QString path = writeRollout(u"2026/01/31/rollout-x.jsonl"_s, u"C1"_s, u"/p"_s, u"2026-01-31T09:00:00Z"_s);
    loadThreadSummaries();
    ThreadSummaryCache cache = readThreadSummaryCache();
    cache[path].summary->provider.reset();
    cache[path].summary->title = u"from the cache"_s;
    cache[path].schemaVersion = 9;
    saveThreadSummaryCache(cache);

    const auto folders = loadThreadSummaries();
    EXPECT_EQ(findThread(folders, u"C1"_s)->title, u"from the cache"_s);
    EXPECT_EQ(findThread(folders, u"C1"_s)->provider, AIProvider::Codex);
    const ThreadSummaryCacheEntry rewritten = readThreadSummaryCache().value(path);
    EXPECT_EQ(rewritten.summary->provider, AIProvider::Codex);
    EXPECT_EQ(rewritten.schemaVersion, 8);
}

TEST(ThreadListing, ModifiedSinceLeavesOlderFilesOutOfListAndCache)
{
    const QString old
        = writeSession(projectsRoot(), u"-p"_s, u"Old.jsonl"_s, session(u"Old"_s, u"/p"_s, u"2026-01-31T09:00:00Z"_s));
    const QString exact = writeSession(
        projectsRoot(), u"-p"_s, u"Exact.jsonl"_s, session(u"Exact"_s, u"/p"_s, u"2026-01-31T09:00:00Z"_s));
    setModified(old, at("2026-01-31T11:59:59.900Z"));
    setModified(exact, at("2026-01-31T12:00:00.000Z"));
    loadThreadSummaries();
    ASSERT_TRUE(readThreadSummaryCache().contains(old));

    const auto folders = loadThreadSummaries(at("2026-01-31T12:00:00.000Z"));
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(threadIDs(folders[0]), QStringList{ u"Exact"_s });
    EXPECT_FALSE(readThreadSummaryCache().contains(old));
    EXPECT_TRUE(readThreadSummaryCache().contains(exact));
}

TEST(ThreadListing, NothingToListWritesAnEmptyCache)
{
    EXPECT_TRUE(loadThreadSummaries().isEmpty());
    flushThreadSummaryCache(); // the listing saves in the background
    QFile file(threadSummaryCachePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "{}");
}

// A listing saves its cache in the background: a read right after it sees that cache, and a save
// right after it is not overtaken by it.
TEST(ThreadListing, TheCacheSavedInTheBackgroundIsReadAndReplacedInOrder)
{
    const QString first
        = writeSession(projectsRoot(), u"-p"_s, u"S1.jsonl"_s, session(u"S1"_s, u"/p"_s, u"2026-01-31T09:00:00Z"_s));
    loadThreadSummaries();
    EXPECT_EQ(readThreadSummaryCache().keys(), QStringList{ first });

    writeSession(projectsRoot(), u"-p"_s, u"S2.jsonl"_s, session(u"S2"_s, u"/p"_s, u"2026-01-31T09:00:00Z"_s));
    loadThreadSummaries();
    saveThreadSummaryCache({});
    EXPECT_TRUE(readThreadSummaryCache().isEmpty()) << "the listing's save landed after the later one";
}

TEST(ThreadListing, ProgressReportsAreCompleteSnapshotsAtMostEveryHalfSecond)
{
    for (int i = 0; i < 30; ++i)
        writeSession(projectsRoot(), u"-p"_s, u"S%1.jsonl"_s.arg(i),
            session(u"S%1"_s.arg(i), u"/p"_s, u"2026-01-31T09:00:00Z"_s));
    writeRollout(u"rollout-a.jsonl"_s, u"C1"_s, u"/p"_s, u"2026-01-31T09:00:00Z"_s);
    writeRollout(u"rollout-b.jsonl"_s, u"C2"_s, u"/p"_s, u"2026-01-31T09:00:00Z"_s);

    QList<qsizetype> reported;
    const auto record = [&](const QList<ClaudeThreadFolder> &folders) {
        reported.append(folders.isEmpty() ? 0 : folders[0].threads.size());
    };
    // A clock that never moves: only the first file with a thread reports.
    loadThreadSummaries(std::nullopt, record, [] { return qint64(0); });
    EXPECT_EQ(reported, QList<qsizetype>{ 1 });

    // A clock that moves 0.3 s per file: every other file reports.
    reported.clear();
    qint64 now = 0;
    const auto final = loadThreadSummaries(std::nullopt, record, [&] { return now += 300; });
    EXPECT_EQ(reported, (QList<qsizetype>{ 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31 }));
    EXPECT_EQ(final[0].threads.size(), 32) << "the result is complete; no final report";
}

TEST(ThreadListing, ListingNothingChangedAgainGivesTheSameListAndReports)
{
    QStringList paths;
    for (int i = 0; i < 6; ++i)
        paths.append(writeSession(projectsRoot(), u"-p"_s, u"S%1.jsonl"_s.arg(i),
            session(u"S%1"_s.arg(i), u"/p"_s, u"2026-01-31T09:00:0%1Z"_s.arg(i))));
    writeRollout(u"rollout-a.jsonl"_s, u"C1"_s, u"/p"_s, u"2026-01-31T09:00:00Z"_s);
    loadThreadSummaries(); // writes the cache

    const auto flat = [](const QList<ClaudeThreadFolder> &folders) {
        QList<ClaudeThreadSummary> threads;
        for (const ClaudeThreadFolder &folder : folders)
            threads += folder.threads;
        return threads;
    };
    QList<qsizetype> reported;
    qint64 now = 0;
    const auto listWithReports = [&] {
        reported.clear();
        now = 0;
        return flat(loadThreadSummaries(
            std::nullopt, [&](const QList<ClaudeThreadFolder> &folders) { reported.append(flat(folders).size()); },
            [&] { return now += 300; }));
    };
    const auto second = listWithReports(); // from the cache
    const QList<qsizetype> secondReports = reported;
    EXPECT_EQ(secondReports, (QList<qsizetype>{ 1, 3, 5, 7 }));
    EXPECT_EQ(listWithReports(), second);
    EXPECT_EQ(reported, secondReports);

    // A transcript that grows is read again, and so is a cache that another writer replaced.
    {
        QFile file(paths[0]);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(lines(claudeUser(u"one more"_s, u"2026-01-31T10:00:00Z"_s, u"S0"_s)));
    }
    const auto grown = listWithReports();
    ASSERT_NE(grown, second);
    EXPECT_EQ(grown.size(), second.size());
    ThreadSummaryCache cache = readThreadSummaryCache();
    cache[paths[1]].summary->title = u"from the cache"_s;
    saveThreadSummaryCache(cache);
    EXPECT_EQ(findThread(loadThreadSummaries(), u"S1"_s)->title, u"from the cache"_s);
}

// Lines longer than a reading thread's own parsers take are parsed by the few shared ones: with
// more such transcripts than threads and shared parsers, every transcript is still summarised whole.
TEST(ThreadListing, TranscriptsOfLongLinesAreSummarisedWhole)
{
    const QString filler = QString(u"word "_s).repeated(20'000); // 100 kB
    for (int i = 0; i < 40; ++i) {
        const QString id = u"S%1"_s.arg(i);
        const QString time = u"2026-01-31T09:00:00Z"_s;
        writeSession(projectsRoot(), u"-p"_s, id + u".jsonl"_s,
            lines(claudeUser(u"task %1 "_s.arg(i) + filler, time, id), claudeToolResult(u"t1"_s, filler, time),
                claudeText(u"answer %1 "_s.arg(i) + filler, u"end_turn"_s, time, id)));
        writeRollout(u"rollout-%1.jsonl"_s.arg(i), u"C%1"_s.arg(i), u"/p"_s, time);
        QFile rollout(home() + u"/.codex/sessions/rollout-%1.jsonl"_s.arg(i));
        ASSERT_TRUE(rollout.open(QIODevice::Append));
        rollout.write(lines(codexMessage(u"assistant"_s, u"codex answer %1 "_s.arg(i) + filler, time)));
    }
    const QList<ClaudeThreadFolder> folders = loadThreadSummaries();
    for (int i = 0; i < 40; ++i) {
        const ClaudeThreadSummary *session = findThread(folders, u"S%1"_s.arg(i));
        ASSERT_TRUE(session) << i;
        EXPECT_TRUE(session->title.startsWith(u"task %1 word"_s.arg(i))) << session->title.left(40).toStdString();
        EXPECT_TRUE(session->latestAssistantPreview.toString().startsWith(u"answer %1 word"_s.arg(i)));
        const ClaudeThreadSummary *rollout = findThread(folders, u"C%1"_s.arg(i));
        ASSERT_TRUE(rollout) << i;
        EXPECT_TRUE(rollout->latestAssistantPreview.toString().startsWith(u"codex answer %1 word"_s.arg(i)));
    }
}

// A listing after one that found nothing changed takes the folders' walk as it was while the kernel
// reports no change in them: each kind of change below is still seen by the next listing.
TEST(ThreadListing, TheNextListingSeesEveryTranscriptChangedAddedOrRemoved)
{
    const QString time = u"2026-01-31T09:00:00Z"_s;
    const QString s1 = writeSession(projectsRoot(), u"-p"_s, u"S1.jsonl"_s, session(u"S1"_s, u"/p"_s, time));
    const QString s2 = writeSession(projectsRoot(), u"-p"_s, u"S2.jsonl"_s, session(u"S2"_s, u"/p"_s, time));
    writeSession(projectsRoot(), u"-p"_s, u"S1/subagents/agent-a.jsonl"_s, session(u"S1"_s, u"/p"_s, time));
    const QString rollout = u"2026/01/31/rollout-C1.jsonl"_s;
    writeRollout(rollout, u"C1"_s, u"/p"_s, time);
    loadThreadSummaries();
    ASSERT_EQ(loadThreadSummaries().value(0).threads.size(), 4); // the walk kept

    const auto append = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(bytes);
    };
    const struct {
        const char *change;
        std::function<void()> make;
        QString threadID;
        bool listed;
        QString latestUserPreview;
    } changes[] = {
        { "a session grows", [&] { append(s1, lines(claudeUser(u"one more"_s, u"2026-01-31T10:00:00Z"_s, u"S1"_s))); },
            u"S1"_s, true, u"one more"_s },
        { "a session is added",
            [&] { writeSession(projectsRoot(), u"-p"_s, u"S3.jsonl"_s, session(u"S3"_s, u"/p"_s, time)); }, u"S3"_s,
            true, u"hello"_s },
        { "a session is removed", [&] { QFile::remove(s2); }, u"S2"_s, false, {} },
        { "a subagent is added",
            [&] {
                writeSession(projectsRoot(), u"-p"_s, u"S1/subagents/agent-b.jsonl"_s,
                    session(u"S1"_s, u"/p"_s, time, u"helping"_s));
            },
            u"S1::subagent::b"_s, true, u"helping"_s },
        { "a session folder gets its first subagent",
            [&] {
                writeSession(projectsRoot(), u"-p"_s, u"S3/subagents/agent-c.jsonl"_s,
                    session(u"S3"_s, u"/p"_s, time, u"first helper"_s));
            },
            u"S3::subagent::c"_s, true, u"first helper"_s },
        { "a subagent grows",
            [&] {
                append(projectsRoot() + u"/-p/S1/subagents/agent-a.jsonl"_s,
                    lines(claudeUser(u"deeper"_s, u"2026-01-31T10:00:00Z"_s, u"S1"_s)));
            },
            u"S1::subagent::a"_s, true, u"deeper"_s },
        { "a rollout grows",
            [&] {
                append(home() + u"/.codex/sessions/"_s + rollout,
                    lines(codexMessage(u"user"_s, u"codex again"_s, u"2026-01-31T10:00:00Z"_s)));
            },
            u"C1"_s, true, u"codex again"_s },
        { "a rollout is removed", [&] { QFile::remove(home() + u"/.codex/sessions/"_s + rollout); }, u"C1"_s, false,
            {} },
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.change);
        change.make();
        const QList<ClaudeThreadFolder> folders = loadThreadSummaries();
        const ClaudeThreadSummary *thread = findThread(folders, change.threadID);
        ASSERT_EQ(thread != nullptr, change.listed);
        if (thread) {
            EXPECT_EQ(thread->latestUserPreview, change.latestUserPreview);
        }
        EXPECT_EQ(flatThreadCount(loadThreadSummaries()), flatThreadCount(folders)); // and kept again
    }
}

TEST(ThreadListing, StartedListingRunsOffTheCallingThread)
{
    writeSession(projectsRoot(), u"-p"_s, u"S1.jsonl"_s, session(u"S1"_s, u"/p"_s, u"2026-01-31T09:00:00Z"_s));
    QThread *progressThread = nullptr;
    auto future = startThreadListing(
        std::nullopt, [&](const QList<ClaudeThreadFolder> &) { progressThread = QThread::currentThread(); });
    const QList<ClaudeThreadFolder> folders = future.result();
    EXPECT_EQ(folders.value(0).threads.value(0).id, u"S1"_s);
    EXPECT_NE(progressThread, nullptr);
    EXPECT_NE(progressThread, QThread::currentThread());
}

TEST(ThreadListing, ProjectsRootsFromTheEnvironment)
{
    const QString defaultRoot = home() + u"/.claude/projects"_s;
    const QString other = home() + u"/other-config"_s;
    QDir().mkpath(other + u"/projects"_s);
    QDir().mkpath(home() + u"/linked-config"_s);
    QFile::link(defaultRoot, home() + u"/linked-config/projects"_s);
    QDir().mkpath(defaultRoot);

    const std::pair<QByteArray, QStringList> cases[] = {
        { QByteArray(), { defaultRoot } },
        { "   \n", { defaultRoot } },
        { (home() + u"/.claude"_s).toUtf8(), { defaultRoot } },
        { (u"  "_s + other + u" \n"_s).toUtf8(), { other + u"/projects"_s, defaultRoot } },
        { (home() + u"/linked-config"_s).toUtf8(), { defaultRoot } },
    };
    for (const auto &[value, roots] : cases) {
        if (value.isNull())
            qunsetenv("CLAUDE_CONFIG_DIR");
        else
            qputenv("CLAUDE_CONFIG_DIR", value);
        EXPECT_EQ(claudeProjectsDirectory(), roots) << value.toStdString();
    }

    qputenv("CODEX_HOME", (u" "_s + home() + u"/codex-home\n"_s).toUtf8());
    EXPECT_EQ(codexSessionsDirectory(), home() + u"/codex-home/sessions"_s);
    qunsetenv("CODEX_HOME");
    EXPECT_EQ(codexSessionsDirectory(), home() + u"/.codex/sessions"_s);
}

TEST(ThreadListing, ASessionUnderBothRootsIsListedOnce)
{
    const QString configured = home() + u"/cfg"_s;
    qputenv("CLAUDE_CONFIG_DIR", configured.toUtf8());
    const QString inConfigured = writeSession(configured + u"/projects"_s, u"-p"_s, u"S1.jsonl"_s,
        session(u"S1"_s, u"/p"_s, u"2026-01-31T09:00:00Z"_s, u"configured copy"_s));
    const QString inDefault = writeSession(projectsRoot(), u"-p"_s, u"S1.jsonl"_s,
        session(u"S1"_s, u"/p"_s, u"2026-01-31T09:00:00Z"_s, u"default copy"_s));
    auto folders = loadThreadSummaries();
    ASSERT_EQ(folders.size(), 1);
    ASSERT_EQ(folders[0].threads.size(), 1);
    EXPECT_EQ(folders[0].threads[0].transcriptPath, inConfigured) << "equal dates: the configured root's";

    TestEnvironment::writeFile(inDefault, session(u"S1"_s, u"/p"_s, u"2026-01-31T10:00:00Z"_s, u"default copy"_s));
    setModified(inDefault, QDateTime::currentDateTimeUtc().addSecs(5)); // same size: a new time marks the change
    folders = loadThreadSummaries();
    EXPECT_EQ(folders[0].threads[0].transcriptPath, inDefault) << "the later copy wins";
}

TEST(ThreadListing, GroupingRemovesDuplicatesAndSortsFoldersByTitle)
{
    const auto summary = [](const QString &id, const QString &project, const char *time, const QString &title = {}) {
        ClaudeThreadSummary s;
        s.id = id;
        s.projectPath = project;
        s.modifiedAt = at(time);
        s.title = title;
        return s;
    };
    ClaudeThreadSummary offset = summary(u"f"_s, u"/w/Beta"_s, "2026-01-31T09:30:00Z");
    offset.modifiedAt = offset.modifiedAt.toOffsetFromUtc(2 * 3600); // 11:30 at +02:00
    const QList<ClaudeThreadSummary> input{
        summary(u"a"_s, u"/w/Zeta"_s, "2026-01-31T09:00:00Z"),
        summary(u"b"_s, u"/w/alpha/"_s, "2026-01-31T09:00:00Z"),
        summary(u"c"_s, u"/w/Beta"_s, "2026-01-31T09:00:00Z", u"first"_s),
        summary(u"c"_s, u"/w/Beta"_s, "2026-01-31T09:00:00Z", u"same date"_s),
        summary(u"d"_s, u"/w/Beta"_s, "2026-01-31T10:00:00Z"),
        summary(u"a"_s, u"/w/Zeta"_s, "2026-01-31T11:00:00Z", u"later"_s),
        summary(u"e"_s, u"/"_s, "2026-01-31T09:00:00Z"),
        offset,
    };
    // A list of the caller's own is grouped as a copy of it, and stays as it was.
    const QList<ClaudeThreadFolder> folders = groupThreadFolders(input);
    EXPECT_EQ(input.value(5).title, u"later"_s);
    EXPECT_EQ(groupThreadFolders(QList<ClaudeThreadSummary>(input.begin(), input.end())), folders);
    EXPECT_EQ(folderTitles(folders), (QStringList{ u"/"_s, u"alpha"_s, u"Beta"_s, u"Zeta"_s }));
    EXPECT_EQ(threadIDs(folders[2]), (QStringList{ u"d"_s, u"f"_s, u"c"_s })) << "by the instant, whatever the zone";
    EXPECT_EQ(folders[2].threads[2].title, u"first"_s);
    ASSERT_EQ(folders[3].threads.size(), 1);
    EXPECT_EQ(folders[3].threads[0].title, u"later"_s);
}

TEST(ThreadListing, ProviderFromStoredValueAndPath)
{
    const QString rollout = u"/home/dev/.codex/sessions/2026/01/31/rollout-x.jsonl"_s;
    const QString claude = u"/home/dev/.claude/projects/-p/S1.jsonl"_s;
    const QString customCodexHome = u"/home/dev/codex-home/sessions/rollout-x.jsonl"_s;
    struct ProviderCase {
        std::optional<AIProvider> stored;
        QString path;
        AIProvider expected;
    };
    const ProviderCase cases[] = {
        { AIProvider::KimiModal, rollout, AIProvider::KimiModal },
        { AIProvider::Claude, rollout, AIProvider::Codex },
        { std::nullopt, rollout, AIProvider::Codex },
        { std::nullopt, u"/home/dev/.CODEX/Sessions/x/ROLLOUT-y.jsonl"_s, AIProvider::Codex },
        { std::nullopt, claude, AIProvider::Claude },
        { AIProvider::Kimi, claude, AIProvider::Kimi },
        { AIProvider::Claude, customCodexHome, AIProvider::Claude },
        { std::nullopt, u"/home/dev/.codex/sessions/../archive/rollout-x.jsonl"_s, AIProvider::Claude },
    };
    for (const ProviderCase &c : cases)
        EXPECT_EQ(inferThreadProvider(c.stored, c.path), c.expected) << c.path.toStdString();
}
