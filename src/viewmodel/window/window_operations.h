#pragma once

#include "model/agent_approval_request.h"
#include "model/agent_run_record.h"
#include "model/ai_provider.h"
#include "model/attachment_item.h"
#include "model/chat_execution_mode.h"
#include "model/chat_message.h"
#include "model/claude_thread_summary.h"
#include "model/plan_requests.h"
#include "model/provider_auth_challenge.h"
#include "model/tool_permission_mode.h"
#include "skills/skill_library_item.h"
#include "viewmodel/runs/follow_up.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

// What the composer holds when the user presses Send.
struct ComposerSubmission {
    QString text; // with the inline skill tokens' placeholder characters
    QList<AttachmentItem> attachments;
    QList<SkillLibraryItem> selectedSkills; // in token order
};

// Operations one part of the view model calls on another part that is built on its own: the
// caller sees only this slot, the owner fills it in when the AppViewModel wires its controllers.
// A slot nobody has filled yet does nothing when called (see call()).
struct WindowOperations {
    // Thread list: reload the session list ("Loading recent sessions..."); returns at once.
    std::function<void()> reloadSessions;
    // Usage: count the listed threads again at the current time (the folders' observer does it on
    // every change of the folders).
    std::function<void()> refreshUsageSnapshot;
    // Run orchestration: the permission bridge announced a change (a fetch follows 90 ms later).
    std::function<void()> permissionBridgeNotificationReceived;
    // Run orchestration: (re)start the fetch of pending bridge requests after the delay; a delay
    // of 0 keeps a fetch that is already running.
    std::function<void(std::chrono::milliseconds delay)> schedulePermissionBridgeRefresh;
    // Run orchestration: stop every run of the window and drop all per-run state.
    std::function<void()> tearDownRunState;
    // Run orchestration: close every per-run event buffer, dropping what is pending (teardown).
    std::function<void()> closeStreamingEventBuffers;
    // Plan mode: a run asked plan questions / asked to leave plan mode with its plan.
    std::function<void(const PlanUserInputRequest &request, const QUuid &runID)> handlePlanUserInputRequest;
    std::function<void(const QUuid &runID)> handlePlanExitModeRequest;
    // Codex routes: a run asks for an approval.
    std::function<void(const AgentApprovalRequest &request, const QUuid &runID)> handleApprovalRequest;
    // Plan mode: after a run ended, schedule the plan-ready question when it was a finished plan run;
    // schedule it unconditionally (a plan-mode run that failed on leaving plan mode).
    std::function<void(const QUuid &runID, ToolPermissionMode mode)> schedulePlanImplementationIfNeeded;
    std::function<void(const QUuid &runID, ChatExecutionMode executionMode)> schedulePlanImplementation;
    // Requests: drop a run's Codex approvals and its bridge session's requests, auto-approval and
    // files (run clean-up).
    std::function<void(const QUuid &runID)> dropRunPermissionRequests;
    // Requests: set isAssistantGenerating from whether any run is active.
    std::function<void()> updateIsAssistantGenerating;
    // Run orchestration: send a message of the window.
    std::function<void(const SendMessageRequest &request)> sendMessage;
    // Run orchestration: stop a run; a quiet cancel leaves no trace (a new send replaces the run).
    std::function<void(const QUuid &runID, bool quietly)> cancelRun;
    // Provider handoff: a handoff run's new session continues its predecessor thread.
    std::function<void(const QUuid &runID, const QString &sessionID)> linkProviderHandoffSuccessor;
    // Transcript sync: stop every live and post-relay transcript watcher (teardown).
    std::function<void()> stopTranscriptWatchers;
    // Composer: empty the composer's text, attachments and selected skills, close its skill picker.
    std::function<void()> clearComposerInput;
    // Provider re-authentication: ask the user to sign a provider in again.
    std::function<void(
        AIProvider provider, ProviderAuthChallenge::Origin origin, const QString &detail, const QString &pendingPrompt)>
        presentProviderAuthChallenge;
    // Source control: drop the per-run diff references when nothing runs.
    std::function<void()> resetRunDiffRefsIfIdle;

    // What run orchestration asks of parts built on their own (the thread list, composing
    // contexts, the composer, sound, transcript watches, subagents, source control, plan mode,
    // accounts). An empty slot does nothing.
    // Composing contexts: "draft:<UUID>" while composing, "thread:<id>" with a thread selected.
    std::function<std::optional<QString>()> currentComposerContextKey;
    // Composer: what the composer holds when the user sends (text, attachments, selected skills),
    // and clearing what was sent: the text only while it is still the sent text (or when none is
    // given), the attachments and skills by id.
    std::function<ComposerSubmission()> composerSubmission;
    std::function<void(
        const std::optional<QString> &submittedText, const QSet<QUuid> &attachmentIDs, const QSet<QString> &skillIDs)>
        clearSentComposerInput;
    // Transcript sync: the live watch of a relay run and the post-relay watch of a thread.
    std::function<void(const ClaudeThreadSummary &thread, const QUuid &runID)> startLiveTranscriptWatch;
    std::function<void(const QUuid &runID)> stopLiveTranscriptWatch;
    std::function<void(const QString &threadID)> startPostRelayWatch;
    std::function<void(const QString &threadID)> stopPostRelayTranscriptWatch;
    // Subagents: poll for spawned subagents while runs are active.
    std::function<void()> startSubagentPollingIfNeeded;
    // Message cache: a thread's messages as they are now (the latest 1600 unless the whole history is
    // kept), the thread the most recently used.
    std::function<void(const QString &threadID, const QList<ChatMessage> &messages, bool full)>
        updateCachedThreadMessages;
    // Composing contexts: the render id of the conversation on screen (its transcript's identity).
    std::function<QString()> currentConversationRenderID;
    // Thread list: make a thread (or, with none, nothing) the selected one and show it.
    std::function<void(const std::optional<QString> &threadID)> selectThread;
    // Composing contexts: open a new chat in a project folder.
    std::function<void(const QString &projectPath)> startNewThread;
    // Title generation: start titles for the listed threads that have none.
    std::function<void(const QList<ClaudeThreadFolder> &folders)> generateThreadTitles;
    // Run orchestration: carry out a send that waited for its thread to load.
    std::function<void(const QString &threadID)> performDeferredThreadSend;
    // Run orchestration: save a run's record now (immediate) or after the usual delay.
    std::function<void(const QUuid &runID, bool immediate)> scheduleAgentRunPersistence;
    // Run orchestration: what a run of a thread shows that its transcript does not hold yet (the
    // optimistic user message, the live run card, queued steer messages), laid over `messages`.
    // Empty slot: only the run's live record is applied.
    std::function<QList<ChatMessage>(const QList<ChatMessage> &messages, const QUuid &runID, const QString &threadID)>
        overlayRunMessages;
    // Run orchestration: drop permission requests the loaded transcript has answered.
    std::function<void()> reconcilePendingPermissionRequests;
    // Source control: restore the per-run diffs of loaded run records.
    std::function<void(const QList<AgentRunRecord> &records, const QString &projectPath)> hydrateSnapshotDiffs;
    // Codex routes: take a steer into the run's live turn (steerID is the steer's client message
    // id); false when the run has no live turn that accepts it.
    std::function<bool(const QUuid &runID, const QString &text, const QString &steerID)> steerCodexRun;
    // Composer: its text, and a write of it by the view model itself that closes the skill picker
    // (not typing).
    std::function<QString()> composerText;
    std::function<void(const QString &text)> setComposerTextProgrammatically;
    // Run orchestration, for the composer's Enter and circular button: send what the composer
    // holds as a new message; stop the run of the conversation on screen; steer that run with a
    // text (into its live turn, queued, or as a follow-up).
    std::function<void()> sendFromComposer;
    std::function<void()> stopFromComposer;
    std::function<void(const QString &prompt)> steerRun;

    // Composer: new attachments go at the end of the composer's list.
    std::function<void(const QList<AttachmentItem> &items)> appendComposerAttachments;
    // Status queries: something their answers read changed that no published property announces
    // (the run table, the requests, the image paths): the views ask again.
    std::function<void()> statusChanged;
    // Window peers: follow the runs of the other windows now (before a selection).
    std::function<void()> syncPeerRunObservations;
    // Window peers: the messages of a thread whose run another window owns, as that window shows
    // them; none when no other window runs the thread.
    std::function<std::optional<QList<ChatMessage>>(const QList<ChatMessage> &messages, const QString &threadID)>
        peerRunMessages;

    // Calls the slot when it is filled; does nothing otherwise.
    template <typename F, typename... Args> static void call(const F &slot, Args &&...args)
    {
        if (slot)
            slot(std::forward<Args>(args)...);
    }
};
