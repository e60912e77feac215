#pragma once

#include "model/agent_run_record.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

// The agent-run records of each agent session, one file per session:
// <data folder>/agent-runs/<session id>.json = {"runs": [record, ...]}, pretty printed with sorted
// keys, dates in ISO-8601 UTC whole seconds, records in ascending order of their start. They keep
// what the agent's own transcript does not hold, so a thread's run cards survive a relaunch. They
// hold prompts and run logs: the folder is 0700 (an existing one is narrowed when a store is made),
// the files 0600.
//
// A running record is saved with the identity of the process that writes it (ProcessIdentity, in
// the file's "runningProcesses" member beside "runs"). A running record whose process is gone, or
// that names none, can never be finished by its writer: any read closes it as interrupted
// (closeAsInterrupted) and the file is written again, so its card stops spinning after a crash.
//
// One store per window. Its operations run one at a time, in the order they were called, on the
// store's own thread; every operation goes to the file again. Upserts of all stores of the process
// are serialised too, so no window's write can slip between another's read and write of the same
// file. Writes go through StoreFile: a failed one leaves the file as it was and is told of once;
// what it should have written is then what every later operation of the process reads and merges
// into, and the file's SerialFileWriter writes it again after a pause until it is saved. Nothing
// else is reported to the caller: a failure ends in an empty list or a skipped write.
//
// The key is a session id as the CLI reports it: 1 to 128 letters, digits, '-' or '_'. Any other
// key names no file: it reads as empty and is never written.
class AgentRunStore
{
public:
    // The store of the data folder.
    AgentRunStore();
    // A store of another folder (tests).
    explicit AgentRunStore(QString directory);
    // Waits for the operations already called.
    ~AgentRunStore();
    AgentRunStore(const AgentRunStore &) = delete;
    AgentRunStore &operator=(const AgentRunStore &) = delete;

    // The key's records in order of their start, final summaries cleaned of writing directives
    // and repetitions. A file that cannot be read at all is moved aside ("<name>.corrupt-<time>");
    // a record that cannot be decoded is left out.
    QFuture<QList<AgentRunRecord>> loadRuns(const QString &key);

    // Merges the record into the key's file: it replaces the stored record of the same assistant
    // message (when it has one) or of the same run, else it is added. A running snapshot never
    // replaces a finished record, nor a running one that it is older than (isStaleSnapshot). A
    // file read only in part is first copied aside, so the records it could not decode survive.
    QFuture<void> upsert(AgentRunRecord record, const QString &key);

    QFuture<void> deleteRuns(const QString &key);

    // The key's file; none for a key that is no session id.
    std::optional<QString> fileURL(const QString &key) const;
    QString directory() const { return m_directory; }

    static bool isValidKey(const QString &key);

    // Whether the running snapshot `incoming` is older or less complete than the stored `stored`:
    // by the time of the last log entry (or the start), then the number of log entries, then the
    // length of the final summary, then whether only the stored record names its assistant
    // message, then whether only the stored record names a plan file.
    static bool isStaleSnapshot(const AgentRunRecord &incoming, const AgentRunRecord &stored);

    // The record as its file gives it back: its dates in whole seconds. A record that stays on show
    // after it is saved for good takes this form, so that reading the file again changes nothing.
    static AgentRunRecord storedForm(AgentRunRecord record);

    // Ascending by start; records that started at the same time keep their order.
    static void sortByStart(QList<AgentRunRecord> &records);

    // The file content for these records, with the writers of the running ones by run id.
    static QJsonObject payload(const QList<AgentRunRecord> &records, const QHash<QString, QString> &owners = {});

    // Ends a running record whose run can no longer finish: failed at its last log entry (or its
    // start), with a log line saying so; what it answered so far stays its final summary, and the
    // line becomes the summary when there is none.
    static void closeAsInterrupted(AgentRunRecord &record);
    static QString interruptedRunMessage();

    // At start, once this process holds the data folder's lock (so no other instance can still be
    // writing a record of it): closes as interrupted every record of the folder's files left running
    // by another process, and notes every key whose latest run ended so (latestRunInterrupted).
    // Files that hold neither a running record nor an interrupted one are not parsed, and a file
    // found with nothing left to close is not read again by a later start until it changes (a note
    // beside the files keeps what the start found of each).
    static void closeRunsLeftRunning(const QString &directory);
    // The same, reading each run file through `read` (tests count the reads); returns the keys
    // whose latest run ended interrupted.
    using FileReader = std::function<std::optional<QByteArray>(const QString &path)>;
    static QSet<QString> closeRunsLeftRunning(const QString &directory, const FileReader &read);
    // Whether the key's latest run (by start) was interrupted as the application ended, as the
    // start and the reads and writes of this process last found it: what the lists show for a
    // thread whose conversation is not loaded. Any thread.
    static bool latestRunInterrupted(const QString &key);

private:
    QString m_directory;
    QThreadPool m_pool;
};
