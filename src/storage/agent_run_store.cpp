#include "storage/agent_run_store.h"

#include "model/interrupted_run.h"
#include "model/message_text.h"
#include "model/model_logging.h"
#include "model/path_text.h"
#include "model/uuid_text.h"
#include "platform/app_paths.h"
#include "platform/private_files.h"
#include "platform/process_identity.h"
#include "platform/serial_file_writer.h"
#include "storage/json_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMutex>
#include <QMutexLocker>
#include <QPromise>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <functional>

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

void noteLatestRun(const QString &path, const QList<AgentRunRecord> &records)
{
    const bool interrupted = !records.isEmpty() && InterruptedRun::wasInterrupted(records.last());
    InterruptedKeys &noted = interruptedKeys();
    const QMutexLocker locker(&noted.lock);
    if (interrupted)
        noted.keys.insert(keyOfFile(path));
    else
        noted.keys.remove(keyOfFile(path));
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

StoredRuns readRuns(const QString &path, const std::function<bool(const QString &owner)> &stillWriting = {})
{
    if (const auto unsaved = unsavedRuns().constFind(path); unsaved != unsavedRuns().constEnd())
        return *unsaved;
    const auto content = JsonFile::read(path); // moves a file that cannot be read aside
    if (!content || !*content)
        return {};
    const QJsonValue runs = (*content)->value(runsKey);
    if (!runs.isArray()) {
        const auto aside = JsonFile::moveAside(path);
        qCWarning(lcCorvaneModel).noquote()
            << "agent runs" << path << "hold no list of runs; kept as" << aside.value_or(u"(could not be moved)"_s);
        return {};
    }
    QList<DecodeError> skipped;
    StoredRuns stored{ AgentRunRecord::listFromJson(runs.toArray(), dateForm, &skipped),
        ownersFromJson((*content)->value(ownersKey)), !skipped.isEmpty() };
    for (AgentRunRecord &record : stored.records)
        record.finalSummary
            = MessageText::collapseRepeatedText(MessageText::stripWritingDirective(record.finalSummary));
    AgentRunStore::sortByStart(stored.records);
    stored.closedInterrupted = closeOrphanedRuns(stored, stillWriting);
    return stored;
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
    const QString self = ProcessIdentity::current();
    const auto stillWriting = [&self](const QString &owner) { return owner == self; };
    const QByteArray running = "\"running\"";
    const QByteArray interrupted = InterruptedRun::reason().toUtf8();
    const QStringList names = QDir(directory).entryList({ u"*.json"_s }, QDir::Files);
    for (const QString &name : names) {
        const QString path = directory + u'/' + name;
        if (!isValidKey(keyOfFile(path)))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (!bytes.contains(running) && !bytes.contains(interrupted))
            continue;
        const QMutexLocker locker(&fileLock());
        const StoredRuns stored = readRuns(path, stillWriting);
        if (stored.closedInterrupted)
            writeRuns(path, stored);
        else
            noteLatestRun(path, stored.records);
    }
}

bool AgentRunStore::latestRunInterrupted(const QString &key)
{
    InterruptedKeys &noted = interruptedKeys();
    const QMutexLocker locker(&noted.lock);
    return noted.keys.contains(key);
}
