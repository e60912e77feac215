#include "storage/thread_metadata_file.h"

#include "model/model_logging.h"
#include "platform/app_paths.h"
#include "platform/serial_file_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ThreadMetadataFile {

QString defaultPath()
{
    return AppPaths::dataPath(u"thread-metadata.json"_s);
}

namespace {

// Which file a path names and when it last changed: a file replaced or rewritten since differs.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0; // nanoseconds
    std::int64_t changed = 0;
    bool operator==(const FileIdentity &) const = default;
};

// The identity of the regular file at `path`; absent when there is none (or something else).
std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat status {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const auto nanoseconds
        = [](const timespec &time) { return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec; };
    return FileIdentity{ status.st_dev, status.st_ino, status.st_size, nanoseconds(status.st_mtim),
        nanoseconds(status.st_ctim) };
}

// This process's view of one file: `base` is its own store as it last loaded or saved it, the base
// of the merge of its next save; `onDisk` is what the file held then, and `identity` which file
// that was, so that a save finds an unchanged file without reading it again.
struct KnownStore {
    ThreadMetadataStore base;
    ThreadMetadataStore onDisk;
    std::optional<FileIdentity> identity;
};

// Saves run on the file's writer thread, loads on any thread.
struct KnownStores {
    std::mutex lock;
    QHash<QString, KnownStore> byPath;
};

KnownStores &knownStores()
{
    // Never destroyed: a save still running on its writer's thread while the process exits uses it.
    static KnownStores *const stores = new KnownStores;
    return *stores;
}

void remember(const QString &path, KnownStore store)
{
    KnownStores &known = knownStores();
    const std::lock_guard guard(known.lock);
    known.byPath.insert(path, std::move(store));
}

std::optional<KnownStore> known(const QString &path)
{
    KnownStores &known = knownStores();
    const std::lock_guard guard(known.lock);
    const auto found = known.byPath.constFind(path);
    return found == known.byPath.constEnd() ? std::nullopt : std::optional(*found);
}

// Holds an advisory lock on the file's folder for as long as it lives, so that the saves of two
// processes over one file (two instances that ran at once) take turns: each reads what the other
// wrote before it writes. The folder, not the file, since a save replaces the file. Without the
// folder (a save that will fail) the save goes on unlocked.
class FileLock
{
public:
    explicit FileLock(const QString &path)
        : m_fd(
            ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    int m_fd;
};

} // namespace

ThreadMetadataStore merged(
    const ThreadMetadataStore &base, const ThreadMetadataStore &ours, const ThreadMetadataStore &theirs)
{
    ThreadMetadataStore result;
    for (const auto &[id, entry] : ours.threads.asKeyValueRange()) {
        const auto before = base.threads.constFind(id);
        const auto other = theirs.threads.constFind(id);
        const bool changedHere = before == base.threads.constEnd() || *before != entry;
        if (changedHere)
            result.threads.insert(id, entry); // added or changed here: this process's entry
        else if (other != theirs.threads.constEnd())
            result.threads.insert(id, *other); // unchanged here: the file's, changed or not
        // else unchanged here and removed there: it stays removed
    }
    for (const auto &[id, entry] : theirs.threads.asKeyValueRange()) {
        if (!ours.threads.contains(id) && !base.threads.contains(id))
            result.threads.insert(id, entry); // added there; one removed here stays removed
    }
    return result;
}

ThreadMetadataStore load(const QString &path)
{
    // The identity first: a file replaced while it is read differs from it at the next save.
    const std::optional<FileIdentity> identity = identityOf(path);
    ThreadMetadataStore store = read(path);
    remember(path, { store, store, identity });
    return store;
}

ThreadMetadataStore read(const QString &path)
{
    const auto content = JsonFile::read(path);
    if (!content || !*content)
        return {};
    QList<DecodeError> skipped;
    auto store = ThreadMetadataStore::fromJson(**content, JsonDateForm::SecondsSince2001, &skipped);
    if (!store) {
        const auto aside = JsonFile::moveAside(path);
        qCWarning(lcCorvaneModel).noquote() << "thread metadata cannot be read:" << userMessage(store.error())
                                            << "- kept as" << aside.value_or(u"(could not be moved)"_s);
        return {};
    }
    if (!skipped.isEmpty()) {
        const auto copy = JsonFile::copyAside(path);
        qCWarning(lcCorvaneModel).noquote()
            << "thread metadata read in part; the whole file is kept as" << copy.value_or(u"(could not be copied)"_s);
    }
    return std::move(*store);
}

std::expected<void, JsonFileFailure> save(const ThreadMetadataStore &store, const QString &path)
{
    const FileLock lock(path);
    // Another process may have written the file since this one read it: its entries are merged in,
    // not written over. A file unchanged since this process last read or wrote it is not read again
    // (nor copied aside again when it was read in part). Before this process read the file, every
    // entry of its own counts as added here. A file that is missing, or could not be read and was
    // moved aside, gives nothing to merge; something other than a file (a folder in the way) is
    // left for the write to fail on.
    const std::optional<KnownStore> before = known(path);
    ThreadMetadataStore toWrite = store;
    if (const std::optional<FileIdentity> identity = identityOf(path)) {
        const ThreadMetadataStore base = before ? before->base : ThreadMetadataStore();
        if (before && before->identity == identity)
            toWrite = merged(base, store, before->onDisk);
        else if (const ThreadMetadataStore onDisk = read(path); QFileInfo::exists(path))
            toWrite = merged(base, store, onDisk);
    }
    // A failure is told of once, by the writer.
    auto written = JsonFile::write(path, toWrite.toJson(JsonDateForm::SecondsSince2001));
    if (written)
        remember(path, { store, toWrite, identityOf(path) });
    return written;
}

void saveInBackground(const ThreadMetadataStore &store, const QString &path)
{
    // The store's maps are shared, not copied, until the caller changes them again.
    SerialFileWriter::forFile(path).submit([store, path] { return save(store, path).has_value(); });
}

} // namespace ThreadMetadataFile
