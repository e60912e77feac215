#include "storage/thread_summary_cache.h"

#include "model/json_decoder.h"
#include "model/json_file.h"
#include "platform/app_paths.h"
#include "storage/iso_date.h"
#include "storage/storage_logging.h"
#include "storage/thread_listing.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace ClaudeStorageService {

namespace {

// Cache dates are whole seconds; a date written with a fraction is not one of
// ours and fails.
std::optional<QDateTime> optionalDate(JsonDecoder &in, QLatin1StringView key)
{
    const QJsonValue value = in.present(key);
    if (value.isUndefined())
        return std::nullopt;
    auto date = value.isString() ? IsoDate::parse(value.toString(), false) : std::nullopt;
    if (!date)
        in.fail({ DecodeError::Kind::WrongType, key });
    return date;
}

QDateTime requiredDate(JsonDecoder &in, QLatin1StringView key)
{
    if (in.present(key).isUndefined()) {
        in.fail({ DecodeError::Kind::Missing, key });
        return {};
    }
    return optionalDate(in, key).value_or(QDateTime());
}

void insertDate(QJsonObject &json, QLatin1StringView key, const std::optional<QDateTime> &date)
{
    if (date)
        json.insert(key, IsoDate::formatSeconds(*date));
}

} // namespace

QJsonObject CachedThreadSummary::toJson() const
{
    QJsonObject json{
        { "id"_L1, id },
        { "sessionID"_L1, sessionID },
        { "projectPath"_L1, projectPath },
        { "title"_L1, title },
        { "preview"_L1, preview },
        { "messageCount"_L1, messageCount },
        { "kind"_L1, rawValue(kind) },
    };
    JsonEncoding::insertOptional(json, "latestUserPreview"_L1, latestUserPreview);
    JsonEncoding::insertOptional(json, "latestAssistantPreview"_L1, latestAssistantPreview);
    insertDate(json, "modifiedAt"_L1, modifiedAt);
    insertDate(json, "lastUserMessageAt"_L1, lastUserMessageAt);
    insertDate(json, "lastMessageAt"_L1, lastMessageAt);
    JsonEncoding::insertOptional(json, "parentSessionID"_L1, parentSessionID);
    JsonEncoding::insertOptional(json, "agentID"_L1, agentID);
    if (provider)
        json.insert("provider"_L1, rawValue(*provider));
    return json;
}

Decoded<CachedThreadSummary> CachedThreadSummary::fromJson(const QJsonObject &json)
{
    JsonDecoder in(json);
    CachedThreadSummary summary{
        .id = in.requiredString("id"_L1),
        .sessionID = in.requiredString("sessionID"_L1),
        .projectPath = in.requiredString("projectPath"_L1),
        .title = in.requiredString("title"_L1),
        .preview = in.requiredString("preview"_L1),
        .latestUserPreview = in.optionalString("latestUserPreview"_L1),
        .latestAssistantPreview = in.optionalString("latestAssistantPreview"_L1),
        .modifiedAt = requiredDate(in, "modifiedAt"_L1),
        .lastUserMessageAt = optionalDate(in, "lastUserMessageAt"_L1),
        .lastMessageAt = optionalDate(in, "lastMessageAt"_L1),
        .messageCount = in.requiredInteger("messageCount"_L1),
        .kind = in.requiredEnum<ClaudeThreadKind>("kind"_L1),
        .parentSessionID = in.optionalString("parentSessionID"_L1),
        .agentID = in.optionalString("agentID"_L1),
        .provider = in.optionalEnum<AIProvider>("provider"_L1),
    };
    return in.result(std::move(summary));
}

QJsonObject ThreadSummaryCacheEntry::toJson() const
{
    QJsonObject json{
        { "modificationTimestamp"_L1, modificationTimestamp },
        { "fileSize"_L1, fileSize },
        { "schemaVersion"_L1, schemaVersion },
    };
    if (summary)
        json.insert("summary"_L1, summary->toJson());
    return json;
}

Decoded<ThreadSummaryCacheEntry> ThreadSummaryCacheEntry::fromJson(const QJsonObject &json)
{
    JsonDecoder in(json);
    ThreadSummaryCacheEntry entry;
    if (const auto timestamp = in.optionalDouble("modificationTimestamp"_L1))
        entry.modificationTimestamp = *timestamp;
    else if (const auto date = optionalDate(in, "modificationDate"_L1))
        entry.modificationTimestamp = double(date->toMSecsSinceEpoch()) / 1000.0;
    entry.fileSize = in.requiredInteger("fileSize"_L1);
    entry.summary = in.optionalRecord("summary"_L1, &CachedThreadSummary::fromJson);
    entry.schemaVersion = int(in.optionalInteger("schemaVersion"_L1).value_or(1));
    return in.result(std::move(entry));
}

QString threadSummaryCachePath()
{
    return AppPaths::dataPath(u"thread-summary-cache.json"_s);
}

ThreadSummaryCache readThreadSummaryCache()
{
    // A file that is not a JSON object is moved aside by the reader; the next listing writes a new one.
    const auto file = JsonFile::read(threadSummaryCachePath());
    if (!file || !*file)
        return {};
    const QJsonObject &root = **file;
    ThreadSummaryCache cache;
    cache.reserve(root.size());
    qsizetype dropped = 0;
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        // One entry that cannot be decoded costs that transcript a new reading, not the whole cache.
        auto entry = JsonDecoding::object(&ThreadSummaryCacheEntry::fromJson)(*it);
        if (entry)
            cache.insert(it.key(), std::move(*entry));
        else
            ++dropped;
    }
    if (dropped > 0)
        qCDebug(lcStorage) << "dropped" << dropped << "undecodable thread-summary cache entries";
    return cache;
}

void saveThreadSummaryCache(const ThreadSummaryCache &cache)
{
    QJsonObject root;
    for (auto it = cache.constBegin(); it != cache.constEnd(); ++it)
        root.insert(it.key(), it->toJson());
    // Slashes escaped as the cache has always been written; a JSON string is the
    // only place one can stand, so the replacement cannot touch the structure.
    QByteArray data = QJsonDocument(root).toJson(QJsonDocument::Compact);
    data.replace('/', "\\/");

    const QString path = threadSummaryCachePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        qCDebug(lcStorage) << "cannot write" << path << file.errorString();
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
