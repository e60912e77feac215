#include "viewmodel/activity/run_activity.h"

#include "viewmodel/activity/running_threads.h"
#include "viewmodel/metadata/thread_metadata.h"

RunActivity::RunActivity(const ThreadMetadata &metadata, QObject *parent)
    : QObject(parent)
    , m_metadata(metadata)
{
    RunningThreads &registry = RunningThreads::shared();
    m_state.activeThreadIDs.addObserver([this](const QSet<QString> &) {
        RunningThreads::shared().setRunningThreads(this, m_state.activeThreadIDs.get());
    });
    const auto followOthers = [this] {
        QSet<QString> elsewhere = RunningThreads::shared().threadsRunElsewhere(this);
        if (elsewhere != m_state.threadIDsRunningElsewhere.get())
            m_state.threadIDsRunningElsewhere.set(std::move(elsewhere));
    };
    connect(&registry, &RunningThreads::changed, this, followOthers);
    connect(&registry, &RunningThreads::completed, this,
        [this](const QObject *owner, const QString &threadID, const QDateTime &date) {
            if (owner != this)
                Q_EMIT completedElsewhere(threadID, date);
        });
    followOthers();
}

RunActivity::~RunActivity()
{
    // The window's other parts may be gone already: nothing here follows the registry any more.
    disconnect(&RunningThreads::shared(), nullptr, this, nullptr);
    RunningThreads::shared().setRunningThreads(this, {});
}

bool RunActivity::runsElsewhere(const QString &threadID) const
{
    return !threadID.isEmpty() && m_state.threadIDsRunningElsewhere.get().contains(threadID);
}

void RunActivity::announceCompletion(const QString &threadID, const QDateTime &date)
{
    RunningThreads::shared().announceCompletion(this, threadID, date);
}

void RunActivity::setActive(const QString &threadID, bool active)
{
    if (m_state.activeThreadIDs.get().contains(threadID) == active)
        return;
    m_state.activeThreadIDs.modify([&](QSet<QString> &ids) {
        if (active)
            ids.insert(threadID);
        else
            ids.remove(threadID);
    });
}

void RunActivity::startInThread(const QUuid &runID, const QString &threadID)
{
    m_state.placeOfRun[runID].threadID = threadID;
    m_state.threadRunMap.insert(threadID, runID);
    m_state.activeThreadIDs.modify([&](QSet<QString> &ids) { ids.insert(threadID); });
}

void RunActivity::startInComposingContext(const QUuid &runID, const QUuid &contextID)
{
    m_state.placeOfRun[runID].composingContextID = contextID;
    m_state.pendingRunByComposingContext.insert(contextID, runID);
    composingRunsChanged();
}

std::optional<QUuid> RunActivity::moveToThread(const QUuid &contextID, const QString &threadID)
{
    const auto pending = m_state.pendingRunByComposingContext.constFind(contextID);
    if (pending == m_state.pendingRunByComposingContext.constEnd())
        return std::nullopt;
    const QUuid runID = *pending;
    m_state.pendingRunByComposingContext.erase(pending);
    composingRunsChanged();
    m_state.placeOfRun.insert(runID, RunPlace{ threadID, std::nullopt });
    m_state.threadRunMap.insert(threadID, runID);
    m_state.activeThreadIDs.modify([&](QSet<QString> &ids) { ids.insert(threadID); });
    return runID;
}

void RunActivity::release(const QUuid &runID)
{
    const RunPlace place = m_state.placeOfRun.take(runID);
    if (place.threadID) {
        m_state.threadRunMap.remove(*place.threadID);
        m_state.activeThreadIDs.modify([&](QSet<QString> &ids) { ids.remove(*place.threadID); });
    }
    if (place.composingContextID && m_state.pendingRunByComposingContext.remove(*place.composingContextID))
        composingRunsChanged();
}

void RunActivity::composingRunsChanged()
{
    m_state.composingRunsRevision.set(m_state.composingRunsRevision.get() + 1);
}

void RunActivity::setGenerating(bool generating)
{
    if (m_state.isAssistantGenerating.get() != generating)
        m_state.isAssistantGenerating.set(generating);
}

void RunActivity::reset()
{
    m_state.placeOfRun.clear();
    m_state.threadRunMap.clear();
    m_state.pendingRunByComposingContext.clear();
    composingRunsChanged();
    m_state.handoffByRunID.clear();
    m_state.activeThreadIDs.set({});
}

void RunActivity::startHandoff(const QUuid &runID, const QString &predecessorThreadID, const QString &title)
{
    m_state.handoffByRunID.insert(runID, RunHandoff{ predecessorThreadID, title, std::nullopt });
}

bool RunActivity::noteHandoffSuccessor(const QUuid &runID, const QString &successorThreadID)
{
    const auto handoff = m_state.handoffByRunID.find(runID);
    if (handoff == m_state.handoffByRunID.end())
        return false;
    handoff->successorThreadID = successorThreadID;
    return true;
}

void RunActivity::endHandoff(const QUuid &runID)
{
    m_state.handoffByRunID.remove(runID);
}

void RunActivity::markCompleted(const QString &threadID, const QDateTime &date, bool unseen)
{
    m_state.completionDatesByThreadID.insert(threadID, date);
    if (unseen && !m_state.unseenCompletedThreadIDs.get().contains(threadID))
        m_state.unseenCompletedThreadIDs.modify([&](QSet<QString> &ids) { ids.insert(threadID); });
}

void RunActivity::markSeen(const QString &threadID)
{
    if (m_state.unseenCompletedThreadIDs.get().contains(threadID))
        m_state.unseenCompletedThreadIDs.modify([&](QSet<QString> &ids) { ids.remove(threadID); });
}

void RunActivity::keepMarksOf(const QSet<QString> &listedThreadIDs)
{
    const QSet<QString> &unseen = m_state.unseenCompletedThreadIDs.get();
    if (!QSet<QString>(unseen).subtract(listedThreadIDs).isEmpty())
        m_state.unseenCompletedThreadIDs.set(QSet<QString>(unseen).intersect(listedThreadIDs));
}

void RunActivity::clearMarks()
{
    m_state.unseenCompletedThreadIDs.set({});
}

std::optional<QUuid> RunActivity::runIDForThread(const QString &threadID) const
{
    QString id = threadID.trimmed();
    QSet<QString> seen;
    while (!id.isEmpty() && !seen.contains(id)) {
        seen.insert(id);
        if (const auto run = m_state.threadRunMap.constFind(id); run != m_state.threadRunMap.constEnd())
            return *run;
        id = m_metadata.entry(id).predecessorThreadID.value_or(QString()).trimmed();
    }
    return std::nullopt;
}

std::optional<QString> RunActivity::threadOfRun(const QUuid &runID) const
{
    return m_state.placeOfRun.value(runID).threadID;
}

std::optional<QUuid> RunActivity::composingContextOfRun(const QUuid &runID) const
{
    return m_state.placeOfRun.value(runID).composingContextID;
}

std::optional<QUuid> RunActivity::runOfComposingContext(const QUuid &contextID) const
{
    const auto run = m_state.pendingRunByComposingContext.constFind(contextID);
    if (run == m_state.pendingRunByComposingContext.constEnd())
        return std::nullopt;
    return *run;
}

std::optional<RunHandoff> RunActivity::handoff(const QUuid &runID) const
{
    const auto found = m_state.handoffByRunID.constFind(runID);
    if (found == m_state.handoffByRunID.constEnd())
        return std::nullopt;
    return *found;
}

bool RunActivity::hasRunsAtWork() const
{
    return !m_state.activeThreadIDs.get().isEmpty() || !m_state.pendingRunByComposingContext.isEmpty();
}

QSet<QString> RunActivity::handoffSuccessorThreadIDs() const
{
    QSet<QString> successors;
    for (const RunHandoff &handoff : m_state.handoffByRunID) {
        if (handoff.successorThreadID)
            successors.insert(*handoff.successorThreadID);
    }
    return successors;
}
