#include "viewmodel/flows/run_cleanup_controller.h"

#include "agents/claude/permission_bridge.h"
#include "model/interrupted_run.h"
#include "runs/run_message_placement.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/git/run_changes_controller.h"
#include "viewmodel/git/run_diff_controller.h"
#include "viewmodel/git/source_control.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/requests/permission_request_controller.h"
#include "viewmodel/requests/requests.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/run_task.h"
#include "viewmodel/services/services.h"
#include "viewmodel/services/stream_event_buffer.h"
#include "viewmodel/session/session.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/titles/thread_title_controller.h"
#include "viewmodel/transcripts/transcript_sync_controller.h"

using namespace Qt::StringLiterals;

RunCleanupController::RunCleanupController(const RunFlow &flow, const Context &use)
    : m_use{ flow, use }
{ }

void RunCleanupController::cleanUpRun(const QUuid &runID, bool keepComposingContext)
{
    const Run *run = m_use.runs.run(runID);
    const bool wasRelay = run && run->isSubagentRelay;
    const std::optional<QString> threadID = m_use.activity.threadOfRun(runID);
    if (wasRelay && threadID)
        m_use.transcripts.startPostRelayWatch(*threadID, run->optimisticUserMessage);
    m_use.transcripts.stopLiveTranscriptWatch(runID);

    // The transcript's copy of the optimistic user message takes over its labels.
    run = m_use.runs.run(runID);
    if (run && run->optimisticUserMessage && threadID) {
        const ChatMessage &optimistic = *run->optimisticUserMessage;
        const QList<ChatMessage> &messages = m_use.messages.list();
        const qsizetype found = RunMessagePlacement::lastUserMessageWithText(messages, optimistic.text, optimistic.id);
        m_use.metadata.recordMessagePresentationFallbacks(
            optimistic, found < 0 ? std::nullopt : std::optional(messages.at(found)), *threadID);
    }

    m_use.diffs.recordFinalRunDiffRef(runID);

    // Codex approvals of the run go with it; bridge requests go with its bridge session.
    m_use.requests.permissions().dropRunPermissionRequests(runID);

    m_use.runs.removeRun(runID);

    const std::optional<QUuid> composingContext = m_use.activity.composingContextOfRun(runID);
    m_use.activity.release(runID);
    if (threadID)
        m_use.threads.touchThreadInFolders(*threadID);
    if (composingContext) {
        const QUuid context = *composingContext;
        if (!keepComposingContext)
            m_use.conversation.dropComposingContext(context, false);
        else
            m_use.conversation.rebuildPendingSidebarThreads();
    }

    m_use.threads.startPollingIfNeeded();

    if (threadID) {
        const auto &entries = m_use.metadata.state().threadMetadata.threads;
        if (const auto entry = entries.constFind(*threadID); entry == entries.cend() || !entry->generatedTitle) {
            m_use.titles.clearTitleGenerationFailures(*threadID);
            m_use.titles.generateThreadTitles(m_use.threads.state().folders.get());
        }
    }
    if (!m_use.activity.hasRunsAtWork())
        m_use.git.refreshGitState();
}

bool RunCleanupController::cancelRun(const QUuid &runID, bool quietly, CancelNote note)
{
    const RunTableState &runs = m_use.runs.state();
    const auto run = runs.runs.constFind(runID);
    // A run whose answer is whole (its result arrived, or its agent exited) finishes as it ended:
    // its outcome is on its way, and a cancel now would record a finished run as cancelled.
    if (run != runs.runs.cend() && run->eventBuffer && run->sendTask
        && (run->eventBuffer->hasEnded() || run->eventBuffer->hasResult()))
        return false;
    const std::optional<RunHandoff> handoff = m_use.activity.handoff(runID);
    const bool knownSuccessor = handoff && handoff->successorThreadID;
    const std::optional<QString> threadID = m_use.activity.threadOfRun(runID);
    const std::optional<QString> sessionID = run == runs.runs.cend()
        ? std::nullopt
        : (run->pendingRunSessionID ? run->pendingRunSessionID
                                    : (run->activeAgentRun ? run->activeAgentRun->sessionID : std::nullopt));

    // Relay runs of the same conversation go with it: those of its thread, or that continue its
    // session. Relay runs of other threads keep running.
    QList<QUuid> relays;
    for (const Run &other : std::as_const(runs.runs)) {
        if (other.runID == runID || !other.isSubagentRelay)
            continue;
        const QString otherThread = m_use.activity.threadOfRun(other.runID).value_or(QString());
        const std::optional<QString> otherSession = other.pendingRunSessionID
            ? other.pendingRunSessionID
            : (other.activeAgentRun ? other.activeAgentRun->sessionID : std::nullopt);
        const bool sameThread = threadID && otherThread == *threadID;
        const bool sameSession = sessionID && !sessionID->isEmpty()
            && (otherSession == sessionID || otherThread.startsWith(*sessionID + u"::subagent::"_s));
        if (sameThread || sameSession)
            relays.append(other.runID);
    }
    for (const QUuid &relay : std::as_const(relays)) {
        m_use.runs.cancelTask(relay);
        terminateRunProcess(relay);
        m_use.diffs.finalizeRunFileEdits(relay, AgentRunStatus::Cancelled, std::nullopt, u"Parent run cancelled."_s,
            m_use.activity.composingContextOfRun(relay));
        cleanUpRun(relay, false);
        m_use.activity.endHandoff(relay);
    }

    m_use.runs.cancelTask(runID);
    terminateRunProcess(runID);
    std::optional<QString> logged;
    if (note == CancelNote::NextMessage)
        logged = InterruptedRun::interruptedByNextMessage();
    else if (!quietly)
        logged = InterruptedRun::stoppedByUser();
    m_use.diffs.finalizeRunFileEdits(
        runID, AgentRunStatus::Cancelled, std::nullopt, logged, m_use.activity.composingContextOfRun(runID));
    // A stopped new chat stays the chat on screen, with its session: the next message continues
    // that conversation instead of starting another agent session under its earlier turns.
    cleanUpRun(runID, true);
    m_use.activity.endHandoff(runID);
    if (quietly)
        return true;
    if (knownSuccessor)
        m_use.threads.reloadSessions();
    const qsizetype stillRunning = m_use.activity.state().activeThreadIDs.get().size()
        + m_use.activity.state().pendingRunByComposingContext.size();
    m_use.session.showStatus(
        stillRunning > 0 ? u"Response stopped (%1 still running)"_s.arg(stillRunning) : u"Response stopped"_s);
    return true;
}

void RunCleanupController::terminateRunProcess(const QUuid &runID)
{
    const Run *run = m_use.runs.run(runID);
    const AIProvider provider = run && run->provider ? *run->provider : AIProvider::Claude;
    if (const auto route = RunTask::routeFor(provider, m_use.services.claudeRoute, m_use.services.codexRoute))
        route->stop(runID);
}

void RunCleanupController::tearDownRunState()
{
    QList<QUuid> working;
    for (const Run &run : m_use.runs.state().runs) {
        if (run.sendTask)
            working.append(run.runID);
    }
    for (const QUuid &runID : std::as_const(working)) {
        m_use.runs.cancelTask(runID);
        terminateRunProcess(runID);
        m_use.transcripts.stopLiveTranscriptWatch(runID);
    }
    m_use.transcripts.stopTranscriptWatchers();
    const QStringList bridgeSessions = m_use.runs.clear();
    m_use.diffs.forgetHydrations();
    m_use.conversation.dropAllComposingContexts();

    m_use.requests.forgetRunRequests();
    m_use.conversation.clearOptimisticPlanAnswers();

    m_use.changes.forgetRunDiffs();
    m_use.activity.reset();
    m_use.diffs.resetRunDiffRefsIfIdle();
    for (const QString &session : bridgeSessions)
        removeBridgeSessionLater(session);
}

void RunCleanupController::removeBridgeSessionLater(const QString &bridgeSessionID)
{
    if (!m_use.services.permissionBridge)
        return;
    BackgroundJob::detached([bridge = m_use.services.permissionBridge, bridgeSessionID] {
        PermissionPromptBridge::removePermissionBridgeSession(bridgeSessionID, bridge->rootFolder());
    });
}
