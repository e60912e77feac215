#include "viewmodel/timeline/timeline_host.h"

#include "git/run_file_diffs.h"
#include "platform/system_clipboard.h"
#include "runs/run_keys.h"

TimelineHost::TimelineHost(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_writeClipboard(SystemClipboard::write)
{ }

void TimelineHost::setLiveRunIDs(const QSet<QString> &runIDs)
{
    if (runIDs == m_liveRunIDs)
        return;
    m_liveRunIDs = runIDs;
    Q_EMIT runsChanged();
}

bool TimelineHost::isRunLive(const AgentRunRecord &record) const
{
    return record.status == AgentRunStatus::Running && m_liveRunIDs.contains(record.runID);
}

void TimelineHost::setSpawnedSubagents(const QHash<QString, QList<RunTimeline::SpawnedSubagentEntry>> &byRunID)
{
    if (byRunID == m_spawnedByRunID)
        return;
    m_spawnedByRunID = byRunID;
    Q_EMIT runsChanged();
}

QList<RunTimeline::SpawnedSubagentEntry> TimelineHost::spawnedSubagents(const AgentRunRecord &record) const
{
    return m_spawnedByRunID.value(record.runID);
}

void TimelineHost::setPlanRunVisibility(
    const std::optional<QString> &latestPlanLikeRunID, const QSet<QString> &supersededRunIDs)
{
    if (latestPlanLikeRunID == m_latestPlanLikeRunID && supersededRunIDs == m_supersededRunIDs)
        return;
    m_latestPlanLikeRunID = latestPlanLikeRunID;
    m_supersededRunIDs = supersededRunIDs;
    Q_EMIT runsChanged();
}

void TimelineHost::setSelectedThreadID(const std::optional<QString> &threadID)
{
    if (threadID == m_selectedThreadID)
        return;
    m_selectedThreadID = threadID;
    Q_EMIT selectedThreadChanged();
}

void TimelineHost::setPlanFileFolders(const QHash<QString, QString> &projectPathByRunID,
    const std::optional<QString> &fallbackProjectPath, const QString &plansFolder)
{
    if (projectPathByRunID == m_projectPathByRunID && fallbackProjectPath == m_fallbackProjectPath
        && plansFolder == m_plansFolder)
        return;
    m_projectPathByRunID = projectPathByRunID;
    m_fallbackProjectPath = fallbackProjectPath;
    m_plansFolder = plansFolder;
    Q_EMIT planFileFoldersChanged();
}

TimelineHost::PlanFileSearch TimelineHost::planFileSearch(const QString &runID) const
{
    if (const auto found = m_projectPathByRunID.constFind(runID); found != m_projectPathByRunID.cend())
        return { *found, m_plansFolder };
    return { m_fallbackProjectPath, m_plansFolder };
}

void TimelineHost::setRunDiffs(const QHash<QString, QList<GitDiffLine>> &linesByKey, const QSet<QString> &loadingKeys)
{
    if (linesByKey == m_diffLinesByKey && loadingKeys == m_diffLoadingKeys)
        return;
    m_diffLinesByKey = linesByKey;
    m_diffLoadingKeys = loadingKeys;
    Q_EMIT runDiffsChanged();
}

QList<GitDiffLine> TimelineHost::runFileDiffLines(const QString &runID, const QString &path) const
{
    return m_diffLinesByKey.value(RunKeys::trimmedPairKey(runID, path));
}

bool TimelineHost::isRunFileDiffLoading(const QString &runID, const QString &path) const
{
    return m_diffLoadingKeys.contains(RunKeys::trimmedPairKey(runID, path));
}

void TimelineHost::loadRunFileDiff(const QString &runID, const QString &path, const std::optional<QString> &baselineRef,
    const std::optional<QString> &finalRef)
{
    if (runID.trimmed().isEmpty() || path.trimmed().isEmpty())
        return;
    const QString key = RunKeys::trimmedPairKey(runID, path);
    if (!m_diffLinesByKey.value(key).isEmpty() || m_diffLoadingKeys.contains(key))
        return;
    Q_EMIT runFileDiffRequested(runID, path, baselineRef.value_or(QString()), finalRef.value_or(QString()));
}

void TimelineHost::setClipboardWriter(std::function<bool(const QString &)> writer)
{
    m_writeClipboard = writer ? std::move(writer) : SystemClipboard::write;
}

bool TimelineHost::copyToPasteboard(const QString &text, const QString &successStatus)
{
    const RunFileDiffs::PasteboardOutcome outcome
        = RunFileDiffs::copyToPasteboard(text.trimmed(), successStatus, m_writeClipboard);
    Q_EMIT statusReported(outcome.statusText);
    return outcome.copied;
}
