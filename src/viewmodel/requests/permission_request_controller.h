#pragma once

#include "agents/claude/permission_bridge.h"
#include "model/agent_approval_request.h"
#include "model/permission_edit_preview.h"
#include "model/tool_permission_mode.h"
#include "viewmodel/base/task_handle.h"
#include "viewmodel/requests/pending_requests_state.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class Conversation;
class RunActivity;
class Messages;
class Settings;
class Session;
class ConversationContext;
class FollowUpController;
class OtherWindows;
class PeerRunControl;
class QObject;
class Runs;
struct Services;

// The user's answer to a permission prompt: "Allow once", "Allow all (this session)", "Deny".
using PermissionPromptChoice = AgentApprovalChoice;

// The permission questions of the window's runs, from where they arrive to their answers:
// - the permission bridge's request files: read off the GUI thread 90 ms after each change
//   notification (and every 250 ms while a request cannot be matched to a run of this window, for
//   its first six sightings), matched to their run and conversation, answered at once for sessions
//   the user allowed for the rest of the session, else registered;
// - Codex approvals of a run;
// - the registry's order and lookups: the oldest open request of the conversation on screen is
//   the active one;
// - the answers, for every kind of request.
// The thread requests of other windows' runs are shown here too (a second window with the thread on
// screen shows its prompt) and are answered by the window that holds them.
// Edit previews (which files a request would change) are built off the GUI thread and fill in an
// entry shortly after it appears. "Allow all (this session)" never changes the window's permission
// mode: it allows the rest of that bridge session (in memory), or the Codex session's own way.
// GUI thread.
class PermissionRequestController
{
public:
    PermissionRequestController(PendingRequestsState &state, const Conversation &conversation,
        const RunActivity &activity, Runs &runs, Messages &messages, Session &session, Settings &settings,
        const Services &services, const ConversationContext &context, FollowUpController &followUps,
        const OtherWindows &otherWindows, QObject *window);
    ~PermissionRequestController();

    using KeyedPermissionRequest = std::pair<QString, PendingPermissionRequest>;

    // This window's permission requests, then the thread requests of the other windows by request
    // id (a later window's entry replaces an earlier one); resolved ones included.
    QHash<QString, PendingPermissionRequest> unresolvedPermissionRequests() const;
    // The first other window, in registry order, that holds a permission request under the key.
    PeerRunControl *peerHoldingPermissionRequest(const QString &requestID) const;

    // This window's requests and the other windows' thread requests, oldest first; equal dates by key.
    QList<KeyedPermissionRequest> sortedPendingPermissionRequests() const;
    // The key of the oldest open request of the conversation on screen.
    std::optional<QString> activePermissionRequestID() const;
    std::optional<PendingPermissionRequest> activePermissionRequest() const;

    // Signed out: every permission and plan request goes.
    void clearAfterSignOut();
    // Run clean-up: the run's Codex approvals, and its bridge session's requests, auto-approval and
    // exchange files.
    void dropRunPermissionRequests(const QUuid &runID);
    // After the conversation's messages were loaded again: only the newest unanswered permission
    // message stays, registered as a retry of the prompt before it (in place of every retry). The
    // requests of runs at work stay as they are.
    void reconcilePendingPermissionRequests();

    // Start-up: the bridge's folders are made and its change notification is followed (once), and
    // the pending requests are read.
    void observePermissionBridge();
    // The window goes away: no more reads of the bridge, and its notification is no longer followed.
    void stopObservingPermissionBridge();
    // The bridge's change notification: a read 90 ms later.
    void permissionBridgeNotificationReceived();
    // A read of the bridge's pending requests after `delay`. A non-zero delay replaces a read still
    // waiting; a delay of 0 keeps a read that is pending.
    void schedulePermissionBridgeRefresh(std::chrono::milliseconds delay);
    // One read's pending requests (every session's, oldest first).
    void handleNativePermissionBridgeRequests(const QList<NativePermissionBridgeRequest> &requests);

    // A Codex run asks to run a command or change files; declined at once when it belongs to no
    // conversation.
    void handleApprovalRequest(const AgentApprovalRequest &request, const QUuid &runID);
    // A run without the permission bridge ended saying it needs approval: the request the user can
    // allow, which runs its prompt again (the request's kind is a legacy retry).
    void registerLegacyRetry(const PendingPermissionRequest &request);
    // The window's runs were torn down: the bridge sessions' approvals and sightings go.
    void forgetBridgeSessions();

    // What the composer's permission card shows.
    bool hasActiveRunInCurrentContext() const;
    QString activePermissionPrompt() const;
    QString activePermissionCommand() const;
    // The status line's wait for the active request: the bridge's permission choice or the Codex
    // approval; none for a retry (its run has ended) or without a request.
    std::optional<QString> activeWaitingStatus() const;
    std::optional<PermissionEditPreview> activePermissionEditPreview() const;
    // The label of the "Allow once" button: a legacy retry runs the prompt again with full access.
    static QString allowOnceLabel(const std::optional<PendingPermissionRequest> &request);

    // Answers the request stored under the key, here or, when another window holds it, there;
    // nothing when no window holds one.
    void answerPermissionRequest(const QString &requestID, PermissionPromptChoice choice);

    // The composer's plan-mode button, and the mode shown outside plan mode.
    void togglePlanMode();
    ToolPermissionMode nonPlanPermissionMode() const;
    // The approval-mode menu, the one place the lasting approval mode is chosen: the mode becomes
    // current (leaving plan mode) and is the one plan mode returns to.
    void selectApprovalMode(ToolPermissionMode mode);

private:
    std::optional<KeyedPermissionRequest> activeKeyedPermissionRequest() const;
    void runPermissionBridgeRefresh(const TaskHandle &task);
    void buildEditPreview(const QString &requestID, const std::optional<QString> &projectPath);
    void writeBridgeResponse(
        const QString &requestID, const QString &bridgeSessionID, NativePermissionBridgeDecisionBehavior behavior);
    void resendLegacyPrompt(const PendingPermissionRequestKind::LegacyRetry &retry);
    bool hasRunsInFlight() const;
    void changed();

    PendingRequestsState &m_state;
    const Conversation &m_conversation;
    const RunActivity &m_activity;
    Runs &m_runs;
    Messages &m_messages;
    Session &m_session;
    Settings &m_settings;
    const Services &m_services;
    const ConversationContext &m_context;
    FollowUpController &m_followUps;
    const OtherWindows &m_otherWindows;
    QObject *m_window;
    // Follows the bridge's change notification from start-up on.
    std::unique_ptr<QObject> m_bridgeObserver;
};
