#include "usage/claude_data_loader.h"

#include "agents/cli/provider_account_environment.h"
#include "platform/regular_file.h"
#include "usage/detail/usage_file_reader.h"
#include "usage/detail/usage_record_store.h"
#include "usage/usage_log_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <latch>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString expandedHome(const QString &path)
{
    if (path == u'~')
        return QDir::homePath();
    if (path.startsWith("~/"_L1))
        return QDir::homePath() + path.mid(1);
    return path;
}

// A file URL's path: absolute against the current folder, "." and ".." resolved.
QString standardized(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

qint64 nanoseconds(const struct timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

struct FolderEntry {
    QByteArray name;
    bool isFolder;
};

// The entries of a listed folder that a walk visits, in name order: folders, and files named like
// logs; hidden ones left out.
std::vector<FolderEntry> folderEntries(DIR *listing)
{
    std::vector<FolderEntry> entries;
    const int folder = ::dirfd(listing);
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.'))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status {
            };
            isFolder = ::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
        }
        if (isFolder || name.endsWith(".jsonl"))
            entries.push_back({ name, isFolder });
    }
    std::ranges::sort(entries, [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    return entries;
}

} // namespace

// What tells an unchanged history without walking it again: a kernel watch on every folder a walk
// listed, set before the folder is listed, so that whatever changes in it after the listing (a log
// written, touched, made, removed or renamed, a folder made or removed) is an event. While no event
// has come since a complete walk, that walk's listing still holds. A folder the kernel would not
// watch (too many watches) leaves the watch incomplete, and every load walks as before.
struct ClaudeDataLoader::ListingWatch {
    static constexpr uint32_t events = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
        | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

    QMutex lock; // held through a whole walk
    QMutex adding; // the walk's threads add folders at once
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QSet<QByteArray> watched; // the folders with a watch
    QHash<int, QByteArray> folders; // by watch
    bool complete = false; // every folder of the last walk is watched
    std::optional<QStringList> roots; // of the last walk
    QList<FileDescriptor> listing; // of the last walk

    ListingWatch() = default;
    ListingWatch(const ListingWatch &) = delete;
    ListingWatch &operator=(const ListingWatch &) = delete;
    ~ListingWatch()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // Whether anything changed since the last walk; reads every event that came.
    bool changed()
    {
        bool any = false;
        alignas(struct inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t size = ::read(fd, buffer, sizeof buffer);
            if (size <= 0)
                break;
            any = true;
            for (ssize_t at = 0; at < size;) {
                const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
                if (event->mask & IN_IGNORED) // the folder is gone, or no longer the one watched
                    watched.remove(folders.take(event->wd));
                at += ssize_t(sizeof(struct inotify_event)) + event->len;
            }
        }
        return any;
    }

    // Called for each folder before it is listed.
    void add(const QByteArray &path)
    {
        const QMutexLocker locker(&adding);
        if (watched.contains(path))
            return;
        const int wd = ::inotify_add_watch(fd, path.constData(), events);
        if (wd < 0) {
            complete = false;
            return;
        }
        watched.insert(path);
        folders.insert(wd, path);
    }
};

namespace {

using ListingWatch = ClaudeDataLoader::ListingWatch;

QList<ClaudeDataLoader::FileDescriptor> allFiles(
    const QStringList &roots, QThreadPool *pool = nullptr, ListingWatch *watch = nullptr);

// Every log below the roots as allFiles finds them; the last walk's when nothing changed since.
QList<ClaudeDataLoader::FileDescriptor> watchedFiles(const QStringList &roots, QThreadPool *pool, ListingWatch &watch)
{
    if (watch.fd < 0)
        return allFiles(roots, pool);
    const QMutexLocker locker(&watch.lock);
    if (!watch.changed() && watch.complete && watch.roots == roots)
        return watch.listing;
    watch.complete = true;
    watch.listing = allFiles(roots, pool, &watch);
    watch.roots = roots;
    return watch.listing;
}

void walk(int folder, const QByteArray &path, QList<ClaudeDataLoader::FileDescriptor> &found, ListingWatch *watch);

// One entry of a folder below `parent`: a folder walked, a log's size and time read (not following
// links to folders: a link may point back up the tree).
void visit(int parent, const QByteArray &path, const FolderEntry &entry, QList<ClaudeDataLoader::FileDescriptor> &found,
    ListingWatch *watch)
{
    const QByteArray childPath = path + '/' + entry.name;
    if (entry.isFolder) {
        const int child = ::openat(parent, entry.name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0)
            walk(child, childPath, found, watch);
        return;
    }
    ClaudeDataLoader::FileDescriptor file{ QFile::decodeName(childPath), std::nullopt, 0 };
    struct stat status {
    };
    if (::fstatat(parent, entry.name.constData(), &status, 0) == 0) {
        if (S_ISDIR(status.st_mode))
            return; // a link to a folder named like a log
        file.modifiedAtNs = nanoseconds(status.st_mtim);
        file.fileSize = status.st_size;
        file.inode = quint64(status.st_ino);
        file.device = quint64(status.st_dev);
    }
    found.append(std::move(file));
}

// Walks a folder tree below an open folder, in name order; closes the folder.
void walk(int folder, const QByteArray &path, QList<ClaudeDataLoader::FileDescriptor> &found, ListingWatch *watch)
{
    if (watch)
        watch->add(path);
    DIR *listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return;
    }
    for (const FolderEntry &entry : folderEntries(listing))
        visit(folder, path, entry, found, watch);
    ::closedir(listing);
}

// Every log below the roots, in the order of one walk of each root after the other. Each root's
// entries (its project folders, as a rule) are visited on the calling thread and, given a pool, on
// its threads as well: on an unchanged history the listing is all a load does.
QList<ClaudeDataLoader::FileDescriptor> allFiles(const QStringList &roots, QThreadPool *pool, ListingWatch *watch)
{
    QList<ClaudeDataLoader::FileDescriptor> found;
    for (const QString &root : roots) {
        QByteArray path = QFile::encodeName(root);
        if (path.endsWith('/'))
            path.chop(1);
        const int folder = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            continue;
        if (watch)
            watch->add(path);
        DIR *listing = ::fdopendir(folder);
        if (!listing) {
            ::close(folder);
            continue;
        }
        const std::vector<FolderEntry> entries = folderEntries(listing);
        std::vector<QList<ClaudeDataLoader::FileDescriptor>> parts(entries.size());
        std::atomic<size_t> next = 0;
        const auto work = [&] {
            for (size_t index = next++; index < entries.size(); index = next++)
                visit(folder, path, entries[index], parts[index], watch);
        };
        const qsizetype helpers = pool ? std::min<qsizetype>(pool->maxThreadCount(), qsizetype(entries.size()) - 1) : 0;
        std::latch done(std::max<qsizetype>(helpers, 0));
        for (qsizetype i = 0; i < helpers; ++i) {
            pool->start([&] {
                work();
                done.count_down();
            });
        }
        work();
        done.wait();
        ::closedir(listing);
        for (QList<ClaudeDataLoader::FileDescriptor> &part : parts)
            found.append(std::move(part));
    }
    return found;
}

QList<ClaudeDataLoader::FileDescriptor> modifiedAfter(
    const QList<ClaudeDataLoader::FileDescriptor> &files, const std::optional<QDateTime> &date)
{
    if (!date)
        return files;
    const qint64 after = usageNanoseconds(*date);
    QList<ClaudeDataLoader::FileDescriptor> kept;
    for (const auto &file : files) {
        if (!file.modifiedAtNs || *file.modifiedAtNs > after)
            kept.append(file);
    }
    return kept;
}

} // namespace

struct ClaudeDataLoader::SavedLogs {
    SavedUsageLogs logs;
};

struct ClaudeDataLoader::ReadJob {
    const FileDescriptor *file = nullptr;
    std::optional<QString> fallbackProjectPath;
    bool fallbackKnown = false; // else worked out where the log is read
    const SavedUsageLog *resume = nullptr;
    std::optional<SavedUsageLog> result; // the records read, as they are saved
};

ClaudeDataLoader::ClaudeDataLoader(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_listingWatch(std::make_unique<ListingWatch>())
    , m_network(new QNetworkAccessManager(this))
{
    m_workers.setMaxThreadCount(1);
    m_readers.setMaxThreadCount(std::max(QThread::idealThreadCount() - 1, 1));
}

void ClaudeDataLoader::useSavedRecords(const QString &path)
{
    const QMutexLocker lock(&m_mutex);
    m_savedRecordsPath = path;
    m_savedLogs.reset();
}

ClaudeDataLoader::~ClaudeDataLoader()
{
    m_workers.waitForDone();
    m_readers.waitForDone();
}

void ClaudeDataLoader::setTimeZone(std::optional<QTimeZone> zone)
{
    const QMutexLocker lock(&m_mutex);
    m_timeZone = std::move(zone);
}

QTimeZone ClaudeDataLoader::timeZone() const
{
    const QMutexLocker lock(&m_mutex);
    return m_timeZone ? *m_timeZone : QTimeZone::systemTimeZone();
}

namespace {

// The roots the environment names for every account: CLAUDE_DATA_PATHS (when set, even to nothing,
// it alone decides), else CLAUDE_DATA_PATH.
std::optional<QStringList> configuredRoots()
{
    if (qEnvironmentVariableIsSet("CLAUDE_DATA_PATHS")) {
        QStringList roots;
        const QStringList pieces = qEnvironmentVariable("CLAUDE_DATA_PATHS").split(u':', Qt::SkipEmptyParts);
        for (const QString &piece : pieces)
            roots.append(QFileInfo(expandedHome(piece)).absoluteFilePath());
        return roots;
    }
    if (qEnvironmentVariableIsSet("CLAUDE_DATA_PATH"))
        return QStringList{ QFileInfo(expandedHome(qEnvironmentVariable("CLAUDE_DATA_PATH"))).absoluteFilePath() };
    return std::nullopt;
}

// The logs folder of a configuration folder; nothing for a blank one.
std::optional<QString> projectsFolder(const std::optional<QString> &folder)
{
    if (!folder || folder->trimmed().isEmpty())
        return std::nullopt;
    return QFileInfo(expandedHome(*folder)).absoluteFilePath() + u"/projects"_s;
}

// The logs folders of the CLI's default configuration: the home folder's, then the process's
// CLAUDE_CONFIG_DIR's.
QStringList defaultRoots()
{
    QStringList roots{ QDir::homePath() + u"/.claude/projects"_s, QDir::homePath() + u"/.config/claude/projects"_s };
    if (const std::optional<QString> folder = projectsFolder(qEnvironmentVariable("CLAUDE_CONFIG_DIR")))
        roots.append(*folder);
    return roots;
}

// What a folder is on disk, links followed; empty when nothing is there.
QString canonical(const QString &folder)
{
    return QFileInfo(folder).canonicalFilePath();
}

} // namespace

QStringList ClaudeDataLoader::dataPaths(const QStringList &configDirectories)
{
    if (std::optional<QStringList> roots = configuredRoots())
        return *roots;
    QStringList candidates = defaultRoots();
    const auto addFolder = [&](const std::optional<QString> &folder) {
        if (const std::optional<QString> projects = projectsFolder(folder))
            candidates.append(*projects);
    };
    addFolder(ProviderAccountEnvironment::shared().claudeConfigDirectory());
    for (const QString &folder : configDirectories)
        addFolder(folder);
    QStringList roots;
    QSet<QString> seen;
    for (const QString &candidate : std::as_const(candidates)) {
        const QString real = canonical(candidate);
        if (!real.isEmpty() && !seen.contains(real)) {
            seen.insert(real);
            roots.append(QDir::cleanPath(candidate));
        }
    }
    return roots;
}

QStringList ClaudeDataLoader::accountDataPaths(const std::optional<QString> &configDirectory)
{
    if (std::optional<QStringList> roots = configuredRoots())
        return *roots;
    if (const std::optional<QString> projects = projectsFolder(configDirectory))
        return { QDir::cleanPath(*projects) };
    QStringList roots;
    for (const QString &root : defaultRoots())
        roots.append(QDir::cleanPath(root));
    return roots;
}

void ClaudeDataLoader::setConfigDirectories(QStringList directories)
{
    const QMutexLocker lock(&m_mutex);
    m_configDirectories = std::move(directories);
}

QList<ClaudeDataLoader::FileDescriptor> ClaudeDataLoader::findJSONLFiles(const std::optional<QDateTime> &date)
{
    return modifiedAfter(allFiles(dataPaths()), date);
}

std::optional<QString> ClaudeDataLoader::fallbackProjectPath(const QString &filePath, const QStringList &roots)
{
    const QString file = standardized(filePath);
    for (const QString &root : roots) {
        QString prefix = standardized(root);
        if (!prefix.endsWith(u'/'))
            prefix += u'/';
        if (!file.startsWith(prefix))
            continue;
        const QStringList pieces = file.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts);
        if (pieces.isEmpty())
            continue;
        QString project = pieces.first();
        project.replace(u'-', u'/');
        return UsageLogFormat::normalizedProjectPath(project);
    }
    return std::nullopt;
}

ClaudeUsageEntries ClaudeDataLoader::loadEntries(const std::optional<QDateTime> &since)
{
    return load(since, std::nullopt);
}

ClaudeUsageEntries ClaudeDataLoader::loadAccountEntries(
    const std::optional<QString> &configDirectory, const std::optional<QDateTime> &since)
{
    return load(since, accountDataPaths(configDirectory));
}

ClaudeUsageEntries ClaudeDataLoader::load(const std::optional<QDateTime> &since, const std::optional<QStringList> &only)
{
    QStringList configDirectories;
    {
        const QMutexLocker lock(&m_mutex);
        configDirectories = m_configDirectories;
    }
    QStringList roots = dataPaths(configDirectories);
    QList<FileDescriptor> all;
    QList<FileDescriptor> inScope;
    if (only && *only != roots) {
        // The roots are told apart by what they are on disk: an account whose history is a link to
        // the shared one reads the shared one.
        QSet<QString> wanted;
        for (const QString &root : *only) {
            if (const QString real = canonical(root); !real.isEmpty())
                wanted.insert(real);
        }
        QStringList own;
        QStringList others;
        for (const QString &root : std::as_const(roots)) {
            const QString real = canonical(root);
            (wanted.remove(real) ? own : others).append(root);
        }
        for (const QString &root : *only) {
            if (wanted.remove(canonical(root))) // not among every account's roots (yet)
                own.append(QDir::cleanPath(root));
        }
        roots = own + others;
        inScope = allFiles(own, &m_readers);
        all = inScope + allFiles(others, &m_readers);
    } else {
        all = watchedFiles(roots, &m_readers, *m_listingWatch);
        inScope = all;
    }
    const QList<FileDescriptor> selected = modifiedAfter(inScope, since);
    if (selected.isEmpty())
        return {};

    const QMutexLocker lock(&m_mutex);
    QSet<QString> present;
    present.reserve(all.size());
    for (const FileDescriptor &file : all)
        present.insert(file.path);
    const auto trim
        = [&] { m_parsedFiles.removeIf([&](const auto &entry) { return !present.contains(entry.key()); }); };

    for (const MergedLoad &load : std::as_const(m_mergedLoads)) {
        if (load.dated == since.has_value() && load.files == selected) {
            trim();
            return load.entries;
        }
    }

    if (m_savedRecordsPath && !m_savedLogs)
        m_savedLogs = std::make_unique<SavedLogs>(UsageRecordStore::read(*m_savedRecordsPath));
    std::vector<ReadJob> jobs;
    QSet<QString> queued;
    for (const FileDescriptor &file : selected) {
        const auto cached = m_parsedFiles.constFind(file.path);
        const bool current = cached != m_parsedFiles.constEnd() && cached->modifiedAtNs == file.modifiedAtNs
            && cached->fileSize == file.fileSize;
        if (current || queued.contains(file.path))
            continue;
        queued.insert(file.path);
        if (!m_savedLogs || !m_savedLogs->logs.contains(file.path)) {
            jobs.push_back({ &file, std::nullopt, false, nullptr, std::nullopt });
            continue;
        }
        std::optional<QString> fallback = fallbackProjectPath(file.path, roots);
        if (auto saved = savedRecords(file, fallback)) {
            m_parsedFiles.insert(file.path, { file.modifiedAtNs, file.fileSize, std::move(saved) });
            continue;
        }
        const SavedUsageLog *resume = resumable(file, fallback);
        jobs.push_back({ &file, std::move(fallback), true, resume, std::nullopt });
    }
    readFiles(jobs, roots);
    bool complete = true;
    bool savedChanged = false;
    for (ReadJob &job : jobs) {
        if (!job.result) {
            complete = false; // unreadable: tried again on the next load
            continue;
        }
        m_parsedFiles.insert(job.file->path, { job.file->modifiedAtNs, job.file->fileSize, job.result->records });
        if (m_savedLogs) {
            m_savedLogs->logs.insert(job.file->path, std::move(*job.result));
            savedChanged = true;
        }
    }
    if (m_savedLogs) {
        savedChanged = m_savedLogs->logs.removeIf([&](const auto &entry) { return !present.contains(entry.key()); }) > 0
            || savedChanged;
        // A failed save leaves the file as it was: its records stay those of the logs as they were.
        if (savedChanged)
            UsageRecordStore::write(*m_savedRecordsPath, m_savedLogs->logs);
    }

    std::vector<std::shared_ptr<const ClaudeUsageFile>> files;
    files.reserve(size_t(selected.size()));
    for (const FileDescriptor &file : selected) {
        const auto cached = m_parsedFiles.constFind(file.path);
        if (cached != m_parsedFiles.constEnd() && cached->modifiedAtNs == file.modifiedAtNs
            && cached->fileSize == file.fileSize)
            files.push_back(cached->records);
    }
    trim();
    ClaudeUsageEntries merged = ClaudeUsageEntries::merge(std::move(files));
    if (complete) {
        // One load with a date and one without are kept, so the two kinds of refresh do not
        // displace each other.
        m_mergedLoads.removeIf([&](const MergedLoad &load) { return load.dated == since.has_value(); });
        m_mergedLoads.append({ since.has_value(), selected, merged });
    }
    return merged;
}

std::shared_ptr<const ClaudeUsageFile> ClaudeDataLoader::savedRecords(
    const FileDescriptor &file, const std::optional<QString> &fallbackProjectPath) const
{
    if (!m_savedLogs || !file.modifiedAtNs)
        return nullptr;
    const auto saved = m_savedLogs->logs.constFind(file.path);
    if (saved == m_savedLogs->logs.constEnd() || saved->fileSize != file.fileSize
        || saved->modifiedAtNs != file.modifiedAtNs || saved->inode != file.inode || saved->device != file.device
        || saved->fallbackProjectPath != fallbackProjectPath)
        return nullptr;
    return saved->records;
}

const SavedUsageLog *ClaudeDataLoader::resumable(
    const FileDescriptor &file, const std::optional<QString> &fallbackProjectPath) const
{
    if (!m_savedLogs || !file.modifiedAtNs)
        return nullptr;
    const auto saved = m_savedLogs->logs.constFind(file.path);
    if (saved == m_savedLogs->logs.constEnd() || saved->resumeOffset <= 0 || file.fileSize < saved->resumeOffset
        || saved->inode != file.inode || saved->device != file.device
        || saved->fallbackProjectPath != fallbackProjectPath)
        return nullptr;
    return &*saved;
}

namespace {

// Whether the bytes before the saved log's resume offset are still those it saved: the log grew
// rather than being written anew.
bool stillEndsAsSaved(const QString &path, const SavedUsageLog &saved)
{
    QFile file;
    if (!RegularFile::openForReading(file, path) || !file.seek(saved.resumeOffset - saved.tail.size()))
        return false;
    return file.read(saved.tail.size()) == saved.tail;
}

} // namespace

// Reads the files on the calling thread and the reader pool, largest first; a log that only grew
// since its records were saved, from where they end.
void ClaudeDataLoader::readFiles(std::vector<ReadJob> &jobs, const QStringList &roots)
{
    if (jobs.empty())
        return;
    std::vector<size_t> order(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i)
        order[i] = i;
    std::ranges::stable_sort(
        order, [&](size_t a, size_t b) { return jobs[a].file->fileSize > jobs[b].file->fileSize; });

    std::atomic<size_t> next = 0;
    const auto work = [&] {
        UsageFileReader reader;
        for (size_t index = next++; index < order.size(); index = next++) {
            ReadJob &job = jobs[order[index]];
            const FileDescriptor &file = *job.file;
            if (!job.fallbackKnown)
                job.fallbackProjectPath = fallbackProjectPath(file.path, roots);
            const SavedUsageLog *resume = job.resume && stillEndsAsSaved(file.path, *job.resume) ? job.resume : nullptr;
            UsageFileReader::Extent extent;
            if (resume)
                extent.tail = resume->tail;
            // Where the read ended and the bytes before it matter only to records that are saved.
            auto records = reader.read(
                file.path, job.fallbackProjectPath, resume ? resume->resumeOffset : 0, m_savedLogs ? &extent : nullptr);
            ++m_filesRead;
            if (!records)
                continue;
            if (resume) {
                ClaudeUsageFile whole = *resume->records;
                whole.appendFrom(*records);
                records = std::move(whole);
            }
            job.result = SavedUsageLog{ file.fileSize, file.modifiedAtNs, file.inode, file.device,
                extent.endsWithLineFeed ? extent.end : -1, std::move(extent.tail), job.fallbackProjectPath,
                std::make_shared<const ClaudeUsageFile>(std::move(*records)) };
        }
    };
    const qsizetype helpers = std::min<qsizetype>(m_readers.maxThreadCount(), qsizetype(jobs.size()) - 1);
    for (qsizetype i = 0; i < helpers; ++i)
        m_readers.start(work);
    work();
    m_readers.waitForDone();
}
