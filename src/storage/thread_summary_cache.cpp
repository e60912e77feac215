#include "storage/thread_summary_cache.h"

#include "platform/app_paths.h"
#include "platform/regular_file.h"
#include "storage/detail/iso_date.h"
#include "storage/detail/storage_logging.h"
#include "storage/json_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace ClaudeStorageService {

QString threadSummaryCachePath()
{
    return AppPaths::dataPath(u"thread-summary-cache.json"_s);
}

ThreadSummaryCache readThreadSummaryCache()
{
    const QString path = threadSummaryCachePath();
    QFile file;
    if (!RegularFile::openForReading(file, path))
        return {};
    const QByteArray content = file.readAll();
    file.close();
    auto cache = decodeThreadSummaryCache(content);
    if (!cache) {
        // Kept for a look at what went wrong; the next listing writes a new cache.
        JsonFile::moveAside(path);
        return {};
    }
    return std::move(*cache);
}

void saveThreadSummaryCache(const ThreadSummaryCache &cache)
{
    const QByteArray data = encodeThreadSummaryCache(cache);
    const QString path = threadSummaryCachePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        qCDebug(lcCorvaneStorage) << "cannot write" << path << file.errorString();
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
