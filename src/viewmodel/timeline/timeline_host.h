#pragma once

#include "model/agent_run_record.h"
#include "model/git_diff_line.h"
#include "model/run_timeline_records.h"
#include "viewmodel/messages/plan_file_loader.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class Clock;

// What the run views need of the window they are shown in: which runs it follows live, the
// subagents each run spawned, which plan-like run is current, the selected thread, where plan files
// are looked for, the inline diffs it holds or loads, and the clipboard. The window pushes its state
// in through the setters (each notifies only when the value changed); the views ask for diffs and
// report status lines through the signals. One per window; GUI thread only.
class TimelineHost : public QObject
{
    Q_OBJECT

public:
    // `clock` schedules the views' delays (the plan file's retries, the copied state); it must
    // outlive the host.
    explicit TimelineHost(Clock &clock, QObject *parent = nullptr);

    Clock &clock() const { return m_clock; }

    // The runs the window tracks as active (run ids). A run is live while it is tracked and its
    // record still says it is running.
    void setLiveRunIDs(const QSet<QString> &runIDs);
    bool isRunLive(const AgentRunRecord &record) const;

    // The subagents each run spawned (by run id), earliest first.
    void setSpawnedSubagents(const QHash<QString, QList<RunTimeline::SpawnedSubagentEntry>> &byRunID);
    QList<RunTimeline::SpawnedSubagentEntry> spawnedSubagents(const AgentRunRecord &record) const;

    // The thread's newest plan-like run and the plan-like runs later conversation overtook.
    void setPlanRunVisibility(const std::optional<QString> &latestPlanLikeRunID, const QSet<QString> &supersededRunIDs);
    std::optional<QString> latestPlanLikeRunID() const { return m_latestPlanLikeRunID; }
    bool isSuperseded(const QString &runID) const { return m_supersededRunIDs.contains(runID); }

    void setSelectedThreadID(const std::optional<QString> &threadID);
    std::optional<QString> selectedThreadID() const { return m_selectedThreadID; }

    // Where a run's plan file is looked for: the run's project folder (by run id), else the
    // selected thread's or the active folder's (`fallbackProjectPath`), and the plans folder.
    using PlanFileSearch = PlanFileLoader::Search;
    void setPlanFileFolders(const QHash<QString, QString> &projectPathByRunID,
        const std::optional<QString> &fallbackProjectPath, const QString &plansFolder);
    PlanFileSearch planFileSearch(const QString &runID) const;

    // The window's inline diff lines by RunKeys::trimmedPairKey(run id, path), and the keys whose
    // diff is being loaded.
    void setRunDiffs(const QHash<QString, QList<GitDiffLine>> &linesByKey, const QSet<QString> &loadingKeys);
    const QHash<QString, QList<GitDiffLine>> &runDiffLinesByKey() const { return m_diffLinesByKey; }
    const QSet<QString> &runDiffLoadingKeys() const { return m_diffLoadingKeys; }
    QList<GitDiffLine> runFileDiffLines(const QString &runID, const QString &path) const;
    bool isRunFileDiffLoading(const QString &runID, const QString &path) const;
    // Asks the window for a file's diff (runFileDiffRequested) unless its lines are held, it is
    // loading, or the run id or path is blank.
    void loadRunFileDiff(const QString &runID, const QString &path, const std::optional<QString> &baselineRef,
        const std::optional<QString> &finalRef);

    // Where copies go: a writer that reports whether the clipboard took the text. The application's
    // clipboard until one is set; an empty writer sets that again.
    void setClipboardWriter(std::function<bool(const QString &)> writer);
    // Puts the trimmed text on the clipboard and reports the status line: "Nothing to copy" for blank
    // text, "Copy failed" when the clipboard did not take it, else `successStatus`. Whether it copied.
    bool copyToPasteboard(const QString &text, const QString &successStatus);

Q_SIGNALS:
    // Liveness, spawned subagents or plan visibility changed.
    void runsChanged();
    void selectedThreadChanged();
    void planFileFoldersChanged();
    void runDiffsChanged();
    // The window is to load the file's diff (refs empty when absent) and then call setRunDiffs.
    void runFileDiffRequested(
        const QString &runID, const QString &path, const QString &baselineRef, const QString &finalRef);
    // A line for the window's status text.
    void statusReported(const QString &text);

private:
    Clock &m_clock;
    QSet<QString> m_liveRunIDs;
    QHash<QString, QList<RunTimeline::SpawnedSubagentEntry>> m_spawnedByRunID;
    std::optional<QString> m_latestPlanLikeRunID;
    QSet<QString> m_supersededRunIDs;
    std::optional<QString> m_selectedThreadID;
    QHash<QString, QString> m_projectPathByRunID;
    std::optional<QString> m_fallbackProjectPath;
    QString m_plansFolder;
    QHash<QString, QList<GitDiffLine>> m_diffLinesByKey;
    QSet<QString> m_diffLoadingKeys;
    std::function<bool(const QString &)> m_writeClipboard;
};
