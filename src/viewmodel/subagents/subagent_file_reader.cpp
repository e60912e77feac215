#include "viewmodel/subagents/subagent_file_reader.h"

#include "model/plain_text.h"
#include "platform/regular_file.h"
#include "runs/transcript_tail.h"
#include "viewmodel/base/background_job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

std::optional<QDateTime> modificationDate(const QFileInfo &info)
{
    if (!info.exists())
        return std::nullopt;
    const QDateTime modified = info.lastModified().toUTC();
    return modified.isValid() ? std::optional(modified) : std::nullopt;
}

// The meta file beside a transcript: its last extension replaced by "meta.json".
QString metaPathOf(const QString &transcriptPath)
{
    const QFileInfo info(transcriptPath);
    QString name = info.fileName();
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot > 0)
        name.truncate(dot);
    return info.path() + u'/' + name + u".meta.json"_s;
}

std::optional<QString> stringMember(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? PlainText::nonBlankTrimmed(value.toString()) : std::nullopt;
}

// The meta file's kind and description; a Codex rollout carries them in its first line instead.
std::optional<SubagentMetaSnapshot> readMeta(const QString &metaPath, const QString &transcriptPath)
{
    // Only a regular file: a FIFO under the meta file's name would block the open for good.
    QFile file;
    const QJsonDocument document
        = RegularFile::openForReading(file, metaPath) ? QJsonDocument::fromJson(file.read(1 << 20)) : QJsonDocument();
    SubagentMetaSnapshot read;
    if (document.isObject()) {
        const QJsonObject object = document.object();
        read = { stringMember(object, "agentType"_L1), stringMember(object, "description"_L1) };
    } else {
        read = SubagentTranscriptLines::codexSubagentIdentity(transcriptPath);
    }
    return read.agentType || read.description ? std::optional(read) : std::nullopt;
}

bool isNewer(const QDateTime &date, const QDateTime &than)
{
    return date.isValid() && (!than.isValid() || date > than);
}

} // namespace

struct SubagentFileReader::Batch {
    QList<std::pair<QString, std::optional<SubagentFileFacts>>> transcripts; // with what was read before
    QStringList folders;
};

struct SubagentFileReader::Answer {
    QHash<QString, SubagentFileFacts> facts;
    QHash<QString, QList<SubagentFolderEntry>> folders;
};

SubagentFileReader::SubagentFileReader(QObject *parent)
    : QObject(parent)
    , m_read(&SubagentFileReader::readFacts)
{ }

std::optional<SubagentFileFacts> SubagentFileReader::facts(
    const QString &transcriptPath, const QDateTime &knownModifiedAt)
{
    const auto known = m_facts.constFind(transcriptPath);
    if (known == m_facts.cend()) {
        ask(transcriptPath, knownModifiedAt);
        return std::nullopt;
    }
    if (isNewer(knownModifiedAt, known->coveredModifiedAt))
        ask(transcriptPath, knownModifiedAt);
    return *known;
}

std::optional<SubagentFileFacts> SubagentFileReader::recheckedFacts(const QString &transcriptPath)
{
    if (!m_inFlightPaths.contains(transcriptPath))
        ask(transcriptPath, {});
    const auto known = m_facts.constFind(transcriptPath);
    return known == m_facts.cend() ? std::nullopt : std::optional(*known);
}

QList<SubagentFolderEntry> SubagentFileReader::folderEntries(const QString &folder)
{
    if (!m_pendingFolders.contains(folder)) {
        m_pendingFolders.insert(folder);
        scheduleBatch();
    }
    return m_folders.value(folder);
}

void SubagentFileReader::ask(const QString &transcriptPath, const QDateTime &knownModifiedAt)
{
    // A read under way that covers what the caller knows serves it once it lands.
    if (const auto inFlight = m_inFlightPaths.constFind(transcriptPath);
        inFlight != m_inFlightPaths.cend() && !isNewer(knownModifiedAt, *inFlight))
        return;
    QDateTime &pending = m_pendingPaths[transcriptPath];
    if (isNewer(knownModifiedAt, pending))
        pending = knownModifiedAt;
    scheduleBatch();
}

// The batch starts once the GUI thread's current work is done, so the asks of one pass (every card,
// every run of a page) share one read.
void SubagentFileReader::scheduleBatch()
{
    if (m_inFlight || m_isScheduled)
        return;
    m_isScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_isScheduled = false;
            startBatch();
        },
        Qt::QueuedConnection);
}

void SubagentFileReader::startBatch()
{
    if (m_inFlight || (m_pendingPaths.isEmpty() && m_pendingFolders.isEmpty()))
        return;
    Batch batch;
    for (auto pending = m_pendingPaths.cbegin(); pending != m_pendingPaths.cend(); ++pending) {
        const auto known = m_facts.constFind(pending.key());
        batch.transcripts.append({ pending.key(), known == m_facts.cend() ? std::nullopt : std::optional(*known) });
    }
    batch.folders = QStringList(m_pendingFolders.cbegin(), m_pendingFolders.cend());
    m_inFlightPaths = std::exchange(m_pendingPaths, {});
    m_pendingFolders.clear();
    m_inFlight = true;

    BackgroundJob::run(
        this,
        [batch = std::move(batch), read = m_read] {
            Answer answer;
            for (const auto &[path, known] : batch.transcripts)
                answer.facts.insert(path, read(path, known));
            for (const QString &folder : batch.folders)
                answer.folders.insert(folder, listFolder(folder));
            return answer;
        },
        [this, generation = m_generation](const Answer &answer) {
            m_inFlight = false;
            const QHash<QString, QDateTime> asked = std::exchange(m_inFlightPaths, {});
            // Read for caches that have been cleared since: dropped.
            if (generation == m_generation)
                apply(answer, asked);
            scheduleBatch();
        });
}

void SubagentFileReader::apply(const Answer &answer, const QHash<QString, QDateTime> &asked)
{
    bool changed = false;
    for (auto read = answer.facts.cbegin(); read != answer.facts.cend(); ++read) {
        SubagentFileFacts facts = *read;
        const QDateTime knownByCaller = asked.value(read.key());
        facts.coveredModifiedAt
            = facts.modifiedAt && isNewer(*facts.modifiedAt, knownByCaller) ? *facts.modifiedAt : knownByCaller;
        auto &stored = m_facts[read.key()];
        if (stored != facts) {
            stored = std::move(facts);
            changed = true;
        }
    }
    for (auto listed = answer.folders.cbegin(); listed != answer.folders.cend(); ++listed) {
        const auto stored = m_folders.constFind(listed.key());
        if (stored == m_folders.cend() || *stored != *listed) {
            m_folders.insert(listed.key(), *listed);
            changed = true;
        }
    }
    if (changed)
        Q_EMIT filesRead();
}

void SubagentFileReader::clear()
{
    ++m_generation;
    m_facts.clear();
    m_folders.clear();
    m_pendingPaths.clear();
    m_pendingFolders.clear();
}

SubagentFileFacts SubagentFileReader::readFacts(
    const QString &transcriptPath, const std::optional<SubagentFileFacts> &known)
{
    SubagentFileFacts facts = known.value_or(SubagentFileFacts{});
    const QFileInfo info(transcriptPath);
    const std::optional<QDateTime> modified = modificationDate(info);
    facts.createdAt = info.exists() ? info.birthTime().toUTC() : QDateTime();
    // Only the end of the file is read, leniently: a long transcript, or one whose last line is
    // being written, costs one bounded read.
    const bool transcriptChanged = !known || known->modifiedAt != modified;
    if (transcriptChanged) {
        facts.modifiedAt = modified;
        facts.snapshot = TranscriptTail::subagentSnapshotOfFile(transcriptPath);
    }
    const QString metaPath = metaPathOf(transcriptPath);
    const std::optional<QDateTime> metaModified = modificationDate(QFileInfo(metaPath));
    if (transcriptChanged || known->metaModifiedAt != metaModified) {
        facts.metaModifiedAt = metaModified;
        facts.meta = readMeta(metaPath, transcriptPath);
    }
    return facts;
}

QList<SubagentFolderEntry> SubagentFileReader::listFolder(const QString &folder)
{
    QList<SubagentFolderEntry> entries;
    // Files only: FIFOs, sockets and devices are system entries, which are not listed.
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        entries.append({ entry.filePath(), entry.completeBaseName(), entry.suffix(), entry.lastModified().toUTC() });
    return entries;
}
