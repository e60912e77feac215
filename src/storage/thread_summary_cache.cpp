#include "storage/thread_summary_cache.h"

#include "platform/app_paths.h"
#include "platform/regular_file.h"
#include "platform/serial_file_writer.h"
#include "platform/store_file.h"
#include "storage/detail/iso_date.h"
#include "storage/detail/storage_logging.h"
#include "storage/json_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ctime>
#include <mutex>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace ClaudeStorageService {

QString threadSummaryCachePath()
{
    return AppPaths::dataPath(u"thread-summary-cache.json"_s);
}

namespace {

// What tells a version of the cache file from any other: a save makes a new file (a new inode), a
// change in place moves the size or the times.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = -1;
    qint64 modifiedNsecs = 0;
    qint64 changedNsecs = 0;
    bool operator==(const FileIdentity &) const = default;
};

std::optional<FileIdentity> identityOf(const struct stat &status)
{
    if (!S_ISREG(status.st_mode))
        return std::nullopt;
    return FileIdentity{ status.st_dev, status.st_ino, qint64(status.st_size),
        qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
        qint64(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec };
}

qint64 nowNsecs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The cache as this process last read or wrote it, so that a listing that follows another one
// (nothing changed in between, the usual case) does not decode the file again. Every value in it is
// shared with the listings that used it, so keeping it costs little. Files larger than the budget
// are not kept.
struct CacheMemo {
    std::mutex mutex;
    QString path;
    FileIdentity identity;
    ThreadSummaryCache cache;
    quint64 generation = 0; // moves with every cache kept

    static constexpr qint64 byteBudget = 64 * 1024 * 1024;

    std::optional<std::pair<ThreadSummaryCache, quint64>> find(const QString &filePath, const FileIdentity &current)
    {
        const std::lock_guard lock(mutex);
        if (path != filePath || !(identity == current))
            return std::nullopt;
        return std::pair(cache, generation);
    }
    // Drops the cache kept for the file: it is gone or was replaced, and a listing that follows
    // builds a new one beside what it read.
    void forget(const QString &filePath)
    {
        const std::lock_guard lock(mutex);
        if (path == filePath) {
            path.clear();
            cache = ThreadSummaryCache();
        }
    }
    // The generation of the cache kept; 0 when it is too large to keep.
    quint64 keep(const QString &filePath, const FileIdentity &current, const ThreadSummaryCache &content)
    {
        const std::lock_guard lock(mutex);
        path = current.size <= byteBudget ? filePath : QString();
        identity = current;
        cache = current.size <= byteBudget ? content : ThreadSummaryCache();
        ++generation;
        return path.isEmpty() ? 0 : generation;
    }
};

CacheMemo &memo()
{
    // Never destroyed: a save that a listing left to the background may end while the process exits.
    static CacheMemo *const instance = new CacheMemo;
    return *instance;
}

// The cache file's background writer, which every read and save waits for first: nothing reads a
// cache older than the last listing's, and no save is overtaken by an earlier one.
SerialFileWriter &cacheWriter()
{
    return SerialFileWriter::forFile(threadSummaryCachePath());
}

} // namespace

ThreadSummaryCache readThreadSummaryCache()
{
    return readThreadSummaryCache(nullptr);
}

ThreadSummaryCache readThreadSummaryCache(bool *read, quint64 *version)
{
    if (read)
        *read = false;
    if (version)
        *version = 0;
    const QString path = threadSummaryCachePath();
    cacheWriter().flush();
    QFile file;
    if (!RegularFile::openForReading(file, path)) {
        memo().forget(path);
        return {};
    }
    struct stat status {
    };
    const auto identity = ::fstat(file.handle(), &status) == 0 ? identityOf(status) : std::nullopt;
    if (identity) {
        if (auto kept = memo().find(path, *identity)) {
            if (read)
                *read = true;
            if (version)
                *version = kept->second;
            return std::move(kept->first);
        }
    }
    memo().forget(path);
    const QByteArray content = file.readAll();
    file.close();
    auto cache = decodeThreadSummaryCache(content);
    if (!cache) {
        // Kept for a look at what went wrong; the next listing writes a new cache.
        JsonFile::moveAside(path);
        return {};
    }
    // A file changed in place within the times' granularity after this read could look the same:
    // only a file whose last change lies well before the read is kept.
    if (identity && nowNsecs() - identity->modifiedNsecs > 100'000'000) {
        const quint64 kept = memo().keep(path, *identity, *cache);
        if (version)
            *version = kept;
    }
    if (read)
        *read = true;
    return std::move(*cache);
}

namespace {

// Writes the pieces one after another until a write fails (the commit then tells of it).
void writePieces(StoreFile &file, const QList<QByteArray> &pieces)
{
    for (const QByteArray &piece : pieces) {
        if (file.device().write(piece) != piece.size())
            break;
    }
}

// After a save: keeps what a read of the saved file gives, `written` when it is known, else what
// the file holds. The saved file is a new one (a new inode).
void keepSaved(const QString &path, std::optional<ThreadSummaryCache> written)
{
    struct stat status {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return;
    const auto identity = identityOf(status);
    if (!written) {
        QFile saved;
        if (RegularFile::openForReading(saved, path))
            written = decodeThreadSummaryCache(saved.readAll());
    }
    if (identity && written)
        memo().keep(path, *identity, *written);
}

// The saves themselves, on the calling thread.
void saveCache(const ThreadSummaryCache &cache, QThreadPool *pool)
{
    const QString path = threadSummaryCachePath();
    // A save that fails keeps the earlier cache whole; StoreFile tells of it once, and the next
    // listing saves again.
    StoreFile file(path);
    if (!file.open())
        return;
    // What a read of the file will give, worked out beside the encoding when there is a pool.
    std::optional<std::optional<ThreadSummaryCache>> asWritten;
    if (pool)
        writePieces(
            file, encodeThreadSummaryCache(cache, *pool, [&] { asWritten = threadSummaryCacheAsWritten(cache); }));
    else
        writeThreadSummaryCache(file.device(), cache);
    if (file.commit())
        keepSaved(path, asWritten ? std::move(*asWritten) : threadSummaryCacheAsWritten(cache));
}

void saveCacheAsWritten(const ThreadSummaryCache &cache, const QHash<QString, QByteArray> &members, QThreadPool &pool)
{
    Q_ASSERT(threadSummaryCacheAsWritten(cache) == cache);
    const QString path = threadSummaryCachePath();
    StoreFile file(path);
    if (!file.open())
        return;
    // Every entry made ahead (as after a listing that read every transcript): only copied out, in
    // pieces as they fill, rather than the whole file's bytes held beside the members as well.
    if (members.size() == cache.size())
        writeThreadSummaryCache(file.device(), cache, members);
    else
        writePieces(file, encodeThreadSummaryCache(cache, pool, {}, members));
    if (file.commit())
        keepSaved(path, cache);
}

} // namespace

void saveThreadSummaryCache(const ThreadSummaryCache &cache, QThreadPool *pool)
{
    cacheWriter().flush();
    saveCache(cache, pool);
}

void saveThreadSummaryCacheInBackground(
    ThreadSummaryCache cache, QHash<QString, QByteArray> members, bool asWritten, QThreadPool &pool)
{
    // A failed save is not tried again: StoreFile has told of it, and the next listing saves anew.
    cacheWriter().submit([cache = std::move(cache), members = std::move(members), asWritten, &pool] {
        if (asWritten)
            saveCacheAsWritten(cache, members, pool);
        else
            saveCache(cache, &pool);
    });
}

void flushThreadSummaryCache()
{
    cacheWriter().flush();
}

bool isCacheEntryCurrent(const ThreadSummaryCacheEntry &entry)
{
    if (entry.schemaVersion < threadSummaryCacheSchemaVersion)
        return false;
    if (!entry.summary)
        return true;
    const CachedThreadSummary &summary = *entry.summary;
    const bool looksLikeSubagent = summary.id.contains("::subagent::"_L1)
        || (summary.parentSessionID && !summary.parentSessionID->trimmed().isEmpty());
    if (looksLikeSubagent && summary.kind != ClaudeThreadKind::Subagent)
        return false;
    return summary.lastUserMessageAt && summary.lastMessageAt && summary.latestUserPreview
        && summary.latestAssistantPreview;
}

CachedThreadSummary makeCachedSummary(const ClaudeThreadSummary &summary)
{
    return {
        .id = summary.id,
        .sessionID = summary.sessionID,
        .projectPath = summary.projectPath,
        .title = summary.title,
        .preview = summary.preview,
        .latestUserPreview = summary.latestUserPreview,
        .latestAssistantPreview = summary.latestAssistantPreview,
        .modifiedAt = summary.modifiedAt,
        .lastUserMessageAt = summary.lastUserMessageAt,
        .lastMessageAt = summary.lastMessageAt,
        .messageCount = summary.messageCount,
        .kind = summary.kind,
        .parentSessionID = summary.parentSessionID,
        .agentID = summary.agentID,
        .provider = summary.provider,
    };
}

namespace {

// The agent id of a restored summary: the cached one when not blank, else for a
// subagent the file name after "agent-".
std::optional<QString> restoredAgentID(const CachedThreadSummary &cached, const QString &transcriptPath)
{
    if (cached.agentID && !cached.agentID->trimmed().isEmpty())
        return cached.agentID;
    if (cached.kind != ClaudeThreadKind::Subagent)
        return std::nullopt;
    QString name = QFileInfo(transcriptPath).fileName();
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot > 0)
        name.truncate(dot);
    if (!name.startsWith("agent-"_L1))
        return std::nullopt;
    QString agentID = name.sliced(6).trimmed();
    if (agentID.isEmpty())
        return std::nullopt;
    return agentID;
}

} // namespace

ClaudeThreadSummary threadSummaryFromCache(const CachedThreadSummary &cached, const QString &transcriptPath)
{
    ClaudeThreadSummary summary;
    summary.id = cached.id;
    summary.sessionID = cached.sessionID;
    summary.transcriptPath = transcriptPath;
    summary.projectPath = cached.projectPath;
    summary.title = cached.title;
    summary.preview = cached.preview;
    summary.latestUserPreview = cached.latestUserPreview.value_or(cached.preview);
    summary.latestAssistantPreview = cached.latestAssistantPreview.value_or(QString());
    summary.modifiedAt = cached.modifiedAt;
    summary.lastUserMessageAt = cached.lastUserMessageAt.value_or(cached.modifiedAt);
    summary.lastMessageAt = cached.lastMessageAt.value_or(cached.lastUserMessageAt.value_or(cached.modifiedAt));
    summary.messageCount = cached.messageCount;
    summary.kind = cached.kind;
    summary.parentSessionID = cached.parentSessionID;
    summary.agentID = restoredAgentID(cached, transcriptPath);
    summary.provider = inferThreadProvider(cached.provider, transcriptPath);
    return summary;
}

QList<ClaudeThreadFolder> loadCachedThreadSummaries(const std::optional<QDateTime> &modifiedSince)
{
    const ThreadSummaryCache cache = readThreadSummaryCache();
    QList<ClaudeThreadSummary> summaries;
    for (auto it = cache.constBegin(); it != cache.constEnd(); ++it) {
        if (!it->summary || !isCacheEntryCurrent(*it))
            continue;
        ClaudeThreadSummary summary = threadSummaryFromCache(*it->summary, it.key());
        if (modifiedSince && summary.modifiedAt < *modifiedSince)
            continue;
        summaries.append(std::move(summary));
    }
    return groupThreadFolders(summaries);
}

} // namespace ClaudeStorageService
