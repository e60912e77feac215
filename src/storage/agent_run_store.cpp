#include "storage/agent_run_store.h"

#include "model/interrupted_run.h"
#include "model/json_file_format.h"
#include "model/message_text.h"
#include "model/model_logging.h"
#include "model/path_text.h"
#include "model/uuid_text.h"
#include "platform/app_paths.h"
#include "platform/private_files.h"
#include "platform/process_identity.h"
#include "platform/regular_file.h"
#include "platform/serial_file_writer.h"
#include "platform/store_file.h"
#include "storage/json_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QPromise>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

constexpr JsonDateForm dateForm = JsonDateForm::Iso8601WholeSeconds;
const QString runsKey = u"runs"_s;
// Beside "runs": the writer of each running record, {"<run id>": "<process identity>"}.
const QString ownersKey = u"runningProcesses"_s;

// Held by every operation of every store of the process for its whole read, merge and write.
QMutex &fileLock()
{
    static QMutex lock;
    return lock;
}

struct StoredRuns {
    QList<AgentRunRecord> records;
    // The process that wrote each running record (ProcessIdentity), by run id.
    QHash<QString, QString> owners;
    bool readInPart = false; // some records could not be decoded and were left out
    bool closedInterrupted = false; // running records of a process that is gone were closed
};

// The files whose last write failed, with what they should hold: what the store reads and merges
// into until a write succeeds (under fileLock()).
QHash<QString, StoredRuns> &unsavedRuns()
{
    static QHash<QString, StoredRuns> unsaved;
    return unsaved;
}

QHash<QString, QString> ownersFromJson(const QJsonValue &value)
{
    QHash<QString, QString> owners;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            owners.insert(it.key(), it.value().toString());
    }
    return owners;
}

// The keys whose latest run was interrupted (AgentRunStore::latestRunInterrupted).
struct InterruptedKeys {
    QMutex lock;
    QSet<QString> keys;
};

InterruptedKeys &interruptedKeys()
{
    static InterruptedKeys keys;
    return keys;
}

QString keyOfFile(const QString &path)
{
    return QFileInfo(path).completeBaseName();
}

bool endsInterrupted(const QList<AgentRunRecord> &records)
{
    return !records.isEmpty() && InterruptedRun::wasInterrupted(records.last());
}

void noteInterrupted(const QString &key, bool interrupted)
{
    InterruptedKeys &noted = interruptedKeys();
    const QMutexLocker locker(&noted.lock);
    if (interrupted)
        noted.keys.insert(key);
    else
        noted.keys.remove(key);
}

void noteLatestRun(const QString &path, const QList<AgentRunRecord> &records)
{
    noteInterrupted(keyOfFile(path), endsInterrupted(records));
}

// Records left running by a process that no longer runs (or by a version that named none), or that
// `stillWriting` says no longer writes them, are closed: their writer can never finish them.
bool closeOrphanedRuns(StoredRuns &stored, const std::function<bool(const QString &owner)> &stillWriting = {})
{
    bool closed = false;
    for (AgentRunRecord &record : stored.records) {
        if (record.status != AgentRunStatus::Running)
            continue;
        const QString owner = stored.owners.value(record.runID);
        if (!owner.isEmpty() && ProcessIdentity::isRunning(owner) && (!stillWriting || stillWriting(owner)))
            continue;
        AgentRunStore::closeAsInterrupted(record);
        stored.owners.remove(record.runID);
        closed = true;
    }
    return closed;
}

// The records of a file's content (see readRuns).
StoredRuns decodeRuns(
    const QString &path, const QJsonObject &content, const std::function<bool(const QString &owner)> &stillWriting)
{
    const QJsonValue runs = content.value(runsKey);
    if (!runs.isArray()) {
        const auto aside = JsonFile::moveAside(path);
        qCWarning(lcCorvaneModel).noquote()
            << "agent runs" << path << "hold no list of runs; kept as" << aside.value_or(u"(could not be moved)"_s);
        return {};
    }
    QList<DecodeError> skipped;
    StoredRuns stored{ AgentRunRecord::listFromJson(runs.toArray(), dateForm, &skipped),
        ownersFromJson(content.value(ownersKey)), !skipped.isEmpty() };
    for (AgentRunRecord &record : stored.records)
        record.finalSummary
            = MessageText::collapseRepeatedText(MessageText::stripWritingDirective(record.finalSummary));
    AgentRunStore::sortByStart(stored.records);
    stored.closedInterrupted = closeOrphanedRuns(stored, stillWriting);
    return stored;
}

// The file's records, or what its last failed write should have left in it (under fileLock()).
StoredRuns readRuns(const QString &path, const std::function<bool(const QString &owner)> &stillWriting = {})
{
    if (const auto unsaved = unsavedRuns().constFind(path); unsaved != unsavedRuns().constEnd())
        return *unsaved;
    const auto content = JsonFile::read(path); // moves a file that cannot be read aside
    if (!content || !*content)
        return {};
    return decodeRuns(path, **content, stillWriting);
}

// Writes the records (under fileLock()). A failure keeps them as the file's unsaved content and
// has the file's serial writer try again later; StoreFile tells of it once.
void writeRuns(const QString &path, const StoredRuns &stored)
{
    if (stored.readInPart) {
        const auto copy = JsonFile::copyAside(path);
        qCWarning(lcCorvaneModel).noquote() << "agent runs" << path << "were read in part; the whole file is kept as"
                                            << copy.value_or(u"(could not be copied)"_s);
    }
    noteLatestRun(path, stored.records);
    if (JsonFile::write(path, AgentRunStore::payload(stored.records, stored.owners))) {
        unsavedRuns().remove(path);
        return;
    }
    StoredRuns unsaved{ stored.records, stored.owners };
    const bool retryQueued = unsavedRuns().contains(path);
    unsavedRuns().insert(path, std::move(unsaved));
    if (retryQueued)
        return;
    SerialFileWriter::forFile(path).submit([path]() -> bool {
        const QMutexLocker locker(&fileLock());
        const auto unsaved = unsavedRuns().constFind(path);
        if (unsaved == unsavedRuns().constEnd())
            return true; // saved by a later upsert, or deleted
        if (!JsonFile::write(path, AgentRunStore::payload(unsaved->records, unsaved->owners)))
            return false;
        unsavedRuns().remove(path);
        return true;
    });
}

// The record's last sign of life: its last log entry, or the end a running record was saved with
// when its window closed, whichever is later; its start when it has neither.
QDateTime latestTime(const AgentRunRecord &record)
{
    QDateTime latest = record.logEntries.isEmpty() ? record.startedAt : record.logEntries.last().timestamp;
    if (record.finishedAt && *record.finishedAt > latest)
        latest = *record.finishedAt;
    return latest;
}

bool hasText(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

bool matches(const AgentRunRecord &stored, const AgentRunRecord &incoming)
{
    if (incoming.assistantMessageID && !incoming.assistantMessageID->isEmpty()
        && stored.assistantMessageID == incoming.assistantMessageID)
        return true;
    return stored.runID == incoming.runID;
}

void upsertInto(const QString &path, AgentRunRecord incoming)
{
    const QMutexLocker locker(&fileLock());
    StoredRuns stored = readRuns(path);
    QList<AgentRunRecord> &records = stored.records;
    if (incoming.status == AgentRunStatus::Running)
        stored.owners.insert(incoming.runID, ProcessIdentity::current());

    if (incoming.status == AgentRunStatus::Running) {
        // A run never goes back to running, so a running snapshot of a finished run is old news,
        // whichever of its stored records it matches.
        const bool finished = std::any_of(records.cbegin(), records.cend(), [&](const AgentRunRecord &record) {
            return matches(record, incoming) && record.status != AgentRunStatus::Running;
        });
        if (finished)
            return;
    }
    const auto match = std::find_if(
        records.begin(), records.end(), [&](const AgentRunRecord &record) { return matches(record, incoming); });
    if (match != records.end()) {
        if (incoming.status == AgentRunStatus::Running && AgentRunStore::isStaleSnapshot(incoming, *match))
            return;
        *match = std::move(incoming);
    } else {
        records.append(std::move(incoming));
    }
    AgentRunStore::sortByStart(records);

    // Only a running record needs its writer's name: a later process closes it when that is gone.
    stored.owners.removeIf([&records](const auto &owner) {
        return std::none_of(records.cbegin(), records.cend(), [&owner](const AgentRunRecord &record) {
            return record.runID == owner.key() && record.status == AgentRunStatus::Running;
        });
    });
    writeRuns(path, stored);
}

// Queues the work on the store's thread. The future is not tied to the work itself: Qt would run a
// queued QtConcurrent task on the thread that waits for its future, ahead of the operations queued
// before it.
template <typename T, typename Work> QFuture<T> runInOrder(QThreadPool &pool, Work work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    pool.start([promise, work = std::move(work)]() mutable {
        if constexpr (std::is_void_v<T>)
            work();
        else
            promise->addResult(work());
        promise->finish();
    });
    return future;
}

// The start's note of the files it found with nothing left to close, beside them:
// {"files": {"<file name>": "<stamp>"}, "interrupted": ["<file name>", ...]}, the latter those whose
// latest run ended interrupted. A later start reads only the files whose stamp is not noted: a file
// closed or found settled once is not read again, and one saved since, by this application or any
// other program, is. A note that is missing or cannot be read has every file read. Hidden, so it
// names no session.
const QString settledNoteName = u".settled-runs.json"_s;

struct SettledRuns {
    QHash<QString, QString> stamps;
    QSet<QString> interrupted;
};

// The file's inode, size and times of its last change, as one text; none when it is no regular
// file. Every save replaces the file (StoreFile renames a new one over it), so a file saved again
// has another stamp, even within one tick of the clock.
std::optional<QString> fileStamp(const QString &path)
{
    struct stat status {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return QStringList{ QString::number(status.st_ino), QString::number(status.st_size),
        QString::number(status.st_mtim.tv_sec), QString::number(status.st_mtim.tv_nsec),
        QString::number(status.st_ctim.tv_sec), QString::number(status.st_ctim.tv_nsec) }
        .join(u':');
}

std::optional<QByteArray> readWholeFile(const QString &path)
{
    QFile file;
    if (!RegularFile::openForReading(file, path))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

SettledRuns readSettledNote(const QString &path)
{
    const std::optional<QByteArray> bytes = readWholeFile(path);
    if (!bytes)
        return {};
    const QJsonObject note = QJsonDocument::fromJson(*bytes).object();
    SettledRuns settled;
    const QJsonObject files = note.value("files"_L1).toObject();
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (it.value().isString())
            settled.stamps.insert(it.key(), it.value().toString());
    }
    for (const QJsonValue &name : note.value("interrupted"_L1).toArray()) {
        if (settled.stamps.contains(name.toString()))
            settled.interrupted.insert(name.toString());
    }
    return settled;
}

// Off the start's way, on the note's own writer: a note that is not saved only has the next start
// read more.
void writeSettledNote(const QString &path, const SettledRuns &settled)
{
    QJsonObject files;
    for (auto it = settled.stamps.cbegin(); it != settled.stamps.cend(); ++it)
        files.insert(it.key(), it.value());
    QStringList interrupted(settled.interrupted.cbegin(), settled.interrupted.cend());
    interrupted.sort();
    const QByteArray bytes = JsonFileFormat::serialize(
        QJsonObject{ { u"files"_s, files }, { u"interrupted"_s, QJsonArray::fromStringList(interrupted) } });
    SerialFileWriter::forFile(path).submit([path, bytes] {
        if (const auto written = StoreFile::write(path, bytes, StoreFile::Reporting::Caller); !written)
            qCWarning(lcCorvaneModel).noquote()
                << "the note of settled agent runs" << path << "was not saved:" << written.error().reason;
    });
}

} // namespace

AgentRunStore::AgentRunStore()
    : AgentRunStore(AppPaths::dataPath(u"agent-runs"_s))
{ }

AgentRunStore::AgentRunStore(QString directory)
    : m_directory(std::move(directory))
{
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(u"corvane.agent-run-store"_s);
    // Made by an earlier version with the usual rights.
    if (!PrivateFiles::restrictExistingFolder(m_directory))
        qCWarning(lcCorvaneModel).noquote() << "agent runs folder" << m_directory << "could not be made private";
}

AgentRunStore::~AgentRunStore()
{
    m_pool.waitForDone();
}

QFuture<QList<AgentRunRecord>> AgentRunStore::loadRuns(const QString &key)
{
    return runInOrder<QList<AgentRunRecord>>(m_pool, [path = fileURL(key)] {
        if (!path)
            return QList<AgentRunRecord>();
        const QMutexLocker locker(&fileLock());
        StoredRuns stored = readRuns(*path);
        if (stored.closedInterrupted)
            writeRuns(*path, stored);
        else
            noteLatestRun(*path, stored.records);
        return stored.records;
    });
}

QFuture<void> AgentRunStore::upsert(AgentRunRecord record, const QString &key)
{
    const auto path = fileURL(key);
    if (!path)
        qCWarning(lcCorvaneModel) << "agent run not saved: the session id" << key << "cannot name a file";
    return runInOrder<void>(m_pool, [path, record = std::move(record)]() mutable {
        if (path)
            upsertInto(*path, std::move(record));
    });
}

QFuture<void> AgentRunStore::deleteRuns(const QString &key)
{
    return runInOrder<void>(m_pool, [path = fileURL(key)] {
        if (!path)
            return;
        const QMutexLocker locker(&fileLock());
        unsavedRuns().remove(*path);
        QFile::remove(*path);
    });
}

std::optional<QString> AgentRunStore::fileURL(const QString &key) const
{
    if (!isValidKey(key))
        return std::nullopt;
    return m_directory + u'/' + key + u".json"_s;
}

bool AgentRunStore::isValidKey(const QString &key)
{
    return PathText::isFileNameSafeId(key);
}

bool AgentRunStore::isStaleSnapshot(const AgentRunRecord &incoming, const AgentRunRecord &stored)
{
    if (const QDateTime in = latestTime(incoming), at = latestTime(stored); in != at)
        return in < at;
    if (incoming.logEntries.size() != stored.logEntries.size())
        return incoming.logEntries.size() < stored.logEntries.size();
    if (const qsizetype in = incoming.finalSummary.toUtf8().size(), at = stored.finalSummary.toUtf8().size(); in != at)
        return in < at;
    if (const bool in = hasText(incoming.assistantMessageID), at = hasText(stored.assistantMessageID); in != at)
        return at;
    if (hasText(incoming.planFilePath))
        return false;
    return hasText(stored.planFilePath);
}

AgentRunRecord AgentRunStore::storedForm(AgentRunRecord record)
{
    record.startedAt = JsonDate::toWholeSeconds(record.startedAt);
    if (record.finishedAt)
        record.finishedAt = JsonDate::toWholeSeconds(*record.finishedAt);
    for (AgentRunLogEntry &entry : record.logEntries)
        entry.timestamp = JsonDate::toWholeSeconds(entry.timestamp);
    return record;
}

void AgentRunStore::sortByStart(QList<AgentRunRecord> &records)
{
    std::stable_sort(records.begin(), records.end(),
        [](const AgentRunRecord &a, const AgentRunRecord &b) { return a.startedAt < b.startedAt; });
}

QJsonObject AgentRunStore::payload(const QList<AgentRunRecord> &records, const QHash<QString, QString> &owners)
{
    QJsonObject payload{ { runsKey, AgentRunRecord::listToJson(records, dateForm) } };
    if (!owners.isEmpty()) {
        QJsonObject named;
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            named.insert(it.key(), it.value());
        payload.insert(ownersKey, named);
    }
    return payload;
}

void AgentRunStore::closeAsInterrupted(AgentRunRecord &record)
{
    const QDateTime end = latestTime(record);
    record.status = AgentRunStatus::Failed;
    record.finishedAt = end;
    record.durationSeconds = std::max(0.0, double(record.startedAt.msecsTo(end)) / 1000.0);
    const QString reason = interruptedRunMessage();
    record.logEntries.append({ .id = UuidText::random(),
        .timestamp = end,
        .kind = AgentRunLogKind::Stderr,
        .text = reason,
        .detailText = std::nullopt });
    if (record.finalSummary.trimmed().isEmpty())
        record.finalSummary = reason;
}

QString AgentRunStore::interruptedRunMessage()
{
    return InterruptedRun::reason();
}

void AgentRunStore::closeRunsLeftRunning(const QString &directory)
{
    closeRunsLeftRunning(directory, readWholeFile);
}

QSet<QString> AgentRunStore::closeRunsLeftRunning(const QString &directory, const FileReader &read)
{
    const QString self = ProcessIdentity::current();
    const auto stillWriting = [&self](const QString &owner) { return owner == self; };
    const QByteArray running = "\"running\"";
    const QByteArray interrupted = InterruptedRun::reason().toUtf8();
    const QString notePath = directory + u'/' + settledNoteName;
    const SettledRuns before = readSettledNote(notePath);
    SettledRuns settled;
    QSet<QString> endedInterrupted;
    const auto settle = [&](const QString &name, const QString &stamp, bool latestInterrupted) {
        settled.stamps.insert(name, stamp);
        if (latestInterrupted) {
            settled.interrupted.insert(name);
            noteInterrupted(keyOfFile(name), true);
            endedInterrupted.insert(keyOfFile(name));
        }
    };
    const QStringList names = QDir(directory).entryList({ u"*.json"_s }, QDir::Files);
    for (const QString &name : names) {
        const QString path = directory + u'/' + name;
        if (!isValidKey(keyOfFile(path)))
            continue;
        const std::optional<QString> stamp = fileStamp(path);
        if (!stamp)
            continue;
        if (before.stamps.value(name) == *stamp) {
            settle(name, *stamp, before.interrupted.contains(name));
            continue;
        }
        const std::optional<QByteArray> bytes = read(path);
        if (!bytes)
            continue;
        if (!bytes->contains(running) && !bytes->contains(interrupted)) {
            settle(name, *stamp, false);
            continue;
        }
        const QMutexLocker locker(&fileLock());
        const auto content = JsonFile::parse(path, *bytes); // moves a file that cannot be read aside
        if (!content)
            continue;
        const StoredRuns stored = decodeRuns(path, *content, stillWriting);
        if (stored.closedInterrupted)
            writeRuns(path, stored);
        else
            noteLatestRun(path, stored.records);
        if (endsInterrupted(stored.records))
            endedInterrupted.insert(keyOfFile(name));
        // A file left with a record to close (this process writes it, or its closing could not be
        // saved) is read again by the next start.
        const bool open = unsavedRuns().contains(path)
            || std::any_of(stored.records.cbegin(), stored.records.cend(),
                [](const AgentRunRecord &record) { return record.status == AgentRunStatus::Running; });
        if (open)
            continue;
        if (const std::optional<QString> saved = fileStamp(path))
            settle(name, *saved, endsInterrupted(stored.records));
    }
    if (settled.stamps != before.stamps || settled.interrupted != before.interrupted)
        writeSettledNote(notePath, settled);
    return endedInterrupted;
}

bool AgentRunStore::latestRunInterrupted(const QString &key)
{
    InterruptedKeys &noted = interruptedKeys();
    const QMutexLocker locker(&noted.lock);
    return noted.keys.contains(key);
}
