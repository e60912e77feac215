#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

// The threads with a run at work in any window of the process, by the RunActivity that owns each
// run, so that a thread running in one window is busy in every window, and the other windows hear
// when it finishes. One for the process (shared()); GUI thread only.
class RunningThreads : public QObject
{
    Q_OBJECT

public:
    static RunningThreads &shared();

    // The owner's running threads are now these (none: the owner has gone or runs nothing).
    void setRunningThreads(const QObject *owner, const QSet<QString> &threadIDs);
    // Whether an owner other than `asker` runs the thread.
    bool runsElsewhere(const QString &threadID, const QObject *asker) const;
    // The threads owners other than `asker` run.
    QSet<QString> threadsRunElsewhere(const QObject *asker) const;
    // The owner's run of the thread finished.
    void announceCompletion(const QObject *owner, const QString &threadID, const QDateTime &date);

Q_SIGNALS:
    // Some owner's running threads changed.
    void changed();
    void completed(const QObject *owner, const QString &threadID, const QDateTime &date);

private:
    RunningThreads() = default;

    QHash<const QObject *, QSet<QString>> m_threadsByOwner;
};
