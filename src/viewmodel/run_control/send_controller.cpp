#include "viewmodel/run_control/send_controller.h"

#include "model/agent_activity_label.h"
#include "model/path_text.h"
#include "model/tool_permission_mode.h"
#include "platform/clock.h"
#include "runs/hosted_route.h"
#include "runs/run_prompt.h"
#include "runs/thread_titles.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/git/run_diff_controller.h"
#include "viewmodel/git/source_control.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/requests/permission_request_controller.h"
#include "viewmodel/run_control/run_cleanup_controller.h"
#include "viewmodel/run_control/run_finish_controller.h"
#include "viewmodel/run_views/conversation_context.h"
#include "viewmodel/run_views/message_views.h"
#include "viewmodel/run_views/peer_run_control.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/services.h"
#include "viewmodel/services/stream_event_buffer.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/sound/sound_requests.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/transcripts/transcript_sync_controller.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

bool isAuthenticated(const Session &session)
{
    return std::holds_alternative<ClaudeAuth::Authenticated>(session.state().authState.get());
}

QString runningStatus(AIProvider provider)
{
    switch (provider) {
    case AIProvider::Kimi:
        return u"Running Kimi Code..."_s;
    case AIProvider::KimiModal:
        return u"Running Kimi K3 Modal..."_s;
    case AIProvider::Codex:
        return u"Running Codex..."_s;
    case AIProvider::Claude:
        break;
    }
    return u"Running Claude CLI..."_s;
}

// Why a run cannot start in the chat's project folder, as the status line says it; absent for an
// existing folder. An agent works only in the folder the user sees for the chat: without one it
// would run in the application's own working folder, and a folder moved or deleted since its
// history was written would send it there too.
std::optional<QString> unusableProjectFolderText(const QString &projectPath)
{
    if (projectPath.isEmpty())
        return u"Choose a project folder for this chat first."_s;
    if (!QFileInfo(projectPath).isDir()) {
        return u"The folder %1 is missing. Choose another project for this chat."_s.arg(
            PathText::abbreviatingHome(projectPath, QDir::homePath()));
    }
    return std::nullopt;
}

QList<ChatMessage::SelectedSkill> selectedSkillsForMessage(const QList<SkillLibraryItem> &skills)
{
    QList<ChatMessage::SelectedSkill> selected;
    for (const SkillLibraryItem &skill : skills)
        selected.append({ skill.id, skill.slug, skill.displayName });
    return selected;
}

} // namespace

SendController::SendController(Runs &runs, Conversation &conversation, RunActivity &activity, SoundRequests &sounds,
    Messages &messages, Session &session, const Services &services, PermissionRequestController &permissions,
    TranscriptSyncController &transcripts, Threads &threads, const SourceControl &git, Settings &settings,
    ThreadMetadata &metadata, RunDiffController &diffs, RunFinishController &finish, RunCleanupController &cleanup,
    const MessageViews &views, const ConversationContext &context, ComposerController &composer)
    : m_runs(runs)
    , m_conversation(conversation)
    , m_activity(activity)
    , m_sounds(sounds)
    , m_messages(messages)
    , m_session(session)
    , m_services(services)
    , m_permissions(permissions)
    , m_transcripts(transcripts)
    , m_threads(threads)
    , m_composer(composer)
    , m_git(git)
    , m_settings(settings)
    , m_metadata(metadata)
    , m_diffs(diffs)
    , m_finish(finish)
    , m_cleanup(cleanup)
    , m_views(views)
    , m_context(context)
{ }

void SendController::sendFromComposer()
{
    if (!isAuthenticated(m_session))
        return;
    const ComposerSubmission submission = m_composer.submission();
    const QString displayPrompt = submission.text.trimmed();
    const QString prompt = QString(submission.text).remove(QChar(0xFFFC)).trimmed();
    // A message needs words: attachments alone send nothing (the Send button is off then too).
    if (prompt.isEmpty())
        return;

    SendMessageRequest request;
    request.prompt = prompt;
    request.clearComposer = true;
    request.includeUserMessage = true;
    request.displayPrompt = displayPrompt;
    request.submittedComposerText = submission.text;
    for (const AttachmentItem &attachment : submission.attachments) {
        request.attachmentPaths.append(attachment.url.toLocalFile());
        request.attachmentIDsToClear.insert(attachment.id);
    }
    request.selectedSkills = submission.selectedSkills;
    for (const SkillLibraryItem &skill : submission.selectedSkills)
        request.selectedSkillIDsToClear.insert(skill.id);

    const ConversationState &conversation = m_conversation.state();
    const bool firstMessageOfNewChat
        = conversation.isComposingNewThread.get() && m_messages.list().isEmpty() && !hasActiveRunInCurrentContext();
    if (!firstMessageOfNewChat)
        m_sounds.playCue(u"messageSend"_s, 1.0);

    const std::optional<QString> contextKey = m_conversation.currentComposerContextKey();
    request.executionMode = contextKey && m_metadata.state().gauntletEnabledContextKeys.get().contains(*contextKey)
        ? ChatExecutionMode::Gauntlet
        : ChatExecutionMode::Standard;
    sendMessage(request);
}

void SendController::stopFromComposer()
{
    const std::optional<QUuid> runID = m_context.currentRunID();
    if (!runID) {
        // The thread on screen may run in another window: that window stops it.
        if (const auto peerRun = m_context.peerRunOfSelectedThread()) {
            m_sounds.playCue(u"runStopped"_s, 1.0);
            peerRun->owner->cancelRun(peerRun->runID, false);
        }
        return;
    }
    m_sounds.playCue(u"runStopped"_s, 1.0);
    m_cleanup.cancelRun(*runID, false);
}

void SendController::sendMessage(const SendMessageRequest &request)
{
    const ConversationState &conversation = m_conversation.state();
    const SessionState &session = m_session.state();

    // Refusals without a word.
    if (!isAuthenticated(m_session) || request.prompt.trimmed().isEmpty())
        return;
    if (conversation.isComposingNewThread.get())
        m_conversation.ensureComposingContext();

    // A thread still loading keeps the send until it has loaded.
    const std::optional<QString> &selectedThreadID = conversation.selectedThreadID.get();
    if (selectedThreadID && conversation.loadingThreadID.get() == selectedThreadID
        && conversation.selectedThreadLoadTask) {
        if (!m_deferredThreadSend) {
            m_deferredThreadSend = DeferredThreadSend{ *selectedThreadID, request };
            m_session.showStatus(u"Finishing loading this thread\u2026"_s);
        }
        return;
    }

    std::optional<QString> sessionID = nonBlank(request.resumeSessionID ? request.resumeSessionID : currentSessionID());
    const std::optional<ClaudeThreadSummary> target = threadSummaryForSend(sessionID);
    std::optional<QUuid> composingContextID;
    if (target) {
        // A thread runs one run at a time, in whichever window of the process started it.
        if (runIDForThread(target->id) || m_activity.runsElsewhere(target->id))
            return;
    } else {
        composingContextID = m_conversation.ensureComposingContext();
        if (m_activity.runOfComposingContext(*composingContextID))
            return;
    }

    QString projectPath = request.projectPathOverride ? request.projectPathOverride->trimmed() : QString();
    if (projectPath.isEmpty())
        projectPath = target ? target->projectPath : m_conversation.currentProjectPath().value_or(QString());
    if (const std::optional<QString> problem = unusableProjectFolderText(projectPath)) {
        m_session.showStatus(*problem);
        return;
    }
    const bool targetSelected = isThreadSelected(target);
    const ClaudeModelOption option = m_settings.selectedModelOption();
    const QString modelArgument = option.cliArgument;
    const AIProvider provider = providerForModelID(option.id);

    bool handoff = false;
    if (target) {
        if (target->provider == provider) {
            if (!sessionID)
                sessionID = nonBlank(target->sessionID);
        } else if (target->kind == ClaudeThreadKind::Subagent) {
            m_session.showStatus(u"Subagent threads can't switch providers. Switch back to a "_s
                + providerDisplayName(target->provider) + u" model to continue."_s);
            return;
        } else {
            handoff = true;
            sessionID.reset();
        }
    }

    const bool gauntlet = request.executionMode == ChatExecutionMode::Gauntlet;
    const ClaudeEffort effort = gauntlet && !option.supportedEfforts.isEmpty()
        ? option.supportedEfforts.last()
        : m_settings.state().selectedEffort.get();
    const bool reasoningEnabled = gauntlet || isSelectedModelReasoningEnabled();
    std::optional<QString> effortArgument;
    if (!option.supportedEfforts.isEmpty() && !(isKimi(provider) && !reasoningEnabled))
        effortArgument = rawValue(effort);
    const ToolPermissionMode permissionMode
        = request.permissionOverride.value_or(m_settings.state().selectedPermissionMode.get());
    const bool computerUse = std::any_of(request.selectedSkills.cbegin(), request.selectedSkills.cend(),
                                 [](const SkillLibraryItem &skill) { return isComputerUseSlug(skill.slug); })
        || (target && threadUsedComputerUseSkill(*target));

    // Composed on the run's own thread (the skills' SKILL.md files are read there).
    RunPrompt::PromptParts prompt{ .text = request.prompt,
        .attachmentPaths = request.attachmentPaths,
        .skills = request.selectedSkills,
        .gauntlet = gauntlet };
    std::optional<QString> relayTarget;
    if (target && target->kind == ClaudeThreadKind::Subagent && !usesCodexCLI(provider))
        relayTarget = target->agentID.value_or(QString()).trimmed();
    if (handoff) {
        prompt.handoff = RunPrompt::PromptParts::Handoff{ target->id, target->provider,
            RunPrompt::handoffTranscript(threadMessages(*target)) };
    } else {
        prompt.relayTarget = relayTarget;
    }

    // The hosted routes' secrets are read on the run's own thread; whether they are stored is
    // known here.
    if (provider == AIProvider::Kimi && !session.isKimiConnected.get()) {
        m_session.showStatus(u"Add a Kimi API key in Settings to use Kimi models."_s);
        return;
    }
    if (provider == AIProvider::KimiModal && !session.isKimiModalConnected.get()) {
        m_session.showStatus(u"Use the gear beside Kimi K3 Modal to add both Modal credentials."_s);
        return;
    }

    // Accepted from here on: the run is registered completely before its task can report anything.
    const std::optional<QString> appendSystemPrompt
        = RunPrompt::approvalInstructionText(permissionMode, RunPrompt::inAppSystemPrompt());
    const std::optional<QString> bridgeSessionID = needsApprovalBridge(permissionMode) && !usesCodexCLI(provider)
        ? std::optional(uuidText(QUuid::createUuid()))
        : std::nullopt;
    if (request.includeUserMessage)
        m_settings.recordRecentModel(option.id);

    const QUuid runID = QUuid::createUuid();
    const QDateTime now = m_services.clock->now();
    Run run;
    run.runID = runID;
    run.executionMode = request.executionMode;
    run.isSubagentRelay = relayTarget.has_value();
    const bool startsNewThread = !target && conversation.isComposingNewThread.get();

    if (request.clearComposer) {
        m_composer.clearSentComposerInput(
            request.submittedComposerText, request.attachmentIDsToClear, request.selectedSkillIDsToClear);
    }

    if (target) {
        m_activity.startInThread(runID, target->id);
        m_threads.touchThreadInFolders(target->id);
    } else {
        m_activity.startInComposingContext(runID, *composingContextID);
        PendingSidebarThread row = conversation.pendingSidebarThreadByComposingContext.value(*composingContextID);
        if (row.id.isEmpty()) {
            row.id = u"pending-"_s + uuidText(*composingContextID);
            row.title = ThreadTitles::pendingThreadTitle(request.prompt);
            row.modelID = option.id;
            row.folderTitle = m_threads.folderTitleForProjectPath(projectPath);
            row.projectPath = projectPath;
        }
        row.composingContextID = *composingContextID;
        row.modifiedAt = now;
        m_conversation.registerPendingRow(*composingContextID, row);
    }
    run.projectPath = projectPath;
    run.provider = provider;
    m_threads.unhideFolder(projectPath);
    if (handoff) {
        const QString override = m_threads.state().threadTitleOverrides.value(target->id).trimmed();
        m_activity.startHandoff(runID, target->id, override.isEmpty() ? target->title : override);
    }

    // The run's entry exists from here on, so everything below can find it.
    m_runs.registerRun(run);
    m_diffs.recordRunDiffRef(runID, projectPath, false);
    m_git.startActiveRunRefreshLoop();
    m_threads.startPollingIfNeeded();
    m_session.showStatus(runningStatus(provider));

    if (request.includeUserMessage) {
        ChatMessage user;
        user.id = uuidText(QUuid::createUuid());
        user.role = ChatMessage::Role::User;
        user.text = request.displayPrompt.value_or(request.prompt);
        user.timestamp = now;
        user.attachmentPaths = request.attachmentPaths;
        user.selectedSkills = selectedSkillsForMessage(request.selectedSkills);
        if (effortArgument)
            user.reasoningEffort = effort;
        user.modelLabel = option.label;
        user.executionMode = request.executionMode;
        m_conversation.setSendLiftOff(ComposerSendLiftOff{ user.id, now });
        m_runs.setOptimisticUserMessage(runID, user);
        if (!handoff) {
            const std::optional<QString> threadKey = target ? std::optional(target->id) : sessionID;
            if (threadKey && !threadKey->isEmpty()) {
                m_metadata.recordMessagePresentationFallbacks(user, std::nullopt, *threadKey);
                if (composingContextID)
                    m_metadata.mirrorGauntletFlagToThread(u"draft:"_s + uuidText(*composingContextID), *threadKey);
            }
        }
        if (targetSelected) {
            m_messages.append(user);
        }
        if (composingContextID)
            m_conversation.appendToComposingContext(*composingContextID, user);
    }

    AgentRunRecord record;
    record.id = record.runID = uuidText(runID);
    record.messageID = uuidText(QUuid::createUuid());
    record.showsInlineChatDisplay = true;
    record.sessionID = sessionID;
    record.startedAt = now;
    record.status = AgentRunStatus::Running;
    record.currentActivity = AgentActivityLabel::Thinking;
    record.activityHistory = { AgentActivityLabel::Thinking };
    const RunFileTracking kept = m_runs.state().fileTrackingByRunID.value(runID);
    record.diffBaselineRef = nonBlank(kept.diffBaselineRef.value_or(QString()));
    record.diffFinalRef = nonBlank(kept.diffFinalRef.value_or(QString()));
    record.isPlanRun = permissionMode == ToolPermissionMode::Plan;
    record.modelProvider = provider;
    record.modelLabel = option.label;
    record.reasoningLabel = RunPrompt::runReasoningLabel(option, request.executionMode, reasoningEnabled, effort);
    record.reasoningTint = RunPrompt::runReasoningTint(option, effort, reasoningEnabled);

    ChatMessage card;
    card.id = record.messageID;
    card.role = ChatMessage::Role::Assistant;
    card.timestamp = now;
    card.displayKind = ChatMessage::AgentRun{ record };
    if (targetSelected) {
        m_messages.append(card);
    }
    if (composingContextID)
        m_conversation.appendToComposingContext(*composingContextID, card);

    std::shared_ptr<StreamEventBuffer> eventBuffer = m_runs.beginRecord(runID, record, sessionID, bridgeSessionID);
    if (bridgeSessionID)
        m_permissions.schedulePermissionBridgeRefresh(std::chrono::milliseconds(90));

    // The bridge the runners call, and the run task.
    StreamBridge bridge(composingContextID, std::move(eventBuffer));
    RunTaskInputs inputs;
    inputs.provider = provider;
    inputs.permissionMode = permissionMode;
    inputs.enableComputerUseMCP = computerUse;
    inputs.promptParts = std::move(prompt);
    inputs.resumeSessionID = sessionID;
    inputs.projectPath = projectPath;
    inputs.model = modelArgument.isEmpty() ? std::nullopt : std::optional(modelArgument);
    inputs.effort = effortArgument;
    inputs.runID = runID;
    inputs.appendSystemPrompt = appendSystemPrompt;
    inputs.permissionBridgeSessionID = bridgeSessionID;
    inputs.environmentOverrides = RunPrompt::relayEnvironment(relayTarget);
    if (provider == AIProvider::Kimi)
        inputs.hostedKimiModel = option;
    inputs.loadsKimiModalCredentials = provider == AIProvider::KimiModal;
    inputs.reasoningEnabled = reasoningEnabled;

    RunCompletion completion;
    completion.runID = runID;
    completion.threadID = target ? std::optional(target->id) : std::nullopt;
    completion.composingContextID = composingContextID;
    completion.projectPath = projectPath;
    completion.startedWhileComposingNewThread = startsNewThread;
    completion.pendingPrompt = request.prompt;
    completion.permissionMode = permissionMode;
    completion.provider = provider;

    m_runs.startTask(runID, RunTask::routeFor(provider, m_services.claudeRoute, m_services.codexRoute),
        std::move(inputs), std::move(bridge),
        [this, completion](const RunOutcome &outcome) { m_finish.finishRun(completion, outcome); });

    if (target && target->kind == ClaudeThreadKind::Subagent) {
        m_transcripts.stopPostRelayTranscriptWatch(target->id);
        m_transcripts.startLiveTranscriptWatch(*target, runID);
    }
}

void SendController::performDeferredThreadSend(const QString &threadID)
{
    const ConversationState &conversation = m_conversation.state();
    if (!m_deferredThreadSend || m_deferredThreadSend->targetThreadID != threadID)
        return;
    if (conversation.selectedThreadID.get() != threadID || conversation.loadingThreadID.get() == threadID
        || conversation.selectedThreadLoadTask)
        return;
    const SendMessageRequest request = std::exchange(m_deferredThreadSend, std::nullopt)->request;
    sendMessage(request);
}

void SendController::dropDeferredSendOfOtherThread()
{
    std::optional<DeferredThreadSend> &deferred = m_deferredThreadSend;
    const ConversationState &conversation = m_conversation.state();
    if (deferred
        && (conversation.isComposingNewThread.get() || conversation.selectedThreadID.get() != deferred->targetThreadID))
        deferred.reset();
}

std::optional<ClaudeThreadSummary> SendController::threadSummaryForSend(const std::optional<QString> &sessionID) const
{
    if (sessionID && !sessionID->isEmpty())
        return threadSummaryForSession(*sessionID);
    return selectedThreadSummary();
}

std::optional<ClaudeThreadSummary> SendController::selectedThreadSummary() const
{
    if (const auto &selectedID = m_conversation.state().selectedThreadID.get()) {
        for (const ClaudeThreadFolder &folder : m_threads.state().folders.get()) {
            for (const ClaudeThreadSummary &thread : folder.threads) {
                if (thread.id == *selectedID)
                    return thread;
            }
        }
    }
    return m_conversation.state().selectedThread.get();
}

bool SendController::isThreadSelected(const std::optional<ClaudeThreadSummary> &thread) const
{
    const std::optional<QString> &selectedID = m_conversation.state().selectedThreadID.get();
    if (!thread)
        return !selectedID;
    return selectedID == thread->id;
}

std::optional<QString> SendController::currentSessionID() const
{
    return m_context.currentSessionID();
}

std::optional<ClaudeThreadSummary> SendController::threadSummaryForSession(const QString &sessionID) const
{
    return m_context.threadSummaryForSession(sessionID);
}

std::optional<QString> SendController::activeComposingContextProjectPath() const
{
    const auto &context = m_conversation.state().activeComposingContextID.get();
    if (!context)
        return std::nullopt;
    const auto row = m_conversation.state().pendingSidebarThreadByComposingContext.constFind(*context);
    if (row == m_conversation.state().pendingSidebarThreadByComposingContext.cend())
        return std::nullopt;
    return row->projectPath;
}

std::optional<QUuid> SendController::runIDForThread(const QString &threadID) const
{
    return m_context.runIDForThread(threadID);
}

std::optional<QUuid> SendController::pendingRunIDForActiveComposingContext() const
{
    return m_context.pendingRunIDForActiveComposingContext();
}

bool SendController::hasActiveRunInCurrentContext() const
{
    return m_context.hasActiveRunInCurrentContext();
}

bool SendController::isSelectedModelReasoningEnabled() const
{
    const PreferencesState &preferences = m_settings.state();
    if (providerForModelID(m_settings.selectedModelOption().id) == AIProvider::KimiModal)
        return preferences.isKimiModalReasoningEnabled.get();
    return preferences.isKimiReasoningEnabled.get();
}

QList<ChatMessage> SendController::threadMessages(const ClaudeThreadSummary &thread) const
{
    const ConversationState &conversation = m_conversation.state();
    if (conversation.selectedThreadID.get() == thread.id && !m_messages.list().isEmpty())
        return m_messages.list();
    return m_conversation.cache().cachedMessagesByThreadID.value(thread.id);
}

bool SendController::threadUsedComputerUseSkill(const ClaudeThreadSummary &thread) const
{
    if (m_conversation.state().selectedThreadID.get() == thread.id
        && RunPrompt::usedComputerUseSkill(m_messages.list()))
        return true;
    return RunPrompt::usedComputerUseSkill(m_conversation.cache().cachedMessagesByThreadID.value(thread.id));
}
