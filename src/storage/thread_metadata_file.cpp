#include "storage/thread_metadata_file.h"

#include "model/model_logging.h"
#include "platform/app_paths.h"
#include "platform/serial_file_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ThreadMetadataFile {

QString defaultPath()
{
    return AppPaths::dataPath(u"thread-metadata.json"_s);
}

namespace {

// What this process last read from or wrote to each file, as its own view of the store: the base of
// the merge of its next save. Saves run on the file's writer thread, loads on any thread.
struct KnownStores {
    std::mutex lock;
    QHash<QString, ThreadMetadataStore> byPath;
};

KnownStores &knownStores()
{
    static KnownStores stores;
    return stores;
}

void remember(const QString &path, const ThreadMetadataStore &store)
{
    KnownStores &known = knownStores();
    const std::lock_guard guard(known.lock);
    known.byPath.insert(path, store);
}

std::optional<ThreadMetadataStore> known(const QString &path)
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
    ThreadMetadataStore store = read(path);
    remember(path, store);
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
    // not written over. Before this process read the file, every entry of its own counts as added
    // here. A file that is missing, or could not be read and was moved aside, gives nothing to merge.
    ThreadMetadataStore toWrite = store;
    if (QFileInfo::exists(path)) {
        const ThreadMetadataStore onDisk = read(path);
        if (QFileInfo::exists(path))
            toWrite = merged(known(path).value_or(ThreadMetadataStore()), store, onDisk);
    }
    // A failure is told of once, by the writer.
    auto written = JsonFile::write(path, toWrite.toJson(JsonDateForm::SecondsSince2001));
    if (written)
        remember(path, store);
    return written;
}

void saveInBackground(const ThreadMetadataStore &store, const QString &path)
{
    // The store's maps are shared, not copied, until the caller changes them again.
    SerialFileWriter::forFile(path).submit([store, path] { return save(store, path).has_value(); });
}

} // namespace ThreadMetadataFile
