#include "viewmodel/flows/send_controller.h"

#include "agents/claude/claude_run_options.h"
#include "model/agent_activity_label.h"
#include "model/context_key.h"
#include "model/path_text.h"
#include "model/plain_text.h"
#include "model/tool_permission_mode.h"
#include "model/uuid_text.h"
#include "platform/clock.h"
#include "runs/hosted_route.h"
#include "runs/run_prompt.h"
#include "threads/thread_titles.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/flows/run_finish_controller.h"
#include "viewmodel/git/run_diff_controller.h"
#include "viewmodel/lookups/conversation_context.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/requests/permission_request_controller.h"
#include "viewmodel/requests/requests.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/services.h"
#include "viewmodel/services/stream_event_buffer.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/signin/auth_controller.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/transcripts/transcript_sync_controller.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

bool isAuthenticated(const Session &session)
{
    return std::holds_alternative<ClaudeAuth::Authenticated>(session.state().authState.get());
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

QString SendController::runningStatus(AIProvider provider)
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

SendController::SendController(const RunFlow &flow, const Context &use)
    : m_use{ flow, use }
{ }

void SendController::sendMessage(const SendMessageRequest &request)
{
    if (refusesOrDefers(request))
        return;
    std::optional<SendPlan> plan = planSend(request);
    if (!plan)
        return;
    // Accepted from here on: the run is registered completely before its task can report anything.
    if (request.includeUserMessage)
        m_use.settings.recordRecentModel(plan->option.id);
    plan->runID = QUuid::createUuid();
    plan->startedAt = m_use.services.clock->now();
    registerRun(*plan);
    showUserMessage(*plan);
    startTask(*plan, beginRecord(*plan));
}

bool SendController::refusesOrDefers(const SendMessageRequest &request)
{
    // Refusals without a word.
    if (!isAuthenticated(m_use.session) || request.prompt.trimmed().isEmpty())
        return true;
    const ConversationState &conversation = m_use.conversation.state();
    if (conversation.isComposingNewThread.get())
        m_use.conversation.ensureComposingContext();

    // A thread still loading keeps the send until it has loaded.
    const std::optional<QString> &selectedThreadID = conversation.selectedThreadID.get();
    if (selectedThreadID && conversation.loadingThreadID.get() == selectedThreadID
        && conversation.selectedThreadLoadTask) {
        if (!m_deferredThreadSend) {
            m_deferredThreadSend = DeferredThreadSend{ *selectedThreadID, request };
            m_use.session.showStatus(u"Finishing loading this thread\u2026"_s);
        }
        return true;
    }
    return false;
}

std::optional<SendController::SendPlan> SendController::planSend(const SendMessageRequest &request)
{
    SendPlan plan;
    plan.request = request;
    plan.sessionID = PlainText::nonBlankTrimmed(
        request.resumeSessionID ? request.resumeSessionID : m_use.context.currentSessionID());
    plan.target = threadSummaryForSend(plan.sessionID);
    const std::optional<ClaudeThreadSummary> &target = plan.target;
    if (target) {
        // A thread runs one run at a time, in whichever window of the process started it.
        if (m_use.context.runIDForThread(target->id) || m_use.activity.runsElsewhere(target->id))
            return std::nullopt;
    } else {
        plan.composingContextID = m_use.conversation.ensureComposingContext();
        if (m_use.activity.runOfComposingContext(*plan.composingContextID))
            return std::nullopt;
    }

    plan.projectPath = request.projectPathOverride ? request.projectPathOverride->trimmed() : QString();
    if (plan.projectPath.isEmpty())
        plan.projectPath = target ? target->projectPath : m_use.conversation.currentProjectPath().value_or(QString());
    if (const std::optional<QString> problem = unusableProjectFolderText(plan.projectPath)) {
        Q_EMIT refused(*problem);
        return std::nullopt;
    }
    plan.targetSelected = isThreadSelected(target);
    plan.startsNewThread = !target && m_use.conversation.state().isComposingNewThread.get();
    if (!chooseModel(plan))
        return std::nullopt;

    if (target) {
        if (target->provider == plan.provider) {
            if (!plan.sessionID)
                plan.sessionID = PlainText::nonBlankTrimmed(target->sessionID);
        } else if (target->kind == ClaudeThreadKind::Subagent) {
            Q_EMIT refused(u"Subagent threads can't switch providers. Switch back to a "_s
                + providerDisplayName(target->provider) + u" model to continue."_s);
            return std::nullopt;
        } else {
            plan.handoff = true;
            plan.sessionID.reset();
        }
    }
    choosePromptAndModes(plan);
    // A mode the CLI would refuse at its start fails no run: the send stays in the composer.
    if (const std::optional<QString> unavailable
        = usesCodexCLI(plan.provider) ? std::nullopt : ClaudeCLIService::unavailableModeText(plan.permissionMode)) {
        Q_EMIT refused(*unavailable);
        return std::nullopt;
    }

    // The hosted routes' secrets are read on the run's own thread; whether they are stored is
    // known here.
    const SessionState &session = m_use.session.state();
    if (plan.provider == AIProvider::Kimi && !session.isKimiConnected.get()) {
        Q_EMIT refused(u"Add a Kimi API key in Settings to use Kimi models."_s);
        return std::nullopt;
    }
    if (plan.provider == AIProvider::KimiModal && !session.isKimiModalConnected.get()) {
        Q_EMIT refused(u"Use the gear beside Kimi K3 Modal to add both Modal credentials."_s);
        return std::nullopt;
    }
    plan.bridgeSessionID = usesPermissionBridge(plan.permissionMode) && !usesCodexCLI(plan.provider)
        ? std::optional(UuidText::random())
        : std::nullopt;
    return plan;
}

bool SendController::chooseModel(SendPlan &plan)
{
    plan.option = m_use.settings.selectedModelOption();
    plan.provider = providerForModelID(plan.option.id);
    const std::optional<ClaudeThreadSummary> &target = plan.target;
    if (!target || target->provider == plan.provider || m_use.settings.state().isModelChosenByUser)
        return true;
    // The selected model is another provider's only because the thread's own had none to offer
    // when the thread was shown (signed out, or its sign-in not noticed yet): a reply resumes the
    // thread's own agent and session, never a hand-off the user did not ask for.
    if (const std::optional<ClaudeModelOption> own = m_use.settings.modelForThread(target->id, target->provider)) {
        m_use.settings.selectModel(own->id);
        plan.option = *own;
        plan.provider = target->provider;
        return true;
    }
    const QString name = providerDisplayName(target->provider);
    m_use.session.showStatus(u"Sign in to "_s + name + u" to continue this "_s + name + u" thread."_s);
    m_use.auth.presentProviderAuthChallenge(target->provider, ProviderAuthChallenge::Origin::Send,
        m_use.auth.providerAuthDetail(target->provider), plan.request.prompt);
    return false;
}

void SendController::choosePromptAndModes(SendPlan &plan) const
{
    const SendMessageRequest &request = plan.request;
    const std::optional<ClaudeThreadSummary> &target = plan.target;
    const bool gauntlet = request.executionMode == ChatExecutionMode::Gauntlet;
    plan.effort = gauntlet && !plan.option.supportedEfforts.isEmpty() ? plan.option.supportedEfforts.last()
                                                                      : m_use.settings.state().selectedEffort.get();
    plan.reasoningEnabled = gauntlet || isSelectedModelReasoningEnabled();
    if (!plan.option.supportedEfforts.isEmpty() && !(isKimi(plan.provider) && !plan.reasoningEnabled))
        plan.effortArgument = rawValue(plan.effort);
    plan.permissionMode = request.permissionOverride.value_or(m_use.settings.state().selectedPermissionMode.get());
    plan.computerUse = std::any_of(request.selectedSkills.cbegin(), request.selectedSkills.cend(),
                           [](const SkillLibraryItem &skill) { return isComputerUseSlug(skill.slug); })
        || (target && threadUsedComputerUseSkill(*target));

    // Composed on the run's own thread (the skills' SKILL.md files are read there); a hand-off's
    // transcript is the thread's as it is before this send adds to it.
    plan.prompt = RunPrompt::PromptParts{ .text = request.prompt,
        .attachmentPaths = request.attachmentPaths,
        .skills = request.selectedSkills,
        .gauntlet = gauntlet };
    if (target && target->kind == ClaudeThreadKind::Subagent && !usesCodexCLI(plan.provider))
        plan.relayTarget = target->agentID.value_or(QString()).trimmed();
    if (plan.handoff) {
        plan.prompt.handoff = RunPrompt::PromptParts::Handoff{ target->id, target->provider,
            RunPrompt::handoffTranscript(threadMessages(*target)) };
    } else {
        plan.prompt.relayTarget = plan.relayTarget;
    }
}

void SendController::registerRun(const SendPlan &plan)
{
    const SendMessageRequest &request = plan.request;
    const QUuid &runID = plan.runID;
    if (request.clearComposer) {
        Q_EMIT composerInputTaken(
            request.submittedComposerText, request.attachmentIDsToClear, request.selectedSkillIDsToClear);
    }

    if (plan.target) {
        m_use.activity.startInThread(runID, plan.target->id);
        m_use.threads.touchThreadInFolders(plan.target->id);
    } else {
        const QUuid &context = *plan.composingContextID;
        m_use.activity.startInComposingContext(runID, context);
        PendingSidebarThread row = m_use.conversation.state().pendingSidebarThreadByComposingContext.value(context);
        if (row.id.isEmpty()) {
            row.id = u"pending-"_s + UuidText::text(context);
            row.title = ThreadTitles::pendingThreadTitle(request.prompt);
            row.modelID = plan.option.id;
            row.folderTitle = m_use.threads.folderTitleForProjectPath(plan.projectPath);
            row.projectPath = plan.projectPath;
        }
        row.composingContextID = context;
        row.modifiedAt = plan.startedAt;
        m_use.conversation.registerPendingRow(context, row);
    }
    m_use.threads.unhideFolder(plan.projectPath);
    if (plan.handoff) {
        const QString override = m_use.threads.state().threadTitleOverrides.value(plan.target->id).trimmed();
        m_use.activity.startHandoff(runID, plan.target->id, override.isEmpty() ? plan.target->title : override);
    }

    // The run's entry exists from here on, so everything below can find it.
    Run run;
    run.runID = runID;
    run.executionMode = request.executionMode;
    run.isSubagentRelay = plan.relayTarget.has_value();
    run.projectPath = plan.projectPath;
    run.provider = plan.provider;
    m_use.runs.registerRun(run);
    m_use.diffs.recordRunDiffRef(runID, plan.projectPath, false);
    m_use.threads.startPollingIfNeeded();
    m_use.session.showStatus(runningStatus(plan.provider));
}

void SendController::showUserMessage(const SendPlan &plan)
{
    const SendMessageRequest &request = plan.request;
    if (!request.includeUserMessage)
        return;
    ChatMessage user;
    user.id = UuidText::random();
    user.role = ChatMessage::Role::User;
    user.text = request.displayPrompt.value_or(request.prompt);
    user.timestamp = plan.startedAt;
    user.attachmentPaths = request.attachmentPaths;
    user.selectedSkills = selectedSkillsForMessage(request.selectedSkills);
    if (plan.effortArgument)
        user.reasoningEffort = plan.effort;
    user.modelLabel = plan.option.label;
    user.executionMode = request.executionMode;
    m_use.conversation.setSendLiftOff(ComposerSendLiftOff{ user.id, plan.startedAt });
    m_use.runs.setOptimisticUserMessage(plan.runID, user);
    if (!plan.handoff) {
        const std::optional<QString> threadKey = plan.target ? std::optional(plan.target->id) : plan.sessionID;
        if (threadKey && !threadKey->isEmpty()) {
            m_use.metadata.recordMessagePresentationFallbacks(user, std::nullopt, *threadKey);
            if (plan.composingContextID)
                m_use.metadata.mirrorGauntletFlagToThread(ContextKey::ofDraft(*plan.composingContextID), *threadKey);
        }
    }
    if (plan.targetSelected)
        m_use.messages.append(user);
    if (plan.composingContextID)
        m_use.conversation.appendToComposingContext(*plan.composingContextID, user);
}

std::shared_ptr<StreamEventBuffer> SendController::beginRecord(const SendPlan &plan)
{
    AgentRunRecord record;
    record.id = record.runID = UuidText::text(plan.runID);
    record.messageID = UuidText::random();
    record.showsInlineChatDisplay = true;
    record.sessionID = plan.sessionID;
    record.startedAt = plan.startedAt;
    record.status = AgentRunStatus::Running;
    record.currentActivity = AgentActivityLabel::Thinking;
    record.activityHistory = { AgentActivityLabel::Thinking };
    const RunFileTracking kept = m_use.runs.state().fileTrackingByRunID.value(plan.runID);
    record.diffBaselineRef = PlainText::nonBlankTrimmed(kept.diffBaselineRef.value_or(QString()));
    record.diffFinalRef = PlainText::nonBlankTrimmed(kept.diffFinalRef.value_or(QString()));
    record.isPlanRun = plan.permissionMode == ToolPermissionMode::Plan;
    record.modelProvider = plan.provider;
    record.modelLabel = plan.option.label;
    record.reasoningLabel
        = RunPrompt::runReasoningLabel(plan.option, plan.request.executionMode, plan.reasoningEnabled, plan.effort);
    record.reasoningTint = RunPrompt::runReasoningTint(plan.option, plan.effort, plan.reasoningEnabled);

    ChatMessage card;
    card.id = record.messageID;
    card.role = ChatMessage::Role::Assistant;
    card.timestamp = plan.startedAt;
    card.displayKind = ChatMessage::AgentRun{ record };
    if (plan.targetSelected)
        m_use.messages.append(card);
    if (plan.composingContextID)
        m_use.conversation.appendToComposingContext(*plan.composingContextID, card);

    std::shared_ptr<StreamEventBuffer> buffer
        = m_use.runs.beginRecord(plan.runID, record, plan.sessionID, plan.bridgeSessionID);
    if (plan.bridgeSessionID)
        m_use.requests.permissions().schedulePermissionBridgeRefresh(std::chrono::milliseconds(90));
    return buffer;
}

void SendController::startTask(const SendPlan &plan, std::shared_ptr<StreamEventBuffer> eventBuffer)
{
    const QString &modelArgument = plan.option.cliArgument;
    RunTaskInputs inputs;
    inputs.provider = plan.provider;
    inputs.permissionMode = plan.permissionMode;
    inputs.enableComputerUseMCP = plan.computerUse;
    inputs.promptParts = plan.prompt;
    inputs.resumeSessionID = plan.sessionID;
    inputs.projectPath = plan.projectPath;
    inputs.model = modelArgument.isEmpty() ? std::nullopt : std::optional(modelArgument);
    inputs.effort = plan.effortArgument;
    inputs.runID = plan.runID;
    inputs.appendSystemPrompt = RunPrompt::approvalInstructionText(plan.permissionMode, RunPrompt::inAppSystemPrompt());
    inputs.permissionBridgeSessionID = plan.bridgeSessionID;
    inputs.environmentOverrides = RunPrompt::relayEnvironment(plan.relayTarget);
    if (plan.provider == AIProvider::Kimi)
        inputs.hostedKimiModel = plan.option;
    inputs.loadsKimiModalCredentials = plan.provider == AIProvider::KimiModal;
    inputs.reasoningEnabled = plan.reasoningEnabled;

    RunCompletion completion;
    completion.runID = plan.runID;
    completion.threadID = plan.target ? std::optional(plan.target->id) : std::nullopt;
    completion.composingContextID = plan.composingContextID;
    completion.projectPath = plan.projectPath;
    completion.startedWhileComposingNewThread = plan.startsNewThread;
    completion.pendingPrompt = plan.request.prompt;
    completion.permissionMode = plan.permissionMode;
    completion.provider = plan.provider;

    // The bridge the runners call: the run's event buffer, for its new chat while it has one.
    m_use.runs.startTask(plan.runID,
        RunTask::routeFor(plan.provider, m_use.services.claudeRoute, m_use.services.codexRoute), std::move(inputs),
        StreamBridge(plan.composingContextID, std::move(eventBuffer)),
        [this, completion](const RunOutcome &outcome) { m_use.finish.finishRun(completion, outcome); });

    if (plan.target && plan.target->kind == ClaudeThreadKind::Subagent) {
        m_use.transcripts.stopPostRelayTranscriptWatch(plan.target->id);
        m_use.transcripts.startLiveTranscriptWatch(*plan.target, plan.runID);
    }
}

void SendController::performDeferredThreadSend(const QString &threadID)
{
    const ConversationState &conversation = m_use.conversation.state();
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
    const ConversationState &conversation = m_use.conversation.state();
    if (deferred
        && (conversation.isComposingNewThread.get() || conversation.selectedThreadID.get() != deferred->targetThreadID))
        deferred.reset();
}

std::optional<ClaudeThreadSummary> SendController::threadSummaryForSend(const std::optional<QString> &sessionID) const
{
    if (sessionID && !sessionID->isEmpty())
        return m_use.context.threadSummaryForSession(*sessionID);
    return selectedThreadSummary();
}

std::optional<ClaudeThreadSummary> SendController::selectedThreadSummary() const
{
    if (const auto &selectedID = m_use.conversation.state().selectedThreadID.get()) {
        for (const ClaudeThreadFolder &folder : m_use.threads.state().folders.get()) {
            for (const ClaudeThreadSummary &thread : folder.threads) {
                if (thread.id == *selectedID)
                    return thread;
            }
        }
    }
    return m_use.conversation.state().selectedThread.get();
}

bool SendController::isThreadSelected(const std::optional<ClaudeThreadSummary> &thread) const
{
    const std::optional<QString> &selectedID = m_use.conversation.state().selectedThreadID.get();
    if (!thread)
        return !selectedID;
    return selectedID == thread->id;
}

bool SendController::hasActiveRunInCurrentContext() const
{
    return m_use.context.hasActiveRunInCurrentContext();
}

bool SendController::isSelectedModelReasoningEnabled() const
{
    const PreferencesState &preferences = m_use.settings.state();
    if (providerForModelID(m_use.settings.selectedModelOption().id) == AIProvider::KimiModal)
        return preferences.isKimiModalReasoningEnabled.get();
    return preferences.isKimiReasoningEnabled.get();
}

QList<ChatMessage> SendController::threadMessages(const ClaudeThreadSummary &thread) const
{
    const ConversationState &conversation = m_use.conversation.state();
    if (conversation.selectedThreadID.get() == thread.id && !m_use.messages.list().isEmpty())
        return m_use.messages.list();
    return m_use.conversation.cache().cachedMessagesByThreadID.value(thread.id);
}

bool SendController::threadUsedComputerUseSkill(const ClaudeThreadSummary &thread) const
{
    if (m_use.conversation.state().selectedThreadID.get() == thread.id
        && RunPrompt::usedComputerUseSkill(m_use.messages.list()))
        return true;
    return RunPrompt::usedComputerUseSkill(m_use.conversation.cache().cachedMessagesByThreadID.value(thread.id));
}
