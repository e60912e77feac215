#include "viewmodel/flows/run_finish_controller.h"

#include "model/answer_identity.h"
#include "model/message_text.h"
#include "model/plain_text.h"
#include "model/uuid_text.h"
#include "platform/chat_completion_notification_center.h"
#include "platform/clock.h"
#include "runs/run_failure_text.h"
#include "runs/usage_limit_text.h"
#include "viewmodel/accounts/account_switch_controller.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/flows/post_run_refresh.h"
#include "viewmodel/flows/run_cleanup_controller.h"
#include "viewmodel/git/run_diff_controller.h"
#include "viewmodel/lookups/conversation_context.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/requests/permission_request_controller.h"
#include "viewmodel/requests/plan_request_controller.h"
#include "viewmodel/requests/requests.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/signin/auth_controller.h"
#include "viewmodel/sound/sound_requests.h"
#include "viewmodel/threads/threads.h"

using namespace Qt::StringLiterals;

namespace {

// The sentence a failed run leaves in its conversation.
QString failureMessage(AIProvider provider, const RunError &error)
{
    const auto *failed = std::get_if<AgentCLIError>(&error);
    const bool notLoggedIn = failed && failed->kind == AgentCLIError::Kind::NotLoggedIn
        && failed->cli == (usesCodexCLI(provider) ? AgentCLI::Codex : AgentCLI::Claude);
    switch (provider) {
    case AIProvider::Claude:
        if (notLoggedIn)
            return u"Claude sign-in expired. Sign back in to keep going in this thread.\n\n"_s + failed->detail;
        break;
    case AIProvider::Kimi:
        if (notLoggedIn)
            return u"Kimi Code authentication failed. Check your membership API key in Settings.\n\n"_s
                + failed->detail;
        break;
    case AIProvider::KimiModal: {
        const QString lead
            = u"Kimi K3 Modal failed. Check both Modal credentials using the gear in the model selector.\n\n"_s;
        // The hosted route's sign-in failure is about the Modal credentials, not a Codex login.
        if (notLoggedIn)
            return lead + failed->detail;
        return lead + localizedDescription(error);
    }
    case AIProvider::Codex:
        if (notLoggedIn)
            return u"Codex authentication failed. Run `codex login` in Terminal, then refresh the connection in "
                   "Settings.\n\n"_s
                + failed->detail;
        break;
    }
    return localizedDescription(error);
}

} // namespace

RunFinishController::RunFinishController(const RunFlow &flow, const Context &use)
    : m_use{ flow, use }
{ }

void RunFinishController::finishRun(const RunCompletion &started, const RunOutcome &outcome)
{
    const QUuid &runID = started.runID;
    if (!m_use.runs.endTask(runID))
        return; // cancelled, or finished already
    const RunCompletion completion = currentCompletion(started);
    const Run *run = m_use.runs.run(runID);

    const std::optional<QString> sessionID
        = PlainText::nonBlankTrimmed(run->pendingRunSessionID ? run->pendingRunSessionID
                : run->activeAgentRun                         ? run->activeAgentRun->sessionID
                                                              : std::nullopt);
    const bool nativeBridge = run->permissionBridgeMode == ClaudeCLIService::PermissionBridgeMode::NativeMCP;
    const std::optional<QString> assistantMessageID = run->pendingAssistantMessageID;
    const bool limited = isUsageLimitedRun(runID, outcome);
    const ConversationState &conversation = m_use.conversation.state();
    const bool onScreen = completion.threadID ? conversation.selectedThreadID.get() == completion.threadID
                                              : conversation.isComposingNewThread.get() && completion.composingContextID
            && conversation.activeComposingContextID.get() == completion.composingContextID;

    if (!outcome) {
        finishFailedRun(completion, outcome.error(), limited, onScreen, sessionID, nativeBridge);
        return;
    }

    m_use.auth.clearProviderNeedsAuth(completion.provider);
    if (const auto &challenge = m_use.session.state().providerAuthChallenge.get();
        challenge && challenge->provider == completion.provider)
        m_use.auth.dismissProviderAuthChallenge();
    const QString &finalText = *outcome;
    const bool keepContext = completion.startedWhileComposingNewThread && completion.composingContextID;

    if (onScreen) {
        if (!nativeBridge
            && registerLegacyPermissionRetry(
                finalText, completion.pendingPrompt.value_or(QString()), completion.permissionMode, runID, sessionID)) {
            m_use.diffs.finalizeRunFileEdits(
                runID, AgentRunStatus::Failed, finalText, finalText, completion.composingContextID);
            m_use.cleanup.cleanUpRun(runID, keepContext);
            settleHandoff(completion, sessionID, std::nullopt);
            m_use.session.showStatus(u"Waiting for permission choice..."_s);
            switchAccountIfLimited(limited, completion);
            return;
        }
        m_use.session.showStatus(completion.threadID ? u"Refreshing thread..."_s : u"Finding new thread..."_s);
    }

    m_use.diffs.finalizeRunFileEdits(
        runID, AgentRunStatus::Completed, finalText, std::nullopt, completion.composingContextID);
    m_use.requests.plans().schedulePlanImplementationIfNeeded(runID, completion.permissionMode);

    const QString answer = finalText.trimmed();
    if (const std::optional<QString> key
        = AnswerIdentity::completionThreadKey(completion.threadID, sessionID, completion.composingContextID);
        key && !answer.isEmpty()) {
        const QString title
            = completionNotificationTitle(completion.threadID, sessionID, completion.composingContextID);
        const QString identity = AnswerIdentity::messageIdentityKey(assistantMessageID, sessionID, answer);
        m_use.sounds.playCompletionChime(identity);
        postCompletionNotification(*key, title, identity, answer);
    }

    const std::optional<RunHandoff> handoff = m_use.activity.handoff(runID);
    std::optional<QString> completedThread
        = handoff && handoff->successorThreadID ? handoff->successorThreadID : completion.threadID;
    if (!completedThread && m_use.activity.threadOfRun(runID).has_value())
        completedThread = m_use.activity.threadOfRun(runID).value_or(QString());
    if (completedThread)
        m_use.refresh.markThreadCompleted(*completedThread);

    m_use.cleanup.cleanUpRun(runID, keepContext);
    m_use.refresh.rebuildThreadList({ .modifiedSince = m_use.refresh.threadVisibilityCutoffDate(),
        .sessionID = sessionID,
        .provider = completion.provider,
        .threadID = completion.threadID,
        .startedInComposingContext = completion.startedWhileComposingNewThread,
        .composingContextID = completion.composingContextID,
        .runID = runID,
        .projectPath = completion.projectPath,
        .alreadyCompletedThreadID = completedThread });
    switchAccountIfLimited(limited, completion);
}

void RunFinishController::finishFailedRun(const RunCompletion &completion, const RunError &error, bool limited,
    bool onScreen, const std::optional<QString> &sessionID, bool nativeBridge)
{
    const QUuid &runID = completion.runID;
    const bool handoffNewSession = handoffProducedNewSession(runID, sessionID);
    const std::optional<QString> signInDetail = signInExpiredMessage(completion.provider, error);
    const QString message = failureMessage(completion.provider, error);
    // A CLI that cannot reach its API writes the error as the run's answer: the card already says
    // what the notice would, and says it once.
    const bool answerTellsFailure = [&] {
        const Run *run = m_use.runs.run(runID);
        const QString failure = MessageText::lowercasedWithoutWhitespace(message);
        return run && run->activeAgentRun && !failure.isEmpty()
            && MessageText::lowercasedWithoutWhitespace(run->activeAgentRun->finalSummary) == failure;
    }();
    const bool planExit
        = completion.permissionMode == ToolPermissionMode::Plan && RunFailureText::isExitPlanModeToolName(message);
    if (planExit) {
        m_use.diffs.finalizeRunFileEdits(
            runID, AgentRunStatus::Completed, std::nullopt, std::nullopt, completion.composingContextID);
    } else {
        m_use.diffs.finalizeRunFileEdits(
            runID, AgentRunStatus::Failed, std::nullopt, message, completion.composingContextID);
    }
    m_use.requests.plans().schedulePlanImplementationIfNeeded(runID, completion.permissionMode);
    const ChatExecutionMode executionMode = m_use.runs.state().runs.value(runID).executionMode;
    const bool retryRegistered = onScreen && !nativeBridge
        && registerLegacyPermissionRetry(
            message, completion.pendingPrompt.value_or(QString()), completion.permissionMode, runID, sessionID);

    // A failed new chat whose agent began a session keeps it, with its messages: the next message
    // continues that conversation, under the failed one, instead of starting another session.
    m_use.cleanup.cleanUpRun(runID, sessionID.has_value());
    if (signInDetail) {
        m_use.auth.presentProviderAuthChallenge(completion.provider, ProviderAuthChallenge::Origin::Send, *signInDetail,
            completion.pendingPrompt.value_or(QString()));
    }
    if (handoffNewSession) {
        settleHandoff(completion, sessionID, std::nullopt);
    } else {
        m_use.activity.endHandoff(runID);
    }
    if (planExit) {
        m_use.requests.plans().schedulePlanImplementation(runID, executionMode);
        m_use.session.showStatus(u"Finalizing plan..."_s);
        switchAccountIfLimited(limited, completion);
        return;
    }
    if (retryRegistered) {
        m_use.session.showStatus(u"Waiting for permission choice..."_s);
        switchAccountIfLimited(limited, completion);
        return;
    }
    if (onScreen && !answerTellsFailure) {
        ChatMessage notice;
        notice.id = UuidText::random();
        notice.role = ChatMessage::Role::System;
        notice.text = message;
        notice.timestamp = m_use.services.clock->now();
        m_use.messages.append(notice);
        if (completion.composingContextID)
            m_use.conversation.setComposingMessages(*completion.composingContextID, m_use.messages.list());
    }
    // A sign-in problem says so; the challenge on screen tells the rest.
    m_use.session.showStatus(
        providerDisplayName(completion.provider) + (signInDetail ? u" sign-in required"_s : u" command failed"_s));
    switchAccountIfLimited(limited, completion);
}

RunCompletion RunFinishController::currentCompletion(const RunCompletion &started) const
{
    // A new chat whose session was listed while it ran was handed to that thread: it ends as a run
    // of the thread, and its chat (gone by now) is neither shown nor refilled.
    if (started.threadID || !started.composingContextID || m_use.activity.composingContextOfRun(started.runID)
        || !m_use.activity.threadOfRun(started.runID).has_value())
        return started;
    RunCompletion completion = started;
    completion.threadID = m_use.activity.threadOfRun(started.runID).value_or(QString());
    completion.composingContextID.reset();
    completion.startedWhileComposingNewThread = false;
    return completion;
}

void RunFinishController::settleHandoff(const RunCompletion &completion, const std::optional<QString> &sessionID,
    const std::optional<QString> &completedThreadID)
{
    if (m_use.activity.handoff(completion.runID) && sessionID) {
        m_use.refresh.rebuildThreadList({ .modifiedSince = m_use.refresh.threadVisibilityCutoffDate(),
            .sessionID = sessionID,
            .provider = completion.provider,
            .threadID = completion.threadID,
            .startedInComposingContext = completion.startedWhileComposingNewThread,
            .composingContextID = completion.composingContextID,
            .runID = completion.runID,
            .projectPath = completion.projectPath,
            .alreadyCompletedThreadID = completedThreadID });
        return;
    }
    m_use.activity.endHandoff(completion.runID);
}

void RunFinishController::switchAccountIfLimited(bool limited, const RunCompletion &completion)
{
    if (limited)
        m_use.accounts.switchOnLimitReached(completion.provider, completion.pendingPrompt);
}

bool RunFinishController::isUsageLimitedRun(const QUuid &runID, const RunOutcome &outcome)
{
    if (const Run *run = m_use.runs.run(runID); run && run->reportedUsageLimit)
        return true;
    if (!outcome) {
        const QString description = localizedDescription(outcome.error());
        return UsageLimitText::isUsageLimitMessage(description + u' ' + description);
    }
    return false;
}

std::optional<QString> RunFinishController::signInExpiredMessage(AIProvider provider, const RunError &error)
{
    const AgentCLI cli = usesCodexCLI(provider) ? AgentCLI::Codex : AgentCLI::Claude;
    if (const auto *failed = std::get_if<AgentCLIError>(&error);
        failed && failed->cli == cli && failed->kind == AgentCLIError::Kind::NotLoggedIn)
        return failed->detail;
    return std::nullopt;
}

bool RunFinishController::handoffProducedNewSession(const QUuid &runID, const std::optional<QString> &sessionID) const
{
    const std::optional<RunHandoff> handoff = m_use.activity.handoff(runID);
    if (!handoff)
        return false;
    const std::optional<QString> session = PlainText::nonBlankTrimmed(sessionID);
    return session && *session != handoff->predecessorThreadID;
}

QString RunFinishController::completionNotificationTitle(const std::optional<QString> &threadID,
    const std::optional<QString> &sessionID, const std::optional<QUuid> &composingContextID) const
{
    const QList<ClaudeThreadFolder> &folders = m_use.threads.state().folders.get();
    const auto listed
        = [&folders](
              const std::function<bool(const ClaudeThreadSummary &)> &matches) -> std::optional<ClaudeThreadSummary> {
        for (const ClaudeThreadFolder &folder : folders) {
            for (const ClaudeThreadSummary &thread : folder.threads) {
                if (matches(thread))
                    return thread;
            }
        }
        return std::nullopt;
    };
    if (threadID) {
        if (const auto thread = listed([&](const ClaudeThreadSummary &t) { return t.id == *threadID; }))
            return thread->title;
    }
    if (const std::optional<QString> session = PlainText::nonBlankTrimmed(sessionID)) {
        std::optional<ClaudeThreadSummary> found = listed([&](const ClaudeThreadSummary &t) {
            return t.sessionID == *session && t.kind == ClaudeThreadKind::Primary;
        });
        if (!found)
            found = listed([&](const ClaudeThreadSummary &t) { return t.sessionID == *session; });
        if (!found) {
            if (const auto &selected = m_use.conversation.state().selectedThread.get();
                selected && selected->sessionID == *session)
                found = selected;
        }
        if (found)
            return found->title;
    }
    if (composingContextID) {
        const auto row
            = m_use.conversation.state().pendingSidebarThreadByComposingContext.constFind(*composingContextID);
        if (row != m_use.conversation.state().pendingSidebarThreadByComposingContext.cend())
            return row->title;
    }
    if (const auto &selected = m_use.conversation.state().selectedThread.get())
        return selected->title;
    return u"Corvane"_s;
}

void RunFinishController::postCompletionNotification(
    const QString &threadKey, const QString &title, const QString &identity, const QString &text)
{
    if (m_use.services.completionNotifications)
        m_use.services.completionNotifications->notifyCompletion(threadKey, title, identity, text);
}

bool RunFinishController::registerLegacyPermissionRetry(const QString &finalText, const QString &prompt,
    ToolPermissionMode mode, const QUuid &runID, const std::optional<QString> &sessionID)
{
    if ((mode != ToolPermissionMode::Ask && mode != ToolPermissionMode::Auto)
        || !RunFailureText::mentionsApprovalNeeded(finalText))
        return false;
    std::optional<QString> command = RunFailureText::approvalCommandLine(finalText);
    if (!command)
        command = lastCommandFromRunLog(runID);
    if (!command)
        command = lastToolCallCommand();
    std::optional<PendingPermissionTarget> target = m_use.context.permissionTargetForRun(runID);
    if (!target)
        target = m_use.context.currentPermissionTarget();
    if (!target)
        return false;

    const Run *run = m_use.runs.run(runID);
    const bool known = run != nullptr;
    std::optional<QString> projectPath = known ? run->projectPath : std::nullopt;
    if (!projectPath) {
        if (const auto &thread = m_use.conversation.state().selectedThread.get())
            projectPath = thread->projectPath;
        else
            projectPath = m_use.conversation.state().activeFolderProjectPath.get();
    }
    const ChatExecutionMode executionMode = known ? run->executionMode : ChatExecutionMode::Standard;

    PendingPermissionRequest request;
    request.target = *target;
    request.kind.value = PendingPermissionRequestKind::LegacyRetry{ prompt, PlainText::nonBlankTrimmed(sessionID),
        projectPath, executionMode };
    request.createdAt = m_use.services.clock->now();
    request.command = command.value_or(QString());
    m_use.requests.permissions().registerLegacyRetry(request);
    return true;
}

std::optional<QString> RunFinishController::lastCommandFromRunLog(const QUuid &runID) const
{
    const Run *run = m_use.runs.run(runID);
    if (!run || !run->activeAgentRun)
        return std::nullopt;
    const QList<AgentRunLogEntry> &entries = run->activeAgentRun->logEntries;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->kind != AgentRunLogKind::Command)
            continue;
        const QString text = it->text.trimmed();
        if (text.isEmpty())
            continue;
        const QString lowered = text.toLower();
        if (lowered.contains("claude"_L1) && lowered.contains("--output-format"_L1)
            && lowered.contains("--permission-mode"_L1))
            continue; // the application's own start of the agent
        return text;
    }
    return std::nullopt;
}

std::optional<QString> RunFinishController::lastToolCallCommand() const
{
    const QList<ChatMessage> &messages = m_use.messages.list();
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        const auto *tool = std::get_if<ChatMessage::ToolCall>(&it->displayKind);
        if (tool && !tool->command.trimmed().isEmpty())
            return tool->command;
    }
    return std::nullopt;
}
