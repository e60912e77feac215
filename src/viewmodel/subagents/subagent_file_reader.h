#pragma once

#include "runs/subagent_transcript_lines.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// What was read of one subagent transcript and the meta file beside it.
struct SubagentFileFacts {
    // The transcript's modification date when it was read; none when it was missing.
    std::optional<QDateTime> modifiedAt;
    // The newest modification date a caller had seen when the read was asked for: a caller that
    // knows of nothing newer is served from here without another read.
    QDateTime coveredModifiedAt;
    QDateTime createdAt; // the transcript's birth time; invalid when the file system has none
    std::optional<SubagentTranscriptSnapshot> snapshot;
    std::optional<QDateTime> metaModifiedAt;
    std::optional<SubagentMetaSnapshot> meta;
    bool operator==(const SubagentFileFacts &) const = default;
};

// One file of a subagents folder.
struct SubagentFolderEntry {
    QString filePath;
    QString completeBaseName;
    QString suffix;
    QDateTime modifiedAt; // UTC; invalid when unknown
    bool operator==(const SubagentFolderEntry &) const = default;
};

// The subagent files of one window, read off the GUI thread. A caller asks for what it needs and is
// served at once from what has been read so far (nothing yet, or an older read); whatever is missing
// or older than the caller knows joins the next batch of reads, which runs on a thread of its own,
// one batch at a time. Its answer is applied on the GUI thread, and filesRead() tells the views when
// something changed. clear() drops the caches, and the answer of any read under way with them.
//
// GUI thread, except the read function, which runs on the worker.
class SubagentFileReader : public QObject
{
    Q_OBJECT

public:
    // Reads one transcript's facts on the worker, given what was read of it before.
    using ReadFunction
        = std::function<SubagentFileFacts(const QString &path, const std::optional<SubagentFileFacts> &)>;

    explicit SubagentFileReader(QObject *parent = nullptr);

    // What has been read of the transcript; asks for a read when there is none yet or the caller
    // knows of a newer modification (`knownModifiedAt`, invalid when it knows none).
    std::optional<SubagentFileFacts> facts(const QString &transcriptPath, const QDateTime &knownModifiedAt = {});
    // The same, and the transcript is looked at again in any case (its modification date may have
    // moved on since anyone listed it).
    std::optional<SubagentFileFacts> recheckedFacts(const QString &transcriptPath);
    // The files of the folder as last listed (empty before the first listing); listed again with the
    // next batch.
    QList<SubagentFolderEntry> folderEntries(const QString &folder);

    // Whether reads are asked for or under way.
    bool isReading() const { return m_inFlight || !m_pendingPaths.isEmpty() || !m_pendingFolders.isEmpty(); }
    void clear();

    // Replaces the worker's read of a transcript (tests hold a read with it); the default is
    // readFacts.
    void setReadFunction(ReadFunction read) { m_read = std::move(read); }
    static SubagentFileFacts readFacts(const QString &transcriptPath, const std::optional<SubagentFileFacts> &known);
    static QList<SubagentFolderEntry> listFolder(const QString &folder);

Q_SIGNALS:
    // A batch of reads changed what is known.
    void filesRead();

private:
    struct Batch;
    struct Answer;

    void ask(const QString &transcriptPath, const QDateTime &knownModifiedAt);
    void scheduleBatch();
    void startBatch();
    void apply(const Answer &answer, const QHash<QString, QDateTime> &asked);

    QHash<QString, SubagentFileFacts> m_facts; // by transcript path
    QHash<QString, QList<SubagentFolderEntry>> m_folders; // by folder path
    QHash<QString, QDateTime> m_pendingPaths; // transcript path -> newest modification a caller knows
    QSet<QString> m_pendingFolders;
    QHash<QString, QDateTime> m_inFlightPaths; // the batch under way's asks
    bool m_inFlight = false;
    bool m_isScheduled = false;
    quint64 m_generation = 0;
    ReadFunction m_read;
};
