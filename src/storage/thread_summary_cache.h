#pragma once

#include "model/claude_thread_summary.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QThreadPool;

class QIODevice;

// The thread-summary cache: for every transcript the last listing visited, the
// summary read from it with the file's size and modification time at that
// moment, so that an unchanged transcript is never opened again. One JSON
// object keyed by transcript path, replaced whole by every listing.
namespace ClaudeStorageService {

// The schema version the listing writes; entries of older versions are read
// again.
inline constexpr int threadSummaryCacheSchemaVersion = 8;

// A ClaudeThreadSummary without its transcript path (the entry's key holds it). Dates are stored
// as whole seconds.
struct CachedThreadSummary {
    QString id;
    QString sessionID;
    QString projectPath;
    QString title;
    Utf8Text preview; // the previews as UTF-8, shared with the listed summaries
    std::optional<Utf8Text> latestUserPreview;
    std::optional<Utf8Text> latestAssistantPreview;
    QDateTime modifiedAt;
    std::optional<QDateTime> lastUserMessageAt;
    std::optional<QDateTime> lastMessageAt;
    qint64 messageCount = 0;
    ClaudeThreadKind kind = ClaudeThreadKind::Primary;
    std::optional<QString> parentSessionID;
    std::optional<QString> agentID;
    std::optional<AIProvider> provider;

    bool operator==(const CachedThreadSummary &) const = default;
};

struct ThreadSummaryCacheEntry {
    double modificationTimestamp = 0; // seconds since 1970, with the fraction
    qint64 fileSize = 0;
    std::optional<CachedThreadSummary> summary; // absent: the file yields no thread
    int schemaVersion = threadSummaryCacheSchemaVersion;

    bool operator==(const ThreadSummaryCacheEntry &) const = default;
};

using ThreadSummaryCache = QHash<QString, ThreadSummaryCacheEntry>;

// The file's bytes: one JSON object on one line, keys sorted, slashes escaped ("\/"), dates as
// ISO 8601 whole seconds in UTC, optional members left out when absent.
QByteArray encodeThreadSummaryCache(const ThreadSummaryCache &cache);
// The same bytes written to the device a piece at a time as they are made; false when a write failed.
// An entry whose path `members` holds is written as the bytes found there (as below).
bool writeThreadSummaryCache(
    QIODevice &device, const ThreadSummaryCache &cache, const QHash<QString, QByteArray> &members = {});
// The same bytes in pieces that follow one another, made on the pool's threads and on the calling
// one; `alongside`, when given, is called meanwhile as one more piece of work. An entry whose path
// `members` holds is written as the bytes found there (encodeThreadSummaryCacheMember of the entry,
// made ahead).
QList<QByteArray> encodeThreadSummaryCache(const ThreadSummaryCache &cache, QThreadPool &pool,
    const std::function<void()> &alongside = {}, const QHash<QString, QByteArray> &members = {});
// One entry as the encodings above write it among the others: "<path>":{...}.
QByteArray encodeThreadSummaryCacheMember(const QString &path, const ThreadSummaryCacheEntry &entry);
// The entries of a cache file, older forms included (an ISO "modificationDate" in place of the
// timestamp, no "schemaVersion"); absent when the text is not a JSON object. An entry that cannot be
// decoded (a required member missing, a member of the wrong type, an unknown kind or provider, a
// date with a fraction of a second) is left out and the others are kept.
std::optional<ThreadSummaryCache> decodeThreadSummaryCache(QByteArrayView json);

// The entries as decodeThreadSummaryCache(encodeThreadSummaryCache(cache)) gives them back (dates in
// whole seconds), without the text in between and sharing their strings with the given ones; absent
// when a string would not come back the same (text that is not valid UTF-16).
std::optional<ThreadSummaryCache> threadSummaryCacheAsWritten(const ThreadSummaryCache &cache);
// The same for one entry.
std::optional<ThreadSummaryCacheEntry> threadSummaryCacheEntryAsWritten(
    const QString &path, ThreadSummaryCacheEntry entry);

// thread-summary-cache.json in the data folder.
QString threadSummaryCachePath();

// The cache on disk, once a save in the background has ended; empty when the file is missing or is
// not a JSON object. An entry that cannot be decoded is left out, the others are kept.
ThreadSummaryCache readThreadSummaryCache();
// The same; *read tells whether a cache file was there and was read. *version, when not 0, names the
// file's content as this process knows it: a later read that gives the same version read the same
// entries.
ThreadSummaryCache readThreadSummaryCache(bool *read, quint64 *version = nullptr);
// Replaces the file atomically (sorted keys, one line). Failures are ignored. With a pool, the file's
// bytes are made on its threads beside the calling one.
void saveThreadSummaryCache(const ThreadSummaryCache &cache, QThreadPool *pool = nullptr);
// The same save, made on the file's background writer so that the caller does not wait for the
// disk; the pool must outlive it. With asWritten, every entry of the cache is as a read of the file
// gives it back (read from it, or made by threadSummaryCacheEntryAsWritten), so that nothing is
// worked out beside the encoding, and the entries whose path `members` holds are written as those
// bytes. Reads and saves of the cache wait for it, and a later save in the background replaces it
// when it has not started yet.
void saveThreadSummaryCacheInBackground(
    ThreadSummaryCache cache, QHash<QString, QByteArray> members, bool asWritten, QThreadPool &pool);
// Waits for the save in the background, if any (SerialFileWriter::flushAll waits for it too).
void flushThreadSummaryCache();

// Whether a listing may use the entry instead of reading its transcript (given
// that the file's size and time match): current schema, consistent subagent
// fields, all previews and dates present.
bool isCacheEntryCurrent(const ThreadSummaryCacheEntry &entry);

CachedThreadSummary makeCachedSummary(const ClaudeThreadSummary &summary);
ClaudeThreadSummary threadSummaryFromCache(const CachedThreadSummary &cached, const QString &transcriptPath);

// The thread list from the cache alone, without opening any transcript (threads
// whose transcripts were deleted since the last listing included). Summaries
// modified before modifiedSince are left out.
QList<ClaudeThreadFolder> loadCachedThreadSummaries(const std::optional<QDateTime> &modifiedSince);

} // namespace ClaudeStorageService
