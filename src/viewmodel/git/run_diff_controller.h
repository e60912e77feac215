#pragma once

#include "model/agent_run_record.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class Conversation;
class RunActivity;
class Messages;
class QObject;
class Runs;
struct Services;

// What a run changed in its project: the git refs of the working tree when it was sent (baseline)
// and after it ended (final), the line counts filled in from those refs when its log says files
// were edited but its record has none (hydration), and the finalisation of its record's edits at
// its end. The git commands run on threads of their own; everything else on the GUI thread.
class RunDiffController
{
public:
    RunDiffController(Runs &runs, const RunActivity &activity, const Conversation &conversation,
        const Messages &messages, const Services &services, QObject *window);

    // Takes a ref of the project's working tree for the run (baseline, or final) in the background.
    void recordRunDiffRef(const QUuid &runID, const QString &projectPath, bool final);
    void recordFinalRunDiffRef(const QUuid &runID);
    // Forgets the refs when no run is active.
    void resetRunDiffRefsIfIdle();
    // The hydrations under way are forgotten (the window's runs are torn down): one may start again.
    void forgetHydrations();
    void applyRunDiffRefsToRecord(const QUuid &runID, const std::optional<QString> &baselineRef,
        const std::optional<QString> &finalRef, const std::optional<QString> &projectPath);
    static bool mergeRunDiffRefs(
        AgentRunRecord &record, const std::optional<QString> &baselineRef, const std::optional<QString> &finalRef);
    void startSnapshotDiffHydration(
        const QUuid &runID, const AgentRunRecord &record, const std::optional<QString> &projectPath);
    // Finished stored records without edited files (a loaded thread's).
    void hydrateSnapshotDiffs(const QList<AgentRunRecord> &records, const std::optional<QString> &projectPath);
    void applyHydratedEditedFiles(const QList<AgentRunEditedFile> &files, const QUuid &runID);

    // Closes the run's live record once: end time, duration and status, the pending edits settled,
    // the edited files and their counts, the summary, the refs, the inline rows and the pre-edit
    // snapshots stored with it; then shows and saves it. Later calls for the run change nothing.
    void finalizeRunFileEdits(const QUuid &runID, AgentRunStatus status, const std::optional<QString> &resultText,
        const std::optional<QString> &failureText, const std::optional<QUuid> &composingContextID);

    // A finished run's record after a file's diff rows were loaded, or its changes undone or redone.
    std::optional<AgentRunRecord> updateAgentRunRecordAfterDiffLoad(
        const QString &runID, const QString &path, const QList<GitDiffLine> &lines);
    std::optional<AgentRunRecord> updateAgentRunRecordAfterChangeAction(const QString &runID, bool undone);

    // Saves the record under its session id in the background.
    void saveRecord(const AgentRunRecord &record);

private:
    // The refs this window took for a run, kept for its cards shown later: a ref may come while
    // no card of the run is at hand, or a reload may show the card as stored before it came.
    struct KeptRefs {
        std::optional<QString> baselineRef;
        std::optional<QString> finalRef;
        std::optional<QString> projectPath;
        std::optional<QString> sessionID;
    };
    static constexpr qsizetype keptRunLimit = 64;

    // Adds the refs given to the run's kept ones; the run's kept refs.
    KeptRefs keepRefs(const QUuid &runID, const KeptRefs &refs);
    // Whether the run's live record or a shown card of it is at hand.
    bool holdsRunRecord(const QUuid &runID) const;
    // Merges the refs into the run's stored record under its session id, unless a card of the run
    // is at hand by then (its own save carries them).
    void storeKeptRefs(const QUuid &runID, const KeptRefs &refs);
    // Gives the shown cards that lack a kept ref of their run the ref (shown and saved).
    void applyKeptRefsToShownCards();
    // Applies `change` to the run's live record, else to the first visible card of the run; a
    // record that changed is shown and saved. The changed record, when one did.
    std::optional<AgentRunRecord> updateRunRecord(
        const QString &runID, const std::function<bool(AgentRunRecord &)> &change, bool matchRecordID = false);

    Runs &m_runs;
    const RunActivity &m_activity;
    const Conversation &m_conversation;
    const Messages &m_messages;
    const Services &m_services;
    QObject *m_window;
    QHash<QUuid, KeptRefs> m_refsByRun;
    QSet<QUuid> m_hydratingRunIDs; // a hydration's git task runs
    QList<QUuid> m_keptRunOrder; // oldest first, at most keptRunLimit
    bool m_applyingKeptRefs = false;
};
