#pragma once

#include "viewmodel/activity/run_activity_state.h"

#include <QObject>

class ThreadMetadata;

// The window's index of its runs: which thread or new chat each run works in, whether any run is at
// work, the hand-offs in flight, and the threads whose runs finished while they were not shown.
// Every feature may read it; only the runs (and a new chat becoming its thread) change it, each
// binding removed at one place (release()). The threads it runs are published to the process's
// RunningThreads, and what other windows run comes back as threadIDsRunningElsewhere. GUI thread.
class RunActivity : public QObject
{
    Q_OBJECT

public:
    explicit RunActivity(const ThreadMetadata &metadata, QObject *parent = nullptr);
    ~RunActivity() override;

    const RunActivityState &state() const { return m_state; }

    // A run starts in a thread, or in a new chat.
    void startInThread(const QUuid &runID, const QString &threadID);
    void startInComposingContext(const QUuid &runID, const QUuid &contextID);
    // A new chat's run goes on in the thread its session became; the run, when the chat had one.
    std::optional<QUuid> moveToThread(const QUuid &contextID, const QString &threadID);
    // The run no longer works anywhere.
    void release(const QUuid &runID);
    // Whether any run of the window is at work (a run task, or a record still running).
    void setGenerating(bool generating);
    // Every binding and hand-off goes (the window's runs are torn down).
    void reset();

    void startHandoff(const QUuid &runID, const QString &predecessorThreadID, const QString &title);
    // The run's session became known as the successor thread; false when the run is no hand-off.
    bool noteHandoffSuccessor(const QUuid &runID, const QString &successorThreadID);
    void endHandoff(const QUuid &runID);

    // A thread's run finished at the date; unseen when the thread was not shown here.
    void markCompleted(const QString &threadID, const QDateTime &date, bool unseen);
    void markSeen(const QString &threadID);
    // Only the marks of the listed threads stay; without any, none.
    void keepMarksOf(const QSet<QString> &listedThreadIDs);
    void clearMarks();

    // The run bound to the thread, or to a thread it continues through hand-offs; none for a blank
    // id.
    std::optional<QUuid> runIDForThread(const QString &threadID) const;
    std::optional<QString> threadOfRun(const QUuid &runID) const;
    std::optional<QUuid> composingContextOfRun(const QUuid &runID) const;
    std::optional<QUuid> runOfComposingContext(const QUuid &contextID) const;
    std::optional<RunHandoff> handoff(const QUuid &runID) const;
    // Another window of the process runs the thread: it is busy here too.
    bool runsElsewhere(const QString &threadID) const;
    // Tells the other windows that this window's run of the thread finished.
    void announceCompletion(const QString &threadID, const QDateTime &date);
    // A thread or a new chat has a run at work.
    bool hasRunsAtWork() const;
    // The successor threads of the hand-offs in flight whose session is known.
    QSet<QString> handoffSuccessorThreadIDs() const;

Q_SIGNALS:
    // Another window's run of the thread finished.
    void completedElsewhere(const QString &threadID, const QDateTime &date);

private:
    void setActive(const QString &threadID, bool active);
    void composingRunsChanged();

    const ThreadMetadata &m_metadata;
    RunActivityState m_state;
};
