#include "storage/thread_listing.h"

#include "platform/regular_file.h"
#include "storage/detail/claude_session_summary.h"
#include "storage/detail/codex_session_summary.h"
#include "storage/detail/storage_logging.h"
#include "storage/thread_summary_cache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent>

#include <algorithm>
#include <chrono>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace ClaudeStorageService {

namespace {

// The trimmed value of an environment variable; absent when unset or blank.
std::optional<QString> configuredFolder(const char *variable)
{
    const QString value = qEnvironmentVariable(variable).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

QString absoluteChild(const QString &folder, const QString &child)
{
    return QDir::cleanPath(QDir(folder).absoluteFilePath(child));
}

// The folder with symbolic links resolved, or the cleaned path when it does not
// exist.
QString resolvedFolder(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

// The entries of a folder in the file system's order, hidden ones left out;
// empty when it cannot be listed.
QList<QFileInfo> folderEntries(const QString &folder)
{
    QList<QFileInfo> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    while (it.hasNext()) {
        it.next();
        entries.append(it.fileInfo());
    }
    return entries;
}

bool hasTranscriptExtension(const QFileInfo &entry)
{
    return entry.suffix() == "jsonl"_L1;
}

// The description in a subagent's meta file, verbatim; absent when the file is
// missing, unreadable or has no string "description".
std::optional<QString> subagentDescription(const QString &transcriptPath)
{
    QString metaPath = transcriptPath;
    metaPath.chop(5); // "jsonl"
    metaPath += "meta.json"_L1;
    QFile file;
    if (!RegularFile::openForReading(file, metaPath))
        return std::nullopt;
    const QJsonValue description = QJsonDocument::fromJson(file.readAll()).object().value("description"_L1);
    if (!description.isString())
        return std::nullopt;
    return description.toString();
}

qint64 steadyMsecs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One listing: the previous cache, the cache being built and the summaries
// found so far.
class Listing
{
public:
    Listing(
        const std::optional<QDateTime> &modifiedSince, const ThreadListProgress &onProgress, const ListingClock &clock)
        : m_modifiedSinceMsecs(modifiedSince ? std::optional(modifiedSince->toMSecsSinceEpoch()) : std::nullopt)
        , m_onProgress(onProgress)
        , m_clock(clock ? clock : ListingClock(steadyMsecs))
        , m_previous(readThreadSummaryCache())
    { }

    QList<ClaudeThreadFolder> run()
    {
        QList<QFileInfo> projects;
        for (const QString &root : claudeProjectsDirectory())
            projects += folderEntries(root);
        for (const QFileInfo &project : std::as_const(projects)) {
            if (project.isDir())
                listProject(project);
        }
        listCodexRollouts();
        saveThreadSummaryCache(m_next);
        qCDebug(lcCorvaneStorage) << "listed" << m_summaries.size() << "threads;" << m_read << "transcripts read,"
                                  << m_reused << "from the cache";
        return groupThreadFolders(m_summaries);
    }

private:
    struct FileState {
        QString path;
        double modifiedSeconds;
        qint64 size;
    };

    // The file's cache key, time and size; absent when it is no regular file (a FIFO or device
    // under a transcript's name, a dangling link) or older than the listing's date. One stat call;
    // the time stays in UTC (QFileInfo converts every time to local time, which costs more than the
    // stat itself when thousands of files are listed).
    std::optional<FileState> fileState(const QFileInfo &file) const
    {
        const QString path = file.filePath();
        struct stat status {
        };
        if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
            return std::nullopt;
        const qint64 modifiedMsecs = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
        if (m_modifiedSinceMsecs && modifiedMsecs < *m_modifiedSinceMsecs)
            return std::nullopt;
        const double seconds = double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) / 1e9;
        return FileState{ path, seconds, qint64(status.st_size) };
    }

    // The previous entry when it describes the file as it is now and may be used.
    const ThreadSummaryCacheEntry *currentEntry(const FileState &file) const
    {
        const auto found = m_previous.constFind(file.path);
        if (found == m_previous.constEnd() || found->fileSize != file.size
            || std::abs(found->modificationTimestamp - file.modifiedSeconds) >= 1.0 || !isCacheEntryCurrent(*found))
            return nullptr;
        return &*found;
    }

    // A transcript that could not be read is neither listed nor cached, so the next listing tries
    // it again.
    void remember(const FileState &file, const std::optional<ClaudeThreadSummary> &summary, bool unreadable)
    {
        ++m_read;
        if (unreadable)
            return;
        m_next.insert(file.path,
            { file.modifiedSeconds, file.size, summary ? std::optional(makeCachedSummary(*summary)) : std::nullopt,
                threadSummaryCacheSchemaVersion });
        if (summary)
            m_summaries.append(*summary);
    }

    void reuse(const FileState &file, const ThreadSummaryCacheEntry &entry)
    {
        ++m_reused;
        m_next.insert(file.path, entry);
        if (entry.summary)
            m_summaries.append(threadSummaryFromCache(*entry.summary, file.path));
    }

    void listProject(const QFileInfo &project)
    {
        const QList<QFileInfo> entries = folderEntries(project.filePath());
        const QString projectFolderName = project.fileName();
        for (const QFileInfo &entry : entries) {
            if (!hasTranscriptExtension(entry))
                continue;
            if (const auto file = fileState(entry)) {
                if (const auto *cached = currentEntry(*file)) {
                    reuse(*file, *cached);
                } else {
                    bool unreadable = false;
                    auto summary = summarizeClaudeSessionFile(
                        file->path, projectFolderName, false, std::nullopt, std::nullopt, &unreadable);
                    remember(*file, summary, unreadable);
                }
            }
            reportProgress();
        }
        for (const QFileInfo &entry : entries) {
            if (hasTranscriptExtension(entry) || !entry.isDir())
                continue;
            const QFileInfo subagents(entry.filePath() + "/subagents"_L1);
            if (!subagents.isDir())
                continue;
            for (const QFileInfo &transcript : folderEntries(subagents.filePath())) {
                if (hasTranscriptExtension(transcript))
                    listSubagent(transcript, projectFolderName, entry.fileName());
            }
        }
    }

    void listSubagent(const QFileInfo &transcript, const QString &projectFolderName, const QString &parentSessionID)
    {
        const auto file = fileState(transcript);
        if (!file)
            return;
        if (const auto *cached = currentEntry(*file)) {
            reuse(*file, *cached);
            return;
        }
        QString agentID = transcript.completeBaseName();
        if (agentID.startsWith("agent-"_L1))
            agentID.remove(0, 6);
        bool unreadable = false;
        auto summary
            = summarizeClaudeSessionFile(file->path, projectFolderName, true, parentSessionID, agentID, &unreadable);
        if (summary) {
            if (auto description = subagentDescription(file->path)) {
                summary->title = std::move(*description);
                summary->provider = AIProvider::Claude;
            }
        }
        remember(*file, summary, unreadable);
    }

    void listCodexRollouts()
    {
        QList<QFileInfo> rollouts;
        QDirIterator it(
            codexSessionsDirectory(), QDir::Files | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (hasTranscriptExtension(it.fileInfo()))
                rollouts.append(it.fileInfo());
        }
        std::ranges::sort(rollouts, [](const QFileInfo &a, const QFileInfo &b) { return a.filePath() > b.filePath(); });
        for (const QFileInfo &rollout : std::as_const(rollouts)) {
            if (const auto file = fileState(rollout)) {
                if (const auto *cached = currentEntry(*file)) {
                    reuseRollout(*file, *cached);
                } else {
                    bool unreadable = false;
                    auto summary = summarizeCodexRolloutFile(file->path, &unreadable);
                    remember(*file, summary, unreadable);
                }
            }
            reportProgress();
        }
    }

    // A rollout's restored summary is written back with its provider settled from
    // its path.
    void reuseRollout(const FileState &file, const ThreadSummaryCacheEntry &entry)
    {
        if (!entry.summary) {
            reuse(file, entry);
            return;
        }
        ++m_reused;
        ClaudeThreadSummary summary = threadSummaryFromCache(*entry.summary, file.path);
        m_next.insert(file.path,
            { file.modifiedSeconds, file.size, makeCachedSummary(summary), threadSummaryCacheSchemaVersion });
        m_summaries.append(std::move(summary));
    }

    void reportProgress()
    {
        if (!m_onProgress || m_summaries.isEmpty())
            return;
        const qint64 now = m_clock();
        if (m_lastReport && now - *m_lastReport < 500)
            return;
        m_lastReport = now;
        m_onProgress(groupThreadFolders(m_summaries));
    }

    const std::optional<qint64> m_modifiedSinceMsecs;
    const ThreadListProgress &m_onProgress;
    const ListingClock m_clock;
    const ThreadSummaryCache m_previous;
    ThreadSummaryCache m_next;
    QList<ClaudeThreadSummary> m_summaries;
    std::optional<qint64> m_lastReport;
    qsizetype m_read = 0;
    qsizetype m_reused = 0;
};

} // namespace

QStringList claudeProjectsDirectory()
{
    const QString defaultRoot = absoluteChild(QDir::homePath(), u".claude/projects"_s);
    const auto configured = configuredFolder("CLAUDE_CONFIG_DIR");
    if (!configured)
        return { defaultRoot };
    const QString configuredRoot = absoluteChild(*configured, u"projects"_s);
    if (resolvedFolder(configuredRoot) == resolvedFolder(defaultRoot))
        return { defaultRoot };
    return { configuredRoot, defaultRoot };
}

QString codexSessionsDirectory()
{
    if (const auto configured = configuredFolder("CODEX_HOME"))
        return absoluteChild(*configured, u"sessions"_s);
    return absoluteChild(QDir::homePath(), u".codex/sessions"_s);
}

QList<ClaudeThreadFolder> loadThreadSummaries(
    const std::optional<QDateTime> &modifiedSince, const ThreadListProgress &onProgress, const ListingClock &clock)
{
    return Listing(modifiedSince, onProgress, clock).run();
}

QFuture<QList<ClaudeThreadFolder>> startThreadListing(
    const std::optional<QDateTime> &modifiedSince, ThreadListProgress onProgress)
{
    return QtConcurrent::run(
        [modifiedSince, onProgress = std::move(onProgress)] { return loadThreadSummaries(modifiedSince, onProgress); });
}

} // namespace ClaudeStorageService
