#pragma once

#include "platform/clock.h"
#include "usage/claude_cost_statistics.h"
#include "usage/claude_session_usage.h"
#include "usage/claude_usage_endpoint.h"
#include "usage/claude_usage_entries.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPromise>
#include <QStringList>
#include <QThreadPool>
#include <QTimeZone>

#include <atomic>
#include <memory>
#include <optional>

class QNetworkAccessManager;
struct SavedUsageLog;

// The Claude usage of the local logs and of the provider's usage endpoint, with the caches that
// keep both cheap to ask again: a parse cache of the log files (keyed by path, checked against
// modification time and size, so an unchanged file is never read twice), the endpoint's answers per
// account, and the last cost statistics.
//
// The log operations (loadEntries and what builds on it) may be called from any thread and are
// served one at a time; each load reads the changed files on all cores. The endpoint and the
// asynchronous operations belong to the thread the loader lives on, which must run an event loop.
class ClaudeDataLoader : public QObject
{
    Q_OBJECT

public:
    // One log file found on disk.
    struct FileDescriptor {
        QString path;
        std::optional<qint64> modifiedAtNs; // nanoseconds since 1970; absent when unknown
        qint64 fileSize = 0;
        quint64 inode = 0; // with the device, tells a log written anew under the same name
        quint64 device = 0;
        bool operator==(const FileDescriptor &) const = default;
    };

    explicit ClaudeDataLoader(const Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~ClaudeDataLoader() override;

    // Statistics days are those of this zone; the system's current one when none is set.
    void setTimeZone(std::optional<QTimeZone> zone);
    QTimeZone timeZone() const;

    // The folders searched for logs: CLAUDE_DATA_PATHS (":"-separated; when set, even to nothing,
    // it alone decides), else CLAUDE_DATA_PATH, else the "projects" folder of every configuration
    // folder the application runs claude with that exists: ~/.claude/projects and
    // ~/.config/claude/projects, then those of the process's CLAUDE_CONFIG_DIR, of the active
    // account's folder (ProviderAccountEnvironment) and of the given folders (the other accounts'),
    // each once however it is reached (an account's history is a link to the shared one). A
    // leading "~" means the home folder.
    static QStringList dataPaths(const QStringList &configDirectories = {});
    // The folders of one account's own logs: those of its configuration folder, or of the CLI's
    // default folders (and the process's CLAUDE_CONFIG_DIR) for none; CLAUDE_DATA_PATHS or
    // CLAUDE_DATA_PATH, when set, name every account's. Whether they exist is not asked.
    static QStringList accountDataPaths(const std::optional<QString> &configDirectory);
    // The configuration folders of the accounts the application runs claude with, whose logs the
    // loads read beside the default ones (see dataPaths). Any thread.
    void setConfigDirectories(QStringList directories);

    // Every file with the extension "jsonl" at any depth below the roots, hidden files and folders
    // left out; with a date, only those modified after it (or of unknown modification time).
    static QList<FileDescriptor> findJSONLFiles(const std::optional<QDateTime> &modifiedAfter);

    // The project path that a file's location encodes: the name of its folder right below the root
    // that holds it, with every "-" read as "/". Nothing for a file outside the roots.
    static std::optional<QString> fallbackProjectPath(const QString &filePath, const QStringList &roots);

    // The usage entries of every log file modified after `since` (all files without it), sorted by
    // time and de-duplicated by message and request id, the earliest copy kept. Every entry of a
    // selected file is returned whatever its time: callers filter by time. Blocks the caller.
    ClaudeUsageEntries loadEntries(const std::optional<QDateTime> &since);
    // The same of one account's own logs (see accountDataPaths): what its limits are estimated
    // from. Blocks the caller.
    ClaudeUsageEntries loadAccountEntries(
        const std::optional<QString> &configDirectory, const std::optional<QDateTime> &since);

    // Keeps the usage records of every log read in this file, and takes a log's records from it
    // while the log stays as it was read (its size, time and file): a new loader then reads only
    // the logs that changed since, and of a log that grew, only what was appended. Nothing when no
    // file is set (the default). Call before the first load.
    void useSavedRecords(const QString &path);

    // The log files opened so far (for tests and benchmarks of the cache).
    qint64 filesRead() const { return m_filesRead.load(); }

    // The endpoint's answer for an account (nothing: the CLI's default folder). An answer fetched
    // less than maxAgeSeconds ago is returned without asking again. Requests for one account are
    // at least a minute apart unless maxAgeSeconds is 0 (a refresh the user forced).
    QFuture<ClaudeUsageEndpoint::Result> fetchOAuthUsage(
        const std::optional<QString> &configDirectory, qint64 maxAgeSeconds);

    // The usage of one stored account, from the endpoint only.
    QFuture<ClaudeSessionUsageResult> sessionUsage(const std::optional<QString> &configDirectory);
    // The usage of the active account (its folder from ProviderAccountEnvironment): from the
    // endpoint, else estimated from the last week's logs.
    QFuture<ClaudeSessionUsageResult> activeSessionUsage(qint64 maxAgeSeconds);
    // The cost statistics of all logs, computed again at most every 300 s.
    QFuture<std::optional<ClaudeEstimatedCostUsage>> estimatedCostUsage();

    // The usage of the account estimated from the last week of its own logs, as
    // `activeSessionUsage` falls back to it. Blocks the caller.
    std::optional<ClaudeSessionUsage> localSessionEstimate(const std::optional<QString> &configDirectory);
    // The cost statistics, from the cache when it is younger than 300 s. Blocks the caller.
    std::optional<ClaudeEstimatedCostUsage> loadEstimatedCostUsage();

    struct ListingWatch; // the folders of the last listing and what changed in them since

private:
    struct CachedFile {
        std::optional<qint64> modifiedAtNs;
        qint64 fileSize = 0;
        std::shared_ptr<const ClaudeUsageFile> records;
    };
    // A merged load, kept while the files it came from stay as they were.
    struct MergedLoad {
        bool dated = false; // a load of the files changed after a date
        QList<FileDescriptor> files;
        ClaudeUsageEntries entries;
    };
    struct CachedAnswer {
        ClaudeUsageEndpoint::Snapshot snapshot;
        QDateTime fetchedAt;
    };

    struct ReadJob; // a log to read: whole, or from where its saved records end
    // The entries of the logs below `only` (every root's without it) of the files changed after
    // `since`. Every root is listed either way: the caches are trimmed to the files that exist.
    ClaudeUsageEntries load(const std::optional<QDateTime> &since, const std::optional<QStringList> &only);
    struct SavedLogs; // by path
    void readFiles(std::vector<ReadJob> &jobs, const QStringList &roots);
    // The saved records of the file when they describe it as it is now; the file is not read.
    std::shared_ptr<const ClaudeUsageFile> savedRecords(
        const FileDescriptor &file, const std::optional<QString> &fallbackProjectPath) const;
    // The saved records of the file when it only grew since: a read may go on from their end.
    const SavedUsageLog *resumable(const FileDescriptor &file, const std::optional<QString> &fallbackProjectPath) const;
    void finishFetch(const QString &key, const std::shared_ptr<QPromise<ClaudeUsageEndpoint::Result>> &promise,
        ClaudeUsageEndpoint::Result result);

    const Clock &m_clock;
    QThreadPool m_workers; // the loads and estimates, one at a time
    QThreadPool m_readers; // the file reads of a load, one per core

    mutable QMutex m_mutex; // guards everything below up to the endpoint's state
    QHash<QString, CachedFile> m_parsedFiles;
    QList<MergedLoad> m_mergedLoads; // the last loads with a date and without one
    std::optional<std::pair<ClaudeEstimatedCostUsage, QDateTime>> m_cachedCost;
    std::optional<QTimeZone> m_timeZone;
    QStringList m_configDirectories;
    std::atomic<qint64> m_filesRead = 0;
    std::optional<QString> m_savedRecordsPath;
    std::unique_ptr<SavedLogs> m_savedLogs; // read at the first load
    std::unique_ptr<ListingWatch> m_listingWatch;

    // The endpoint's state; the loader's own thread only.
    QNetworkAccessManager *m_network = nullptr;
    QHash<QString, CachedAnswer> m_cachedAnswers;
    QHash<QString, QDateTime> m_lastRequestAt;
};
