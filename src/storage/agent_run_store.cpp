#include "storage/agent_run_store.h"

#include "model/message_text.h"
#include "model/model_logging.h"
#include "model/path_text.h"
#include "platform/app_paths.h"
#include "platform/private_files.h"
#include "storage/json_file.h"

#include <QFile>
#include <QJsonArray>
#include <QMutex>
#include <QMutexLocker>
#include <QPromise>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr JsonDateForm dateForm = JsonDateForm::Iso8601WholeSeconds;
const QString runsKey = u"runs"_s;

// Held by every operation of every store of the process for its whole read, merge and write.
QMutex &fileLock()
{
    static QMutex lock;
    return lock;
}

struct StoredRuns {
    QList<AgentRunRecord> records;
    bool readInPart = false; // some records could not be decoded and were left out
};

StoredRuns readRuns(const QString &path)
{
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
    StoredRuns stored{ AgentRunRecord::listFromJson(runs.toArray(), dateForm, &skipped), !skipped.isEmpty() };
    for (AgentRunRecord &record : stored.records)
        record.finalSummary
            = MessageText::collapseRepeatedText(MessageText::stripWritingDirective(record.finalSummary));
    AgentRunStore::sortByStart(stored.records);
    return stored;
}

QDateTime latestTime(const AgentRunRecord &record)
{
    return record.logEntries.isEmpty() ? record.startedAt : record.logEntries.last().timestamp;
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

    if (stored.readInPart) {
        const auto copy = JsonFile::copyAside(path);
        qCWarning(lcCorvaneModel).noquote() << "agent runs" << path << "were read in part; the whole file is kept as"
                                            << copy.value_or(u"(could not be copied)"_s);
    }
    if (const auto written = JsonFile::write(path, AgentRunStore::payload(records), JsonFile::Access::OwnerOnly);
        !written)
        qCWarning(lcCorvaneModel).noquote() << userMessage(written.error());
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
        return readRuns(*path).records;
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

void AgentRunStore::sortByStart(QList<AgentRunRecord> &records)
{
    std::stable_sort(records.begin(), records.end(),
        [](const AgentRunRecord &a, const AgentRunRecord &b) { return a.startedAt < b.startedAt; });
}

QJsonObject AgentRunStore::payload(const QList<AgentRunRecord> &records)
{
    return { { runsKey, AgentRunRecord::listToJson(records, dateForm) } };
}
