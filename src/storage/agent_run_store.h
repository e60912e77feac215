#pragma once

#include "model/agent_run_record.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QThreadPool>

#include <optional>

// The agent-run records of each agent session, one file per session:
// <data folder>/agent-runs/<session id>.json = {"runs": [record, ...]}, pretty printed with sorted
// keys, dates in ISO-8601 UTC whole seconds, records in ascending order of their start. They keep
// what the agent's own transcript does not hold, so a thread's run cards survive a relaunch. They
// hold prompts and run logs: the folder is 0700 (an existing one is narrowed when a store is made),
// the files 0600.
//
// One store per window. Its operations run one at a time, in the order they were called, on the
// store's own thread; every operation goes to the file again (nothing is kept in memory). Upserts of
// all stores of the process are serialised too, so no window's write can slip between another's
// read and write of the same file. Nothing is reported to the caller: a failure ends in an empty
// list or a skipped write, said once on stderr.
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

    // Ascending by start; records that started at the same time keep their order.
    static void sortByStart(QList<AgentRunRecord> &records);

    // The file content for these records.
    static QJsonObject payload(const QList<AgentRunRecord> &records);

private:
    QString m_directory;
    QThreadPool m_pool;
};
