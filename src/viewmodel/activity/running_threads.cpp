#include "viewmodel/activity/running_threads.h"

RunningThreads &RunningThreads::shared()
{
    static RunningThreads registry;
    return registry;
}

void RunningThreads::setRunningThreads(const QObject *owner, const QSet<QString> &threadIDs)
{
    const auto held = m_threadsByOwner.constFind(owner);
    if (held == m_threadsByOwner.constEnd() ? threadIDs.isEmpty() : *held == threadIDs)
        return;
    if (threadIDs.isEmpty())
        m_threadsByOwner.remove(owner);
    else
        m_threadsByOwner.insert(owner, threadIDs);
    Q_EMIT changed();
}

bool RunningThreads::runsElsewhere(const QString &threadID, const QObject *asker) const
{
    if (threadID.isEmpty())
        return false;
    for (auto it = m_threadsByOwner.cbegin(); it != m_threadsByOwner.cend(); ++it) {
        if (it.key() != asker && it->contains(threadID))
            return true;
    }
    return false;
}

QSet<QString> RunningThreads::threadsRunElsewhere(const QObject *asker) const
{
    QSet<QString> threads;
    for (auto it = m_threadsByOwner.cbegin(); it != m_threadsByOwner.cend(); ++it) {
        if (it.key() != asker)
            threads.unite(*it);
    }
    return threads;
}

void RunningThreads::announceCompletion(const QObject *owner, const QString &threadID, const QDateTime &date)
{
    Q_EMIT completed(owner, threadID, date);
}
