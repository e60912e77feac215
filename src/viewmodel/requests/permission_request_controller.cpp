#include "viewmodel/requests/permission_request_controller.h"

#include "model/message_text.h"
#include "model/uuid_text.h"
#include "platform/clock.h"
#include "runs/permission_edit_preview_builder.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/lookups/conversation_context.h"
#include "viewmodel/lookups/other_windows.h"
#include "viewmodel/lookups/peer_run_control.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/requests/follow_up_controller.h"
#include "viewmodel/requests/requests.h"
#include "viewmodel/requests/shared_requests.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds notificationReadDelay = 90ms;
constexpr std::chrono::milliseconds unmatchedReadInterval = 250ms;
constexpr int unmatchedReadSightings = 7; // re-read while a request was seen fewer times

const QString waitingForPermission = u"Waiting for permission choice..."_s;
const QString waitingForApproval = u"Waiting for approval..."_s;

QString previewSource(
    const QString &toolName, const std::optional<QString> &toolInputJSON, const std::optional<QString> &projectPath)
{
    // Absent and empty differ: the NUL cannot occur in a path, a tool name or JSON text.
    const auto part = [](const std::optional<QString> &text) { return text ? u"+"_s + *text : u"-"_s; };
    return toolName + QChar(0) + part(toolInputJSON) + QChar(0) + part(projectPath);
}

} // namespace

PermissionRequestController::PermissionRequestController(PendingRequestsState &state, const Conversation &conversation,
    const RunActivity &activity, Runs &runs, Messages &messages, Session &session, Settings &settings,
    const Services &services, const ConversationContext &context, FollowUpController &followUps,
    const OtherWindows &otherWindows, QObject *window)
    : m_state(state)
    , m_conversation(conversation)
    , m_activity(activity)
    , m_runs(runs)
    , m_messages(messages)
    , m_session(session)
    , m_settings(settings)
    , m_services(services)
    , m_context(context)
    , m_followUps(followUps)
    , m_otherWindows(otherWindows)
    , m_window(window)
{
    // The active request follows the conversation on screen.
    const auto onConversationChange = [this] { changed(); };
    const ConversationState &shown = m_conversation.state();
    shown.selectedThreadID.addListener(onConversationChange);
    shown.selectedThread.addListener(onConversationChange);
    shown.isComposingNewThread.addListener(onConversationChange);
    shown.activeComposingContextID.addListener(onConversationChange);
}

PermissionRequestController::~PermissionRequestController() = default;

void PermissionRequestController::changed()
{
    m_state.revision.set(m_state.revision.get() + 1);
}

QList<PermissionRequestController::KeyedPermissionRequest>
PermissionRequestController::sortedPendingPermissionRequests() const
{
    return SharedRequests::sortedByCreation(unresolvedPermissionRequests());
}

QHash<QString, PendingPermissionRequest> PermissionRequestController::unresolvedPermissionRequests() const
{
    return SharedRequests::withOtherWindows(
        m_state.pendingPermissionRequests, m_otherWindows, &PendingRequestsState::pendingPermissionRequests);
}

PeerRunControl *PermissionRequestController::peerHoldingPermissionRequest(const QString &requestID) const
{
    return SharedRequests::holder(requestID, m_otherWindows, &PendingRequestsState::pendingPermissionRequests);
}

std::optional<PermissionRequestController::KeyedPermissionRequest>
PermissionRequestController::activeKeyedPermissionRequest() const
{
    for (const KeyedPermissionRequest &entry : sortedPendingPermissionRequests()) {
        // A bridge request follows its run: asked in a new chat, it stays on show once the chat
        // becomes its thread, before the bridge is read again.
        const std::optional<QString> bridgeSessionID = entry.second.kind.bridgeSessionID();
        const std::optional<PendingPermissionTarget> runTarget
            = bridgeSessionID ? m_context.permissionTargetForBridgeSession(*bridgeSessionID) : std::nullopt;
        if (m_context.isOnScreen(runTarget.value_or(entry.second.target)))
            return entry;
    }
    return std::nullopt;
}

std::optional<QString> PermissionRequestController::activePermissionRequestID() const
{
    const std::optional<KeyedPermissionRequest> active = activeKeyedPermissionRequest();
    return active ? std::optional(active->first) : std::nullopt;
}

std::optional<PendingPermissionRequest> PermissionRequestController::activePermissionRequest() const
{
    const std::optional<KeyedPermissionRequest> active = activeKeyedPermissionRequest();
    return active ? std::optional(active->second) : std::nullopt;
}

void PermissionRequestController::clearAfterSignOut()
{
    PendingRequestsState &requests = m_state;
    requests.pendingPermissionRequests.clear();
    requests.permissionBridgeRetryCountByRequestID.clear();
    requests.pendingPlanInputRequests.clear();
    requests.pendingPlanExitRequests.clear();
    requests.recentPlanClarificationAnswersByTarget.clear();
    requests.planCompletionContextByRunID.clear();
    requests.revision.set(requests.revision.get() + 1);
}

void PermissionRequestController::dropRunPermissionRequests(const QUuid &runID)
{
    PendingRequestsState &requests = m_state;
    requests.pendingPermissionRequests.removeIf([&runID](const auto &entry) {
        const auto *approval = std::get_if<PendingPermissionRequestKind::CodexApproval>(&entry.value().kind.value);
        return approval && approval->runID == runID;
    });
    if (const std::optional<QString> session = m_runs.takePermissionBridgeSession(runID)) {
        requests.autoApprovedPermissionBridgeSessionIDs.remove(*session);
        requests.pendingPermissionRequests.removeIf(
            [&session](const auto &entry) { return entry.value().kind.bridgeSessionID() == session; });
        BackgroundJob::detached(
            [bridge = m_services.permissionBridge, session = *session] { bridge->removeSession(session); });
    }
    requests.editPreviewSourceByRequestID.removeIf(
        [&requests](const auto &entry) { return !requests.pendingPermissionRequests.contains(entry.key()); });
    changed();
}

void PermissionRequestController::reconcilePendingPermissionRequests()
{
    PendingRequestsState &requests = m_state;
    // The retries are rebuilt from the messages; a request of a run still at work (its bridge's or
    // its Codex approval) waits on, whichever conversation is shown.
    requests.pendingPermissionRequests.removeIf([](const auto &entry) {
        return std::holds_alternative<PendingPermissionRequestKind::LegacyRetry>(entry.value().kind.value);
    });
    requests.permissionBridgeRetryCountByRequestID.clear();
    requests.editPreviewSourceByRequestID.removeIf(
        [&requests](const auto &entry) { return !requests.pendingPermissionRequests.contains(entry.key()); });

    const auto unanswered = [](const ChatMessage &message, bool needsID) {
        const auto *permission = std::get_if<ChatMessage::PermissionRequest>(&message.displayKind);
        return permission && permission->requestID && !(needsID && permission->requestID->isEmpty())
            && !permission->resolved;
    };
    QList<qsizetype> indices;
    for (qsizetype index = 0; index < m_messages.list().size(); ++index) {
        if (unanswered(m_messages.list()[index], true))
            indices.append(index);
    }
    // Only the newest unanswered permission message stays; later indices are removed first.
    for (qsizetype position = indices.size() - 2; position >= 0; --position) {
        const qsizetype index = indices[position];
        m_messages.removeAt(index);
    }

    const QList<ChatMessage> &messages = m_messages.list();
    qsizetype found = -1;
    for (qsizetype index = messages.size() - 1; index >= 0; --index) {
        if (unanswered(messages[index], false)) {
            found = index;
            break;
        }
    }
    const std::optional<PendingPermissionTarget> target = m_context.currentPermissionTarget();
    if (found < 0 || !target) {
        changed();
        return;
    }
    // The prompt and mode of the nearest plain user message before it.
    QString prompt;
    std::optional<ChatExecutionMode> executionMode;
    for (qsizetype index = found - 1; index >= 0; --index) {
        const ChatMessage &message = messages[index];
        if (message.role != ChatMessage::Role::User || !std::holds_alternative<ChatMessage::Plain>(message.displayKind))
            continue;
        if (!executionMode)
            executionMode = message.executionMode;
        if (const QString text = message.text.trimmed(); !text.isEmpty()) {
            prompt = text;
            break;
        }
    }
    const ChatMessage &message = messages[found];
    const auto &permission = std::get<ChatMessage::PermissionRequest>(message.displayKind);
    PendingPermissionRequestKind::LegacyRetry retry;
    retry.prompt = prompt;
    retry.executionMode = executionMode.value_or(ChatExecutionMode::Standard);
    requests.pendingPermissionRequests.insert(*permission.requestID,
        PendingPermissionRequest{
            .messageID = message.id,
            .target = *target,
            .kind = { retry },
            .isResolved = false,
            .createdAt = message.timestamp.value_or(m_services.clock->now()),
            .command = permission.command,
            .requestedToolName = {},
            .toolInputJSON = std::nullopt,
            .editPreview = std::nullopt,
        });
    changed();
}

void PermissionRequestController::observePermissionBridge()
{
    BackgroundJob::detached([bridge = m_services.permissionBridge] { bridge->ensureDirectories(); });
    if (!m_bridgeObserver)
        m_bridgeObserver
            = m_services.permissionBridge->observeChanges([this] { permissionBridgeNotificationReceived(); });
    schedulePermissionBridgeRefresh(0ms);
}

void PermissionRequestController::stopObservingPermissionBridge()
{
    m_state.permissionBridgeRefreshTask.cancel();
    m_bridgeObserver.reset();
}

void PermissionRequestController::permissionBridgeNotificationReceived()
{
    schedulePermissionBridgeRefresh(notificationReadDelay);
}

void PermissionRequestController::schedulePermissionBridgeRefresh(std::chrono::milliseconds delay)
{
    TaskHandle &stored = m_state.permissionBridgeRefreshTask;
    if (delay == 0ms && stored.isRunning())
        return;
    if (delay != 0ms)
        stored.cancel();
    TaskHandle task = TaskHandle::start();
    task.waitOn(m_services.clock->singleShot(delay, m_window, [this, task] { runPermissionBridgeRefresh(task); }));
    stored = task;
}

void PermissionRequestController::runPermissionBridgeRefresh(const TaskHandle &task)
{
    if (task.isCancelled())
        return;
    BackgroundJob::run(
        m_window, [bridge = m_services.permissionBridge] { return bridge->loadPendingRequests(); },
        [this, task](QList<NativePermissionBridgeRequest> requests) {
            // The handle is released first, so a read the handler schedules stays pending.
            if (m_state.permissionBridgeRefreshTask == task)
                m_state.permissionBridgeRefreshTask = {};
            TaskHandle(task).finish();
            handleNativePermissionBridgeRequests(requests);
        });
}

void PermissionRequestController::handleNativePermissionBridgeRequests(
    const QList<NativePermissionBridgeRequest> &pending)
{
    PendingRequestsState &requests = m_state;
    QSet<QString> ids;
    for (const NativePermissionBridgeRequest &request : pending)
        ids.insert(request.id);
    requests.permissionBridgeRetryCountByRequestID.removeIf(
        [&ids](const auto &entry) { return !ids.contains(entry.key()); });
    requests.pendingPermissionRequests.removeIf(
        [&ids](const auto &entry) { return entry.value().kind.bridgeSessionID() && !ids.contains(entry.key()); });
    requests.editPreviewSourceByRequestID.removeIf(
        [&requests](const auto &entry) { return !requests.pendingPermissionRequests.contains(entry.key()); });

    bool needsRefresh = false;
    bool shown = false;
    for (const NativePermissionBridgeRequest &request : pending) {
        if (requests.autoApprovedPermissionBridgeSessionIDs.contains(request.bridgeSessionID)) {
            requests.pendingPermissionRequests.remove(request.id);
            writeBridgeResponse(request.id, request.bridgeSessionID, NativePermissionBridgeDecisionBehavior::allow);
            m_runs.commandAllowed(request.bridgeSessionID, request.command);
            continue;
        }
        const std::optional<PendingPermissionTarget> target
            = m_context.permissionTargetForBridgeSession(request.bridgeSessionID);
        if (!target) {
            // Another window's run, or a run that has not recorded its session yet.
            const int count = requests.permissionBridgeRetryCountByRequestID.value(request.id, 0) + 1;
            requests.permissionBridgeRetryCountByRequestID.insert(request.id, count);
            if (count < unmatchedReadSightings)
                needsRefresh = true;
            continue;
        }
        requests.permissionBridgeRetryCountByRequestID.remove(request.id);
        const std::optional<QString> projectPath = m_context.projectPathForPermissionTarget(*target);
        auto entry = requests.pendingPermissionRequests.find(request.id);
        if (entry == requests.pendingPermissionRequests.end()) {
            requests.pendingPermissionRequests.insert(request.id,
                PendingPermissionRequest{
                    .messageID = {},
                    .target = *target,
                    .kind = { PendingPermissionRequestKind::NativeBridge{ request.bridgeSessionID } },
                    .isResolved = false,
                    .createdAt = request.createdAt,
                    .command = request.command,
                    .requestedToolName = request.requestedToolName,
                    .toolInputJSON = request.toolInputJSON,
                    .editPreview = std::nullopt,
                });
        } else {
            entry->target = *target;
            entry->command = request.command;
            entry->requestedToolName = request.requestedToolName;
            entry->toolInputJSON = request.toolInputJSON;
        }
        buildEditPreview(request.id, projectPath);
        shown = true;
    }
    if (needsRefresh)
        schedulePermissionBridgeRefresh(unmatchedReadInterval);
    if (shown)
        m_session.showStatus(waitingForPermission);
    if (pending.isEmpty() && !hasRunsInFlight() && requests.pendingPermissionRequests.isEmpty()
        && m_session.state().statusText.get() == waitingForPermission)
        m_session.showStatus(u"Ready"_s);
    changed();
}

void PermissionRequestController::buildEditPreview(const QString &requestID, const std::optional<QString> &projectPath)
{
    const auto entry = m_state.pendingPermissionRequests.constFind(requestID);
    if (entry == m_state.pendingPermissionRequests.cend())
        return;
    const QString source = previewSource(entry->requestedToolName, entry->toolInputJSON, projectPath);
    QHash<QString, QString> &sources = m_state.editPreviewSourceByRequestID;
    if (sources.value(requestID) == source && sources.contains(requestID))
        return; // built from these inputs already, or being built
    sources.insert(requestID, source);
    BackgroundJob::run(
        m_window,
        [toolName = entry->requestedToolName, input = entry->toolInputJSON, projectPath] {
            return PermissionEditPreviews::buildPermissionEditPreview(toolName, input, projectPath);
        },
        [this, requestID, source](std::optional<PermissionEditPreview> preview) {
            auto current = m_state.pendingPermissionRequests.find(requestID);
            if (current == m_state.pendingPermissionRequests.end()
                || m_state.editPreviewSourceByRequestID.value(requestID) != source)
                return;
            if (current->editPreview == preview)
                return;
            current->editPreview = std::move(preview);
            changed();
        });
}

void PermissionRequestController::writeBridgeResponse(
    const QString &requestID, const QString &bridgeSessionID, NativePermissionBridgeDecisionBehavior behavior)
{
    BackgroundJob::detached([bridge = m_services.permissionBridge, requestID, bridgeSessionID, behavior] {
        bridge->writeResponse(requestID, bridgeSessionID, behavior);
    });
}

void PermissionRequestController::handleApprovalRequest(const AgentApprovalRequest &request, const QUuid &runID)
{
    std::optional<PendingPermissionTarget> target = m_context.permissionTargetForRun(runID);
    if (!target)
        target = m_context.currentPermissionTarget();
    if (!target) {
        m_services.codex->respondToApproval(runID, request.id, PermissionPromptChoice::Deny);
        return;
    }
    const QString command = request.reason ? request.summary + u" ("_s + *request.reason + u')' : request.summary;
    const QString toolName = request.kind == AgentApprovalRequest::Kind::FileChange ? u"apply_patch"_s : u"shell"_s;
    const QString key = UuidText::random();
    m_state.pendingPermissionRequests.insert(key,
        PendingPermissionRequest{
            .messageID = {},
            .target = *target,
            .kind = { PendingPermissionRequestKind::CodexApproval{ runID, request.id, request.itemID } },
            .isResolved = false,
            .createdAt = m_services.clock->now(),
            .command = command,
            .requestedToolName = toolName,
            .toolInputJSON = request.detailJSON,
            .editPreview = std::nullopt,
        });
    buildEditPreview(key, m_context.projectPathForRun(runID));
    m_session.showStatus(waitingForApproval);
    changed();
}

void PermissionRequestController::registerLegacyRetry(const PendingPermissionRequest &request)
{
    m_state.pendingPermissionRequests.insert(UuidText::random(), request);
    changed();
}

void PermissionRequestController::forgetBridgeSessions()
{
    m_state.autoApprovedPermissionBridgeSessionIDs.clear();
    m_state.permissionBridgeRetryCountByRequestID.clear();
}

bool PermissionRequestController::hasActiveRunInCurrentContext() const
{
    // A run of the selected thread in another window counts too.
    return m_context.peerRunOfSelectedThread() || m_context.hasActiveRunInCurrentContext();
}

QString PermissionRequestController::activePermissionPrompt() const
{
    static const QString command = u"Do you want to allow this command?"_s;
    static const QString fileChanges = u"Do you want to allow these file changes?"_s;
    const std::optional<PendingPermissionRequest> request = activePermissionRequest();
    if (!request)
        return command;
    if (request->editPreview)
        return fileChanges;
    const QString tool = request->requestedToolName.toLower();
    for (const QLatin1StringView word :
        { "apply_patch"_L1, "edit"_L1, "write"_L1, "multiedit"_L1, "notebookedit"_L1, "update"_L1 }) {
        if (tool.contains(word))
            return fileChanges;
    }
    return command;
}

QString PermissionRequestController::activePermissionCommand() const
{
    const std::optional<PendingPermissionRequest> request = activePermissionRequest();
    return request ? request->command : QString();
}

std::optional<QString> PermissionRequestController::activeWaitingStatus() const
{
    const std::optional<PendingPermissionRequest> request = activePermissionRequest();
    if (!request)
        return std::nullopt;
    if (request->kind.bridgeSessionID())
        return waitingForPermission;
    if (std::holds_alternative<PendingPermissionRequestKind::CodexApproval>(request->kind.value))
        return waitingForApproval;
    return std::nullopt;
}

std::optional<PermissionEditPreview> PermissionRequestController::activePermissionEditPreview() const
{
    const std::optional<PendingPermissionRequest> request = activePermissionRequest();
    return request ? request->editPreview : std::nullopt;
}

QString PermissionRequestController::allowOnceLabel(const std::optional<PendingPermissionRequest> &request)
{
    if (request && std::holds_alternative<PendingPermissionRequestKind::LegacyRetry>(request->kind.value))
        return u"Retry with full access"_s;
    return u"Allow once"_s;
}

bool PermissionRequestController::hasRunsInFlight() const
{
    const RunActivityState &activity = m_activity.state();
    return !activity.activeThreadIDs.get().isEmpty() || !activity.pendingRunByComposingContext.isEmpty();
}

void PermissionRequestController::answerPermissionRequest(const QString &requestID, PermissionPromptChoice choice)
{
    // A request another window holds (its run's prompt, shown here too) is answered there; this
    // window only redraws.
    if (!m_state.pendingPermissionRequests.contains(requestID)) {
        if (PeerRunControl *holder = peerHoldingPermissionRequest(requestID)) {
            holder->answerPermissionRequest(requestID, choice);
            changed();
        }
        return;
    }
    const PendingPermissionRequest request = m_state.pendingPermissionRequests.take(requestID);
    m_state.editPreviewSourceByRequestID.remove(requestID);
    changed();
    if (request.isResolved)
        return;
    if (!request.messageID.isEmpty())
        m_messages.remove(request.messageID);

    if (const auto *bridge = std::get_if<PendingPermissionRequestKind::NativeBridge>(&request.kind.value)) {
        // The rest of this bridge session is allowed without asking; the window's mode stays.
        if (choice == PermissionPromptChoice::AllowForSession)
            m_state.autoApprovedPermissionBridgeSessionIDs.insert(bridge->bridgeSessionID);
        writeBridgeResponse(requestID, bridge->bridgeSessionID,
            choice == PermissionPromptChoice::Deny ? NativePermissionBridgeDecisionBehavior::deny
                                                   : NativePermissionBridgeDecisionBehavior::allow);
        if (choice != PermissionPromptChoice::Deny)
            m_runs.commandAllowed(bridge->bridgeSessionID, request.command);
        m_session.showStatus(hasRunsInFlight() ? u"Running Claude CLI..."_s : u"Ready"_s);
        return;
    }
    if (const auto *approval = std::get_if<PendingPermissionRequestKind::CodexApproval>(&request.kind.value)) {
        // The Codex session's own "for this session" acceptance; the window's mode stays.
        m_services.codex->respondToApproval(approval->runID, approval->approvalRequestID, choice);
        if (choice != PermissionPromptChoice::Deny && approval->itemID)
            m_runs.commandAllowed(approval->runID, *approval->itemID);
        m_session.showStatus(hasRunsInFlight() ? u"Running Codex CLI..."_s : u"Ready"_s);
        return;
    }
    const auto &retry = std::get<PendingPermissionRequestKind::LegacyRetry>(request.kind.value);
    if (choice == PermissionPromptChoice::Deny) {
        if (!hasRunsInFlight())
            m_session.showStatus(u"Ready"_s);
        return;
    }
    if (retry.prompt.trimmed().isEmpty()) {
        m_session.showStatus(u"Ready"_s);
        return;
    }
    resendLegacyPrompt(retry);
}

void PermissionRequestController::resendLegacyPrompt(const PendingPermissionRequestKind::LegacyRetry &retry)
{
    // Both allowing answers run the prompt again once with full access (the button says so); the
    // window's permission mode stays as it is.
    QueuedFollowUp followUp;
    followUp.prompt = retry.prompt;
    followUp.permissionOverride = ToolPermissionMode::FullAccess;
    followUp.sessionID = retry.sessionID;
    followUp.projectPath = retry.projectPath;
    followUp.includeUserMessage = false;
    followUp.executionMode = retry.executionMode;
    m_followUps.deliverQueuedFollowUp(followUp);
}

void PermissionRequestController::togglePlanMode()
{
    m_settings.togglePlanMode();
}

void PermissionRequestController::selectApprovalMode(ToolPermissionMode mode)
{
    m_settings.selectApprovalMode(mode);
}

ToolPermissionMode PermissionRequestController::nonPlanPermissionMode() const
{
    return m_settings.nonPlanPermissionMode();
}
