#include "storage/detail/iso_date.h"
#include "storage/thread_summary_cache.h"
#include "storage_test_support.h"
#include "test_environment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ClaudeStorageService;

namespace {

CachedThreadSummary cachedSummary()
{
    return {
        .id = u"S1"_s,
        .sessionID = u"S1"_s,
        .projectPath = u"/home/dev/projects/app"_s,
        .title = u"Fix the build"_s,
        .preview = u"Fix the build please"_s,
        .latestUserPreview = u"and the tests"_s,
        .latestAssistantPreview = u"Done."_s,
        .modifiedAt = at("2026-01-31T09:15:00Z"),
        .lastUserMessageAt = at("2026-01-31T09:10:00Z"),
        .lastMessageAt = at("2026-01-31T09:14:00Z"),
        .messageCount = 12,
        .kind = ClaudeThreadKind::Primary,
        .parentSessionID = std::nullopt,
        .agentID = std::nullopt,
        .provider = AIProvider::Claude,
    };
}

QByteArray readCacheFile()
{
    QFile file(threadSummaryCachePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeCacheFile(const QByteArray &content)
{
    TestEnvironment::writeFile(threadSummaryCachePath(), content);
}

// A cache file with one well-formed entry and the given one.
QByteArray cacheWithEntry(const QByteArray &entry)
{
    return R"({"/p/good.jsonl":{"fileSize":1,"modificationTimestamp":5,"schemaVersion":8},"/p/bad.jsonl":)" + entry
        + "}";
}

} // namespace

TEST(ThreadSummaryCache, FileIsOneLineWithSortedKeysEscapedSlashesAndWholeSeconds)
{
    CachedThreadSummary summary = cachedSummary();
    summary.modifiedAt = summary.modifiedAt.addMSecs(250);
    saveThreadSummaryCache({ { u"/p/b.jsonl"_s, { 1700000000.5, 42, std::nullopt, 8 } },
        { u"/p/a.jsonl"_s, { 1700000000.25, 7, summary, 8 } } });
    EXPECT_EQ(readCacheFile(),
        R"({"\/p\/a.jsonl":{"fileSize":7,"modificationTimestamp":1700000000.25,"schemaVersion":8,"summary":{)"
        R"("id":"S1","kind":"primary","lastMessageAt":"2026-01-31T09:14:00Z",)"
        R"("lastUserMessageAt":"2026-01-31T09:10:00Z","latestAssistantPreview":"Done.",)"
        R"("latestUserPreview":"and the tests","messageCount":12,"modifiedAt":"2026-01-31T09:15:00Z",)"
        R"("preview":"Fix the build please","projectPath":"\/home\/dev\/projects\/app","provider":"claude",)"
        R"("sessionID":"S1","title":"Fix the build"}},)"
        R"("\/p\/b.jsonl":{"fileSize":42,"modificationTimestamp":1700000000.5,"schemaVersion":8}})");

    const ThreadSummaryCache read = readThreadSummaryCache();
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.value(u"/p/a.jsonl"_s).summary->modifiedAt, at("2026-01-31T09:15:00Z")) << "the fraction is lost";
    EXPECT_EQ(read.value(u"/p/b.jsonl"_s), (ThreadSummaryCacheEntry{ 1700000000.5, 42, std::nullopt, 8 }));
}

TEST(ThreadSummaryCache, EntriesAsWrittenAreWhatTheFileGivesBack)
{
    CachedThreadSummary fractions = cachedSummary();
    fractions.modifiedAt = fractions.modifiedAt.addMSecs(999);
    fractions.lastUserMessageAt = fractions.lastUserMessageAt->addMSecs(-1);
    fractions.lastMessageAt = std::nullopt;
    CachedThreadSummary odd = cachedSummary();
    odd.title = u"tab\t \"quote\" back\\slash \u00e9 \U0001F600 nul"_s + QChar(0);
    odd.preview = QString();
    odd.latestAssistantPreview = u""_s;
    odd.modifiedAt = QDateTime::fromMSecsSinceEpoch(IsoDate::earliestMsecs() - 5000, Qt::UTC);
    odd.lastUserMessageAt = QDateTime::fromMSecsSinceEpoch(IsoDate::latestMsecs() + 86'400'000, Qt::UTC);
    odd.provider = std::nullopt;
    const ThreadSummaryCache cases[] = {
        {},
        { { u"/p/a.jsonl"_s, { 1700000000.123456, 7, fractions, 8 } },
            { u"/p/b \u00e9.jsonl"_s, { -0.5, 0, std::nullopt, 3 } } },
        { { u"/p/odd.jsonl"_s, { 1.0, 2, odd, 8 } } },
    };
    for (const ThreadSummaryCache &cache : cases) {
        const auto asWritten = threadSummaryCacheAsWritten(cache);
        ASSERT_TRUE(asWritten);
        EXPECT_EQ(*asWritten, decodeThreadSummaryCache(encodeThreadSummaryCache(cache)));
    }

    // Text that UTF-8 cannot hold does not come back as it was: no answer without the file's form.
    CachedThreadSummary loneSurrogate = cachedSummary();
    loneSurrogate.title = QString(QChar(0xd800));
    EXPECT_FALSE(threadSummaryCacheAsWritten({ { u"/p/a.jsonl"_s, { 1.0, 2, loneSurrogate, 8 } } }));
}

TEST(ThreadSummaryCache, ALargeCacheIsWrittenPieceByPieceWithTheBytesOfItsEncoding)
{
    ThreadSummaryCache cache;
    for (int i = 0; i < 400; ++i) {
        CachedThreadSummary summary = cachedSummary();
        summary.id = summary.sessionID = u"S%1"_s.arg(i);
        summary.preview = u"preview %1 "_s.arg(i).repeated(20);
        cache.insert(u"/p/%1.jsonl"_s.arg(i, 4, 10, QChar(u'0')), { 1700000000.0 + i, i, summary, 8 });
    }
    // A title UTF-8 cannot hold: what the process keeps of the save is then read back from the file.
    cache[u"/p/0007.jsonl"_s].summary->title = QString(QChar(0xd800));
    const QByteArray encoded = encodeThreadSummaryCache(cache);
    ASSERT_GT(encoded.size(), 200'000);

    saveThreadSummaryCache(cache);
    EXPECT_EQ(readCacheFile(), encoded);
    EXPECT_EQ(readThreadSummaryCache(), decodeThreadSummaryCache(encoded));

    // Made in pieces on a pool's threads: the same bytes, and what the process keeps of the save.
    QThreadPool pool;
    pool.setMaxThreadCount(3);
    const QList<QByteArray> pieces = encodeThreadSummaryCache(cache, pool);
    EXPECT_GT(pieces.size(), 1);
    EXPECT_EQ(pieces.join(), encoded);
    QFile::remove(threadSummaryCachePath());
    saveThreadSummaryCache(cache, &pool);
    EXPECT_EQ(readCacheFile(), encoded);
    EXPECT_EQ(readThreadSummaryCache(), decodeThreadSummaryCache(encoded));

    // With the members of some entries made ahead: the same bytes again.
    QHash<QString, QByteArray> members;
    for (auto it = cache.constBegin(); it != cache.constEnd(); ++it) {
        if (it->fileSize % 3 == 0)
            members.insert(it.key(), encodeThreadSummaryCacheMember(it.key(), *it));
    }
    EXPECT_EQ(encodeThreadSummaryCache(cache, pool, {}, members).join(), encoded);
    QBuffer streamed;
    streamed.open(QIODevice::WriteOnly);
    EXPECT_TRUE(writeThreadSummaryCache(streamed, cache, members));
    EXPECT_EQ(streamed.data(), encoded);

    // Every member made ahead, as after a listing that read every transcript: saved the same.
    ThreadSummaryCache readable = cache;
    readable.remove(u"/p/0007.jsonl"_s);
    readable = *threadSummaryCacheAsWritten(readable);
    QHash<QString, QByteArray> everyMember;
    for (auto it = readable.constBegin(); it != readable.constEnd(); ++it)
        everyMember.insert(it.key(), encodeThreadSummaryCacheMember(it.key(), *it));
    QFile::remove(threadSummaryCachePath());
    saveThreadSummaryCacheInBackground(readable, everyMember, true, pool);
    flushThreadSummaryCache();
    EXPECT_EQ(readCacheFile(), encodeThreadSummaryCache(readable));
    EXPECT_EQ(readThreadSummaryCache(), readable);

    // A cache whose entries are as the file gives them back is saved as it is, and kept as it is.
    cache.remove(u"/p/0007.jsonl"_s);
    members.remove(u"/p/0007.jsonl"_s);
    const ThreadSummaryCache written = *threadSummaryCacheAsWritten(cache);
    for (auto it = written.constBegin(); it != written.constEnd(); ++it)
        EXPECT_EQ(threadSummaryCacheEntryAsWritten(it.key(), cache.value(it.key())), *it);
    saveThreadSummaryCacheInBackground(written, members, true, pool);
    flushThreadSummaryCache();
    EXPECT_EQ(readCacheFile(), encodeThreadSummaryCache(cache));
    EXPECT_EQ(readThreadSummaryCache(), written);

    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(writeThreadSummaryCache(readOnly, cache)) << "a failed write is reported";
}

TEST(ThreadSummaryCache, EmptyCacheIsAnEmptyObject)
{
    saveThreadSummaryCache({});
    EXPECT_EQ(readCacheFile(), "{}");
    EXPECT_TRUE(readThreadSummaryCache().isEmpty());
    QThreadPool pool;
    EXPECT_EQ(encodeThreadSummaryCache({}, pool).join(), "{}");
}

TEST(ThreadSummaryCache, SubagentSummaryRoundTrips)
{
    CachedThreadSummary summary = cachedSummary();
    summary.id = u"S1::subagent::a1"_s;
    summary.kind = ClaudeThreadKind::Subagent;
    summary.parentSessionID = u"S1"_s;
    summary.agentID = u"a1"_s;
    summary.provider = std::nullopt;
    summary.latestUserPreview = std::nullopt;
    saveThreadSummaryCache({ { u"/p/x.jsonl"_s, { 1.0, 2, summary, 8 } } });
    EXPECT_EQ(readThreadSummaryCache().value(u"/p/x.jsonl"_s).summary, summary);
}

TEST(ThreadSummaryCache, OlderEntriesRead)
{
    writeCacheFile(R"({"/p/legacy.jsonl":{"modificationDate":"2026-01-31T09:15:00Z","fileSize":3},)"
                   R"("/p/bare.jsonl":{"fileSize":4,"schemaVersion":9}})");
    const ThreadSummaryCache cache = readThreadSummaryCache();
    const ThreadSummaryCacheEntry legacy = cache.value(u"/p/legacy.jsonl"_s);
    EXPECT_EQ(legacy.modificationTimestamp, double(at("2026-01-31T09:15:00Z").toSecsSinceEpoch()));
    EXPECT_EQ(legacy.schemaVersion, 1);
    EXPECT_FALSE(isCacheEntryCurrent(legacy));
    EXPECT_EQ(cache.value(u"/p/bare.jsonl"_s).modificationTimestamp, 0.0);
    EXPECT_TRUE(isCacheEntryCurrent(cache.value(u"/p/bare.jsonl"_s))) << "a newer version without summary";
}

TEST(ThreadSummaryCache, PreviewsReadBackByteForByte)
{
    // A file as the listing has always written it: text as UTF-8, escapes where JSON needs them or
    // a writer chose them.
    writeCacheFile(
        R"({"\/p\/a.jsonl":{"fileSize":7,"modificationTimestamp":5,"schemaVersion":8,"summary":{)"
        R"("id":"S1","kind":"primary","lastMessageAt":"2026-01-31T09:14:00Z",)"
        R"("lastUserMessageAt":"2026-01-31T09:10:00Z","latestAssistantPreview":"caf\u00e9 \ud83d\ude00 \"q\"",)"
        "\"latestUserPreview\":\"\xe6\x97\xa5\xe6\x9c\xac e\xcc\x81 \xf0\x9f\x98\x80\",\"messageCount\":1,"
        R"("modifiedAt":"2026-01-31T09:15:00Z","preview":"line\nnext\/","projectPath":"\/p",)"
        R"("sessionID":"S1","title":"t"}},)"
        R"("\/p\/b.jsonl":{"fileSize":7,"modificationTimestamp":5,"schemaVersion":8,"summary":{)"
        R"("id":"S2","kind":"primary","messageCount":1,"modifiedAt":"2026-01-31T09:15:00Z",)"
        R"("preview":"lone \ud800 half","projectPath":"\/p","sessionID":"S2","title":"t"}}})");
    const ThreadSummaryCache cache = readThreadSummaryCache();
    const auto &summary = cache.value(u"/p/a.jsonl"_s).summary;
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->latestAssistantPreview->toString(), u"caf\u00e9 \U0001F600 \"q\""_s);
    EXPECT_EQ(summary->latestUserPreview->toString(), u"\u65E5\u672C e\u0301 \U0001F600"_s);
    EXPECT_EQ(summary->preview.toString(), u"line\nnext/"_s);
    EXPECT_EQ(threadSummaryFromCache(*summary, u"/p/a.jsonl"_s).latestUserPreview, *summary->latestUserPreview);
    EXPECT_FALSE(cache.contains(u"/p/b.jsonl"_s)) << "half a character is no text: the transcript is read again";

    // Written again and read, every preview comes back as it was.
    saveThreadSummaryCache(cache);
    EXPECT_EQ(readThreadSummaryCache(), cache);
    EXPECT_TRUE(readCacheFile().contains("\xe6\x97\xa5\xe6\x9c\xac e\xcc\x81 \xf0\x9f\x98\x80"));
}

TEST(ThreadSummaryCache, AnEntryThatCannotBeDecodedCostsOnlyItself)
{
    const QByteArray summary
        = R"("summary":{"id":"S","sessionID":"S","projectPath":"/p","title":"t","preview":"p","messageCount":1,)";
    const std::pair<const char *, QByteArray> cases[] = {
        { "no fileSize", R"({"modificationTimestamp":5})" },
        { "fileSize is text", R"({"fileSize":"5"})" },
        { "not an object", "[1]" },
        { "unknown kind", R"({"fileSize":1,)" + summary + R"("kind":"helper","modifiedAt":"2026-01-31T09:15:00Z"}})" },
        { "unknown provider",
            R"({"fileSize":1,)" + summary
                + R"("kind":"primary","provider":"gpt","modifiedAt":"2026-01-31T09:15:00Z"}})" },
        { "date with a fraction",
            R"({"fileSize":1,)" + summary + R"("kind":"primary","modifiedAt":"2026-01-31T09:15:00.5Z"}})" },
        { "summary without title",
            R"({"fileSize":1,"summary":{"id":"S","sessionID":"S","projectPath":"/p","preview":"p","messageCount":1,)"
            R"("kind":"primary","modifiedAt":"2026-01-31T09:15:00Z"}})" },
    };
    for (const auto &[name, entry] : cases) {
        writeCacheFile(cacheWithEntry(entry));
        const ThreadSummaryCache cache = readThreadSummaryCache();
        EXPECT_EQ(cache.keys(), QList<QString>{ u"/p/good.jsonl"_s }) << name;
    }
    // The control: the same entry, well formed, is read.
    writeCacheFile(
        cacheWithEntry(R"({"fileSize":1,)" + summary + R"("kind":"primary","modifiedAt":"2026-01-31T09:15:00Z"}})"));
    EXPECT_EQ(readThreadSummaryCache().size(), 2);
}

TEST(ThreadSummaryCache, UnreadableFileCountsAsEmptyAndIsMovedAside)
{
    writeCacheFile("not json");
    EXPECT_TRUE(readThreadSummaryCache().isEmpty());
    const QStringList aside = QDir(QFileInfo(threadSummaryCachePath()).absolutePath())
                                  .entryList({ u"thread-summary-cache.json.corrupt-*"_s }, QDir::Files);
    EXPECT_EQ(aside.size(), 1);
    EXPECT_TRUE(readThreadSummaryCache().isEmpty()) << "a missing file is an empty cache";
}

TEST(ThreadSummaryCache, WhichEntriesAreCurrent)
{
    const auto entry = [](auto change) {
        CachedThreadSummary summary = cachedSummary();
        change(summary);
        return ThreadSummaryCacheEntry{ 1, 1, summary, 8 };
    };
    struct CurrentCase {
        const char *name;
        ThreadSummaryCacheEntry entry;
        bool current;
    };
    const CurrentCase cases[] = {
        { "complete", entry([](auto &) {}), true },
        { "older schema", { 1, 1, cachedSummary(), 7 }, false },
        { "newer schema", { 1, 1, cachedSummary(), 9 }, true },
        { "no summary", { 1, 1, std::nullopt, 8 }, true },
        { "no assistant preview", entry([](auto &s) { s.latestAssistantPreview.reset(); }), false },
        { "no user preview", entry([](auto &s) { s.latestUserPreview.reset(); }), false },
        { "empty previews", entry([](auto &s) { s.latestUserPreview = s.latestAssistantPreview = QString(); }), true },
        { "no last message date", entry([](auto &s) { s.lastMessageAt.reset(); }), false },
        { "no last user date", entry([](auto &s) { s.lastUserMessageAt.reset(); }), false },
        { "subagent id of a primary", entry([](auto &s) { s.id = u"S::subagent::a"_s; }), false },
        { "parent of a primary", entry([](auto &s) { s.parentSessionID = u"P"_s; }), false },
        { "blank parent of a primary", entry([](auto &s) { s.parentSessionID = u"  "_s; }), true },
        { "subagent", entry([](auto &s) {
             s.id = u"S::subagent::a"_s;
             s.parentSessionID = u"S"_s;
             s.kind = ClaudeThreadKind::Subagent;
         }),
            true },
    };
    for (const CurrentCase &c : cases)
        EXPECT_EQ(isCacheEntryCurrent(c.entry), c.current) << c.name;
}

TEST(ThreadSummaryCache, RestoringFillsGapsFromThePath)
{
    CachedThreadSummary sparse = cachedSummary();
    sparse.latestUserPreview.reset();
    sparse.latestAssistantPreview.reset();
    sparse.lastMessageAt.reset();
    sparse.provider.reset();
    sparse.kind = ClaudeThreadKind::Subagent;
    sparse.agentID = u"  "_s;

    const ClaudeThreadSummary restored = threadSummaryFromCache(sparse, u"/p/S1/subagents/agent-abc.jsonl"_s);
    EXPECT_EQ(restored.transcriptPath, u"/p/S1/subagents/agent-abc.jsonl"_s);
    EXPECT_EQ(restored.latestUserPreview, sparse.preview);
    EXPECT_EQ(restored.latestAssistantPreview, QString());
    EXPECT_EQ(restored.lastUserMessageAt, at("2026-01-31T09:10:00Z"));
    EXPECT_EQ(restored.lastMessageAt, at("2026-01-31T09:10:00Z"));
    EXPECT_EQ(restored.agentID, u"abc"_s);
    EXPECT_EQ(restored.provider, AIProvider::Claude);

    EXPECT_FALSE(threadSummaryFromCache(sparse, u"/p/S1/subagents/notes.jsonl"_s).agentID);
    sparse.lastUserMessageAt.reset();
    EXPECT_EQ(threadSummaryFromCache(sparse, u"/p/x.jsonl"_s).lastMessageAt, sparse.modifiedAt);
    EXPECT_EQ(
        threadSummaryFromCache(sparse, u"/h/.codex/sessions/2026/01/31/rollout-x.jsonl"_s).provider, AIProvider::Codex);

    // What the listing writes back holds every optional member it knows.
    EXPECT_EQ(makeCachedSummary(restored).latestAssistantPreview, QString());
    EXPECT_EQ(makeCachedSummary(restored).provider, AIProvider::Claude);
    EXPECT_EQ(threadSummaryFromCache(makeCachedSummary(restored), restored.transcriptPath), restored);
}

TEST(ThreadSummaryCache, CachedThreadListNeedsNoTranscript)
{
    CachedThreadSummary older = cachedSummary();
    older.id = older.sessionID = u"S0"_s;
    older.modifiedAt = at("2026-01-30T09:15:00Z");
    CachedThreadSummary stale = cachedSummary();
    stale.id = u"S2"_s;
    stale.latestAssistantPreview.reset();
    saveThreadSummaryCache(
        { { u"/gone/S1.jsonl"_s, { 1, 1, cachedSummary(), 8 } }, { u"/gone/S0.jsonl"_s, { 1, 1, older, 8 } },
            { u"/gone/S2.jsonl"_s, { 1, 1, stale, 8 } }, { u"/gone/empty.jsonl"_s, { 1, 1, std::nullopt, 8 } } });

    const QList<ClaudeThreadFolder> all = loadCachedThreadSummaries(std::nullopt);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].title, u"app"_s);
    ASSERT_EQ(all[0].threads.size(), 2);
    EXPECT_EQ(all[0].threads[0].id, u"S1"_s);
    EXPECT_EQ(all[0].threads[1].id, u"S0"_s);

    const QList<ClaudeThreadFolder> recent = loadCachedThreadSummaries(at("2026-01-31T09:15:00Z"));
    ASSERT_EQ(recent.size(), 1);
    ASSERT_EQ(recent[0].threads.size(), 1) << "the one modified exactly then stays";
    EXPECT_EQ(recent[0].threads[0].id, u"S1"_s);
    EXPECT_TRUE(QFile::exists(threadSummaryCachePath()));
}
