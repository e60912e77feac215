#include "storage/thread_listing.h"

#include "platform/regular_file.h"
#include "storage/detail/claude_session_summary.h"
#include "storage/detail/codex_session_summary.h"
#include "storage/detail/folder_change_watch.h"
#include "storage/detail/shared_work.h"
#include "storage/detail/storage_logging.h"
#include "storage/thread_summary_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <latch>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// One entry of a folder listing.
struct FolderEntry {
    QString name;
    unsigned char type = DT_UNKNOWN; // as readdir gives it: links and some file systems say DT_UNKNOWN
};

// What a folder listed before held, kept for as long as the folder's own times show no entry was
// added, removed or renamed since: listing the same folders again and again (the thread list
// follows the transcripts as they grow) then reads no folder whose entries stayed the same.
class FolderListings
{
public:
    struct Listing {
        dev_t device = 0;
        ino_t inode = 0;
        qint64 modifiedNsecs = 0;
        qint64 changedNsecs = 0;
        QList<FolderEntry> entries;
    };

    std::optional<QList<FolderEntry>> find(const QString &path, const struct stat &status)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_listings.constFind(path);
        if (found == m_listings.constEnd() || !sameVersion(*found, status))
            return std::nullopt;
        return found->entries;
    }

    // Kept only when the folder's last change lies well before the listing: a change within the
    // times' granularity after it could leave them as they were.
    void keep(const QString &path, const struct stat &status, const QList<FolderEntry> &entries)
    {
        if (nowNsecs() - nsecs(status.st_mtim) < 100'000'000 || nowNsecs() - nsecs(status.st_ctim) < 100'000'000)
            return;
        const std::lock_guard lock(m_mutex);
        m_kept += entries.size();
        if (m_kept > maximumEntries) { // a budget of names; a history this large starts over
            m_listings.clear();
            m_kept = entries.size();
        }
        m_listings.insert(
            path, { status.st_dev, status.st_ino, nsecs(status.st_mtim), nsecs(status.st_ctim), entries });
    }

    static FolderListings &instance()
    {
        static FolderListings listings;
        return listings;
    }

private:
    static constexpr qsizetype maximumEntries = 500'000;

    static qint64 nsecs(const timespec &time) { return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }
    static qint64 nowNsecs()
    {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return nsecs(now);
    }
    static bool sameVersion(const Listing &listing, const struct stat &status)
    {
        return listing.device == status.st_dev && listing.inode == status.st_ino
            && listing.modifiedNsecs == nsecs(status.st_mtim) && listing.changedNsecs == nsecs(status.st_ctim);
    }

    std::mutex m_mutex;
    QHash<QString, Listing> m_listings;
    qsizetype m_kept = 0;
};

// A folder: its entries in the file system's order (hidden ones left out; none when it cannot be
// listed), and the status of paths below it looked up from an open folder, so that the kernel does
// not walk the folder's whole path again for every file in it.
class Folder
{
public:
    explicit Folder(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
        , m_ownsFd(true)
    {
        if (m_fd < 0)
            return;
        struct stat status {
        };
        const bool known = ::fstat(m_fd, &status) == 0;
        if (!known || !useKept(path, status))
            list(path, known ? std::optional(status) : std::nullopt);
    }

    // A folder below an open one, at a path relative to it, whose status the caller has looked up.
    // A folder whose entries are kept is not opened: paths below it are looked up from the parent.
    Folder(const Folder &parent, const QString &relativePath, const struct stat &status, const QString &path)
    {
        if (parent.m_fd < 0)
            return;
        if (useKept(path, status)) {
            m_fd = parent.m_fd;
            m_prefix = QFile::encodeName(relativePath) + '/';
            return;
        }
        m_fd = ::openat(parent.m_fd, QFile::encodeName(relativePath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        m_ownsFd = true;
        if (m_fd < 0)
            return;
        struct stat opened {
        };
        list(path, ::fstat(m_fd, &opened) == 0 ? std::optional(opened) : std::nullopt);
    }

    ~Folder()
    {
        if (m_ownsFd && m_fd >= 0)
            ::close(m_fd);
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    const QList<FolderEntry> &entries() const { return m_entries; }

    // The status of a path relative to the folder, following symbolic links (or not).
    std::optional<struct stat> status(const QString &relativePath, bool followLinks = true) const
    {
        struct stat result {
        };
        if (m_fd < 0
            || ::fstatat(m_fd, (m_prefix + QFile::encodeName(relativePath)).constData(), &result,
                   followLinks ? 0 : AT_SYMLINK_NOFOLLOW)
                != 0)
            return std::nullopt;
        return result;
    }

    // Whether the entry is a folder, following symbolic links. The listing's own type saves the stat
    // call for plain folders and files.
    bool isFolder(const FolderEntry &entry) const
    {
        if (entry.type == DT_DIR)
            return true;
        if (entry.type != DT_LNK && entry.type != DT_UNKNOWN)
            return false;
        const auto found = status(entry.name);
        return found && S_ISDIR(found->st_mode);
    }

    // Whether the entry is a folder itself, not a link to one: the Codex walk does not follow links.
    bool isRealFolder(const FolderEntry &entry) const
    {
        if (entry.type != DT_UNKNOWN)
            return entry.type == DT_DIR;
        const auto found = status(entry.name, false);
        return found && S_ISDIR(found->st_mode);
    }

private:
    bool useKept(const QString &path, const struct stat &status)
    {
        auto kept = FolderListings::instance().find(path, status);
        if (kept)
            m_entries = std::move(*kept);
        return kept.has_value();
    }

    // Reads the entries of the open folder; they are kept when its status is known.
    void list(const QString &path, const std::optional<struct stat> &status)
    {
        DIR *directory = ::fdopendir(::dup(m_fd));
        if (!directory)
            return;
        while (const dirent *entry = ::readdir(directory)) {
            if (entry->d_name[0] == '.')
                continue; // hidden, and "." and ".."
            m_entries.append({ QFile::decodeName(entry->d_name), entry->d_type });
        }
        ::closedir(directory);
        if (status)
            FolderListings::instance().keep(path, *status, m_entries);
    }

    int m_fd = -1;
    bool m_ownsFd = false;
    QByteArray m_prefix; // of paths looked up from the parent's descriptor
    QList<FolderEntry> m_entries;
};

bool hasTranscriptExtension(const QString &name)
{
    return name.endsWith(".jsonl"_L1) && name.size() > 6;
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

struct FileState {
    QString path;
    double modifiedSeconds = 0;
    qint64 size = 0;
    qint64 modifiedMsecs = 0;
};

// One transcript file of the walk, in the order its summary joins the list.
struct Step {
    enum class Kind { Session, Subagent, Rollout };
    Kind kind = Kind::Session;
    std::optional<FileState> file; // absent: skipped (no regular file, or older than the listing's date)
    QString projectFolderName; // sessions and subagents
    QString parentSessionID; // subagents
    bool reportsProgress = false; // a progress report is tried after the step
    const ThreadSummaryCacheEntry *cached = nullptr; // the previous entry, when it may be used
    qsizetype readIndex = -1; // the file's place among those read, when it is read
};

// A rollout found by the walk: its path, and its file as fileState gives it.
using Rollout = std::pair<QString, std::optional<FileState>>;

// Whether two walks found the same file in the same place of the list.
bool sameFile(const Step &a, const Step &b)
{
    const auto sameState = [](const std::optional<FileState> &x, const std::optional<FileState> &y) {
        return x.has_value() == y.has_value()
            && (!x || (x->path == y->path && x->modifiedSeconds == y->modifiedSeconds && x->size == y->size));
    };
    return a.kind == b.kind && a.reportsProgress == b.reportsProgress && sameState(a.file, b.file)
        && a.projectFolderName == b.projectFolderName && a.parentSessionID == b.parentSessionID;
}

// The last listing that found every file as the cache had it, so that the same listing again (nothing
// changed since, the usual case when the thread list follows the transcripts) costs only its walk:
// no entry is looked up, no summary restored and nothing sorted or grouped again.
class UnchangedListing
{
public:
    struct Result {
        quint64 cacheVersion = 0; // of the cache the listing used
        std::optional<qint64> modifiedSinceMsecs;
        QList<Step> steps;
        QList<ClaudeThreadSummary> summaries; // in the order of the steps
        QList<qsizetype> reportCounts; // the number of summaries at each progress report tried
        QList<ClaudeThreadFolder> folders;
    };

    // The kept result when it was listed from the same cache, with the same date, over the same files.
    std::optional<Result> find(
        quint64 cacheVersion, const std::optional<qint64> &modifiedSinceMsecs, const QList<Step> &steps) const
    {
        const std::lock_guard lock(m_mutex);
        if (!m_result || cacheVersion == 0 || m_result->cacheVersion != cacheVersion
            || m_result->modifiedSinceMsecs != modifiedSinceMsecs
            || !std::ranges::equal(m_result->steps, steps, sameFile))
            return std::nullopt;
        return m_result;
    }

    void keep(Result result)
    {
        const std::lock_guard lock(m_mutex);
        m_result = std::move(result);
    }

    // Drops the kept result: a listing found the files or the cache changed since, so it cannot be
    // used again, and it holds a whole list.
    void forget()
    {
        const std::lock_guard lock(m_mutex);
        m_result.reset();
    }

    static UnchangedListing &instance()
    {
        static UnchangedListing kept;
        return kept;
    }

private:
    mutable std::mutex m_mutex;
    std::optional<Result> m_result;
};

struct ReadOutcome {
    std::optional<ClaudeThreadSummary> summary;
    bool unreadable = false;
    // The file's cache entry, made on the thread that read it: as a read of the cache file gives it
    // back (when readsBack). Absent when the file was unreadable.
    std::optional<ThreadSummaryCacheEntry> entry;
    bool readsBack = true;
};

// Summarises one transcript with the workspace of the thread that reads it.
ReadOutcome summarize(const Step &step, TranscriptScan::Workspace &workspace)
{
    ReadOutcome outcome;
    const QString &path = step.file->path;
    switch (step.kind) {
    case Step::Kind::Session:
        outcome.summary = summarizeClaudeSessionFile(
            workspace, path, step.projectFolderName, false, std::nullopt, std::nullopt, &outcome.unreadable);
        break;
    case Step::Kind::Subagent: {
        QString agentID = TranscriptScan::fileStem(path);
        if (agentID.startsWith("agent-"_L1))
            agentID.remove(0, 6);
        outcome.summary = summarizeClaudeSessionFile(
            workspace, path, step.projectFolderName, true, step.parentSessionID, agentID, &outcome.unreadable);
        if (outcome.summary) {
            if (auto description = subagentDescription(path)) {
                outcome.summary->title = std::move(*description);
                outcome.summary->provider = AIProvider::Claude;
            }
        }
        break;
    }
    case Step::Kind::Rollout:
        outcome.summary = summarizeCodexRolloutFile(workspace, path, &outcome.unreadable);
        break;
    }
    workspace.scanner.releaseShared(); // the file's values are read: another thread may need it
    if (outcome.unreadable)
        return outcome;
    // Made here, on one of the threads that read, as a read of the cache file gives it back, the
    // entry costs the save only its encoding, shared out over the pool; its bytes are made there
    // rather than held beside the summaries until then.
    ThreadSummaryCacheEntry entry{ step.file->modifiedSeconds, step.file->size,
        outcome.summary ? std::optional(makeCachedSummary(*outcome.summary)) : std::nullopt,
        threadSummaryCacheSchemaVersion };
    auto written = threadSummaryCacheEntryAsWritten(path, entry);
    outcome.readsBack = written.has_value();
    outcome.entry = written ? std::move(*written) : std::move(entry);
    return outcome;
}

// Blocks of at least a megabyte are mapped from the kernel and given back to it whole when freed,
// for the whole process. The allocator's own rule moves that limit up to the largest mapped block
// freed so far (up to 32 MB), so that after the first listing (its long lines' parsers given back,
// several MB each) every later parser's room and every large text came from the reading threads'
// arenas, and what each freed stayed resident there, scattered, until the listing's trim: at 2 GB
// of history that left the listing's peak 5-8 MB higher. A fixed limit keeps the allocator's
// reuse of smaller blocks, where it pays.
void mapLargeBlocks()
{
    static const bool fixed = [] { return ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024) == 1; }();
    Q_UNUSED(fixed);
}

// The listings' own pool, one thread per core (the global pool may be busy with work that runs wait
// for). Its threads outlive a listing, so that the next one, usually soon after as the thread list
// follows the transcripts, neither starts nor ends a thread.
QThreadPool &listingPool()
{
    // Never destroyed: a save in the background may still use it while the process exits.
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(qMax(QThread::idealThreadCount(), 1));
        return made;
    }();
    return *pool;
}

// The transcripts that must be read, summarised on the listings' pool by one worker per core, each
// with its own workspace. Workers take the files in order; the listing takes the outcomes in the
// same order, so the result does not depend on which worker was faster.
class ParallelReader
{
public:
    ParallelReader(QThreadPool &pool, QList<const Step *> steps)
        : m_steps(std::move(steps))
        , m_outcomes(size_t(m_steps.size()))
        , m_ready(size_t(m_steps.size()), false)
        , m_workers(qMin<qsizetype>(pool.maxThreadCount(), m_steps.size()))
        , m_finished(m_workers)
    {
        for (qsizetype i = 0; i < m_workers; ++i) {
            pool.start([this] {
                work();
                m_finished.count_down();
            });
        }
    }
    // Waits for this reader's own workers only: the pool's threads live on for the next listing.
    ~ParallelReader()
    {
        m_next.store(m_steps.size()); // nothing more is started
        m_finished.wait();
    }

    // The outcome of the index-th file, waiting for it when it is not ready yet.
    ReadOutcome take(qsizetype index)
    {
        std::unique_ptr<ReadOutcome> outcome;
        {
            std::unique_lock lock(m_mutex);
            m_awaited = index;
            m_readyChanged.wait(lock, [&] { return m_ready[size_t(index)]; });
            m_awaited = -1;
            outcome = std::move(m_outcomes[size_t(index)]);
        }
        return std::move(*outcome);
    }

private:
    void work()
    {
        TranscriptScan::Workspace workspace;
        for (qsizetype index = m_next.fetch_add(1); index < m_steps.size(); index = m_next.fetch_add(1)) {
            auto outcome = std::make_unique<ReadOutcome>(summarize(*m_steps[index], workspace));
            bool awaited = false;
            {
                const std::lock_guard lock(m_mutex);
                m_outcomes[size_t(index)] = std::move(outcome);
                m_ready[size_t(index)] = true;
                awaited = m_awaited == index;
            }
            // Only the outcome the listing waits for wakes it: a wake-up for every file cost more
            // than the merge it started.
            if (awaited)
                m_readyChanged.notify_one();
        }
    }

    const QList<const Step *> m_steps;
    // Each outcome lives from its read until the listing takes it: a place for every file's
    // outcome, held for the whole listing, would cost a summary's and an entry's size per file.
    std::vector<std::unique_ptr<ReadOutcome>> m_outcomes;
    std::vector<bool> m_ready;
    std::mutex m_mutex;
    std::condition_variable m_readyChanged;
    qsizetype m_awaited = -1; // the index take() waits for; guarded by m_mutex
    std::atomic<qsizetype> m_next = 0;
    const qsizetype m_workers;
    std::latch m_finished;
};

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
        , m_previous(readThreadSummaryCache(&m_previousRead, &m_cacheVersion))
    { }

    QList<ClaudeThreadFolder> run()
    {
        mapLargeBlocks();
        walkAll();

        if (auto unchanged = UnchangedListing::instance().find(m_cacheVersion, m_modifiedSinceMsecs, m_steps)) {
            replayProgress(*unchanged);
            return unchanged->folders;
        }
        UnchangedListing::instance().forget();

        QList<const Step *> toRead;
        for (Step &step : m_steps) {
            if (step.file && !(step.cached = currentEntry(*step.file))) {
                step.readIndex = toRead.size();
                toRead.append(&step);
            }
        }
        m_next.reserve(m_steps.size());
        m_summaries.reserve(m_steps.size()); // at most one each, and no copy of those before while it grows
        ParallelReader reader(listingPool(), std::move(toRead));
        for (const Step &step : std::as_const(m_steps)) {
            if (step.cached && step.kind == Step::Kind::Rollout)
                reuseRollout(*step.file, *step.cached);
            else if (step.cached)
                reuse(*step.file, *step.cached);
            else if (step.file)
                remember(*step.file, reader.take(step.readIndex));
            if (step.reportsProgress) {
                m_reportCounts.append(m_summaries.size());
                reportProgress();
            }
        }
        TranscriptScan::releaseIdleSharedParsers(); // sized to the longest lines: not kept between listings
        // What the reading threads freed stays with the allocator, spread over their arenas, until
        // given back here: a listing that read a large history would otherwise leave the process
        // tens of MB larger than what it keeps.
        if (m_read > 0)
            ::malloc_trim(0);

        qCDebug(lcCorvaneStorage) << "listed" << m_summaries.size() << "threads;" << m_read << "transcripts read,"
                                  << m_reused << "from the cache";
        // A listing that found everything as the cache had it leaves the file alone, and is kept.
        if (m_changed || !m_previousRead || m_next.size() != m_previous.size()) {
            // The cache is saved in the background while the folders are grouped: the list does not
            // wait for the disk. Every entry is as the file gives it back (restored from it, or made
            // so where it was read) unless a summary holds text that UTF-8 cannot.
            saveThreadSummaryCacheInBackground(std::move(m_next), {}, m_readsBack, listingPool());
            return groupThreadFolders(std::move(m_summaries)); // not needed after this
        }
        QList<ClaudeThreadFolder> folders = groupThreadFolders(m_summaries);
        if (m_cacheVersion != 0) {
            UnchangedListing::instance().keep({ m_cacheVersion, m_modifiedSinceMsecs, std::move(m_steps),
                std::move(m_summaries), std::move(m_reportCounts), folders });
        }
        return folders;
    }

private:
    // The file's cache key, time and size; absent when it is no regular file (a FIFO or device
    // under a transcript's name, a dangling link). One stat call,
    // relative to the open folder; the time stays in UTC (QFileInfo converts every time to local
    // time, which costs more than the stat itself when thousands of files are listed).
    std::optional<FileState> fileState(const Folder &folder, const QString &name, const QString &path) const
    {
        const auto status = folder.status(name);
        if (!status || !S_ISREG(status->st_mode))
            return std::nullopt;
        const qint64 modifiedMsecs = qint64(status->st_mtim.tv_sec) * 1000 + status->st_mtim.tv_nsec / 1'000'000;
        const double seconds = double(status->st_mtim.tv_sec) + double(status->st_mtim.tv_nsec) / 1e9;
        return FileState{ path, seconds, qint64(status->st_size), modifiedMsecs };
    }

    // The project's sessions (each followed by a progress report), then the subagent transcripts
    // in its session folders.
    // Every transcript's step in the order of one walk: each project folder of each root, then the
    // rollouts. The project folders and the rollouts are walked on the pool's threads and this one
    // at once (an unchanged listing does nothing else).
    void walkAll()
    {
        FolderChangeWatch::instance().readEvents(); // before any kept walk is looked up
        struct Project {
            QString root;
            QString name;
        };
        QList<Project> projects;
        for (const QString &root : claudeProjectsDirectory()) {
            const Folder folder(root);
            for (const FolderEntry &project : folder.entries()) {
                if (folder.isFolder(project))
                    projects.append({ root, project.name });
            }
        }
        // The rollouts' folders are split two levels below the sessions folder (years, then months)
        // so that their walk is shared out like the projects'.
        QList<Rollout> rollouts;
        QStringList rolloutFolders;
        splitRolloutFolders(codexSessionsDirectory(), 2, rolloutFolders, rollouts);
        std::vector<QList<Step>> projectSteps(size_t(projects.size()));
        std::vector<QList<Rollout>> rolloutsIn(size_t(rolloutFolders.size()));
        SharedWork::run(listingPool(), projects.size() + rolloutFolders.size(), [&](qsizetype index) {
            if (index < projects.size()) {
                const Project &project = projects[index];
                projectSteps[size_t(index)] = walkProject(project.root + u'/' + project.name, project.name);
            } else {
                collectRollouts(rolloutFolders[index - projects.size()], rolloutsIn[size_t(index - projects.size())]);
            }
        });
        for (QList<Step> &steps : projectSteps)
            m_steps.append(std::move(steps));
        for (QList<Rollout> &found : rolloutsIn)
            rollouts.append(std::move(found));
        // Then the rollouts at any depth, the greater path first, each followed by a progress report.
        std::ranges::sort(rollouts, [](const Rollout &a, const Rollout &b) { return a.first > b.first; });
        for (auto &[path, file] : rollouts)
            m_steps.append({ Step::Kind::Rollout, std::move(file), QString(), QString(), true });
        // Files older than the listing's date are skipped only now, so that a kept walk serves a
        // listing of any date.
        for (Step &step : m_steps) {
            if (m_modifiedSinceMsecs && step.file && step.file->modifiedMsecs < *m_modifiedSinceMsecs)
                step.file.reset();
        }
    }

    // A project's walk is kept for as long as the kernel reports no change in the folders it read:
    // the next listing then neither reads them nor looks up a file in them.
    QList<Step> walkProject(const QString &projectPath, const QString &projectFolderName) const
    {
        static KeptWalks<QList<Step>> kept;
        if (auto steps = kept.find(projectPath))
            return std::move(*steps);
        WalkMarks marks;
        marks.watch(projectPath);
        QList<Step> steps;
        const Folder project(projectPath);
        for (const FolderEntry &entry : project.entries()) {
            marks.require(entry.type != DT_LNK && entry.type != DT_UNKNOWN);
            if (hasTranscriptExtension(entry.name))
                steps.append({ Step::Kind::Session, fileState(project, entry.name, projectPath + u'/' + entry.name),
                    projectFolderName, QString(), true });
        }
        for (const FolderEntry &entry : project.entries()) {
            if (hasTranscriptExtension(entry.name) || !project.isFolder(entry))
                continue;
            marks.watch(projectPath + u'/' + entry.name); // sees its subagents folder come and go
            const auto subagentsStatus = project.status(entry.name + u"/subagents"_s);
            if (!subagentsStatus || !S_ISDIR(subagentsStatus->st_mode))
                continue;
            const QString subagentsPath = projectPath + u'/' + entry.name + u"/subagents"_s;
            if (marks.reusable()) {
                const auto own = project.status(entry.name + u"/subagents"_s, false);
                marks.require(own && S_ISDIR(own->st_mode)); // not a link
                marks.watch(subagentsPath);
            }
            const Folder subagents(project, entry.name + u"/subagents"_s, *subagentsStatus, subagentsPath);
            for (const FolderEntry &transcript : subagents.entries()) {
                marks.require(transcript.type != DT_LNK && transcript.type != DT_UNKNOWN);
                if (hasTranscriptExtension(transcript.name))
                    steps.append({ Step::Kind::Subagent,
                        fileState(subagents, transcript.name, subagentsPath + u'/' + transcript.name),
                        projectFolderName, entry.name, false });
            }
        }
        kept.keep(projectPath, marks, steps);
        return steps;
    }

    // The folders `depth` levels below the folder, for collectRollouts, and the rollouts above them.
    void splitRolloutFolders(const QString &path, int depth, QStringList &folders, QList<Rollout> &rollouts) const
    {
        const Folder folder(path);
        for (const FolderEntry &entry : folder.entries()) {
            const QString entryPath = path + u'/' + entry.name;
            if (!folder.isRealFolder(entry)) {
                if (hasTranscriptExtension(entry.name))
                    rollouts.append({ entryPath, fileState(folder, entry.name, entryPath) });
            } else if (depth > 1) {
                splitRolloutFolders(entryPath, depth - 1, folders, rollouts);
            } else {
                folders.append(entryPath);
            }
        }
    }

    // Every non-folder entry with the transcript extension at any depth below the folder, hidden
    // entries and the folders below hidden ones left out. Kept, like a project's walk, while the
    // folders it read stay unchanged.
    void collectRollouts(const QString &path, QList<Rollout> &rollouts) const
    {
        static KeptWalks<QList<Rollout>> kept;
        if (const auto found = kept.find(path)) {
            rollouts.append(*found);
            return;
        }
        WalkMarks marks;
        QList<Rollout> found;
        collectRollouts(path, found, marks);
        kept.keep(path, marks, found);
        rollouts.append(std::move(found));
    }

    void collectRollouts(const QString &path, QList<Rollout> &rollouts, WalkMarks &marks) const
    {
        marks.watch(path);
        const Folder folder(path);
        for (const FolderEntry &entry : folder.entries()) {
            marks.require(entry.type != DT_LNK && entry.type != DT_UNKNOWN);
            const QString entryPath = path + u'/' + entry.name;
            if (folder.isRealFolder(entry))
                collectRollouts(entryPath, rollouts, marks);
            else if (hasTranscriptExtension(entry.name))
                rollouts.append({ entryPath, fileState(folder, entry.name, entryPath) });
        }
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
    void remember(const FileState &file, ReadOutcome outcome)
    {
        ++m_read;
        m_changed = true;
        if (outcome.unreadable)
            return;
        m_readsBack = m_readsBack && outcome.readsBack;
        m_next.insert(file.path, std::move(*outcome.entry));
        if (outcome.summary)
            m_summaries.append(std::move(*outcome.summary));
    }

    // An entry of the previous cache, as a read of the file gave it.
    void reuse(const FileState &file, const ThreadSummaryCacheEntry &entry)
    {
        ++m_reused;
        insertRestored(file.path, entry);
        if (entry.summary)
            m_summaries.append(threadSummaryFromCache(*entry.summary, file.path));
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
        const ThreadSummaryCacheEntry rebuilt{ file.modifiedSeconds, file.size, makeCachedSummary(summary),
            threadSummaryCacheSchemaVersion };
        if (!(rebuilt == entry))
            m_changed = true;
        insertRestored(file.path, rebuilt);
        m_summaries.append(std::move(summary));
    }

    // An entry made from the previous cache, which the save encodes.
    void insertRestored(const QString &path, const ThreadSummaryCacheEntry &entry) { m_next.insert(path, entry); }

    // Reports the summaries found so far when a report is due.
    void reportProgress()
    {
        if (!m_summaries.isEmpty() && takeDueReport())
            m_onProgress(groupThreadFolders(m_summaries));
    }

    // The reports of a kept listing, as they fell due when it ran, at this listing's clock. The
    // first `count` summaries are copied only for a report that is due: a listing tries one report
    // per session, and copying the list so far for each would cost quadratic time.
    void replayProgress(const UnchangedListing::Result &kept)
    {
        for (const qsizetype count : kept.reportCounts) {
            if (count > 0 && takeDueReport())
                m_onProgress(groupThreadFolders(kept.summaries.first(count)));
        }
    }

    // Whether a progress report is due now (at most one every 0.5 s); when it is, the next one is
    // due 0.5 s from now.
    bool takeDueReport()
    {
        if (!m_onProgress)
            return false;
        const qint64 now = m_clock();
        if (m_lastReport && now - *m_lastReport < 500)
            return false;
        m_lastReport = now;
        return true;
    }

    const std::optional<qint64> m_modifiedSinceMsecs;
    const ThreadListProgress &m_onProgress;
    const ListingClock m_clock;
    bool m_previousRead = false;
    quint64 m_cacheVersion = 0;
    const ThreadSummaryCache m_previous;
    QList<Step> m_steps;
    ThreadSummaryCache m_next;
    bool m_readsBack = true; // whether every entry of m_next is as a read of the file gives it back
    bool m_changed = false;
    QList<ClaudeThreadSummary> m_summaries;
    QList<qsizetype> m_reportCounts; // the number of summaries at each progress report tried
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
