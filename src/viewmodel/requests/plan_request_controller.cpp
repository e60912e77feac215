#include "viewmodel/requests/plan_request_controller.h"

#include "agents/claude/claude_config_service.h"
#include "model/message_text.h"
#include "model/plain_text.h"
#include "model/uuid_text.h"
#include "platform/clock.h"
#include "runs/plan_files.h"
#include "runs/run_prompt.h"
#include "storage/agent_run_store.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/lookups/conversation_context.h"
#include "viewmodel/lookups/peer_run_control.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/requests/follow_up_controller.h"
#include "viewmodel/requests/requests.h"
#include "viewmodel/requests/shared_requests.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/threads.h"

#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds planCompletionInterval = 250ms;
constexpr qint64 clarificationReuseMsecs = 20'000;

const QString implementPlanToolUseID = u"corvane.implement-plan"_s;
const QString implementPlanYes = u"Yes, implement this plan"_s;
const QString implementPlanNo = u"No, and explain what to do differently"_s;

QString newKey()
{
    return UuidText::random();
}

// A run that made a plan or worked towards one (the display of such runs is what an answer
// overtakes).
bool looksLikePlan(const AgentRunRecord &record)
{
    if (record.isPlanRun || record.hadPlanQuestions || PlainText::nonBlankTrimmed(record.planFilePath))
        return true;
    const QString summary = record.finalSummary.toLower();
    return summary.contains("plan:"_L1) || summary.contains("## context"_L1)
        || summary.contains("implement this plan"_L1);
}

} // namespace

PlanRequestController::PlanRequestController(PendingRequestsState &state, Conversation &conversation,
    const Threads &threads, const RunActivity &activity, Runs &runs, Messages &messages, Session &session,
    const Services &services, Requests &requests, const ConversationContext &context, FollowUpController &followUps,
    Settings &settings, const OtherWindows &otherWindows, QObject *window)
    : m_state(state)
    , m_conversation(conversation)
    , m_threads(threads)
    , m_activity(activity)
    , m_runs(runs)
    , m_messages(messages)
    , m_session(session)
    , m_services(services)
    , m_requests(requests)
    , m_context(context)
    , m_followUps(followUps)
    , m_settings(settings)
    , m_otherWindows(otherWindows)
    , m_window(window)
{ }

void PlanRequestController::changed()
{
    m_state.revision.set(m_state.revision.get() + 1);
}

QList<PlanRequestController::KeyedPlanInputRequest> PlanRequestController::sortedPendingPlanInputRequests() const
{
    return SharedRequests::sortedByCreation(SharedRequests::withOtherWindows(
        m_state.pendingPlanInputRequests, m_otherWindows, &PendingRequestsState::pendingPlanInputRequests));
}

std::optional<PlanRequestController::KeyedPlanInputRequest> PlanRequestController::activeKeyedPlanInputRequest() const
{
    for (const KeyedPlanInputRequest &entry : sortedPendingPlanInputRequests()) {
        if (m_context.isOnScreen(entry.second.target))
            return entry;
    }
    return std::nullopt;
}

std::optional<QString> PlanRequestController::activePlanInputRequestID() const
{
    const std::optional<KeyedPlanInputRequest> active = activeKeyedPlanInputRequest();
    return active ? std::optional(active->first) : std::nullopt;
}

std::optional<PendingPlanInputRequest> PlanRequestController::activePlanInputRequest() const
{
    const std::optional<KeyedPlanInputRequest> active = activeKeyedPlanInputRequest();
    return active ? std::optional(active->second) : std::nullopt;
}

std::optional<PlanUserQuestion> PlanRequestController::activePlanQuestion() const
{
    const std::optional<PendingPlanInputRequest> request = activePlanInputRequest();
    if (!request || request->request.questions.isEmpty())
        return std::nullopt;
    return request->request.questions.first();
}

int PlanRequestController::activePlanInputLastQuestionIndex() const
{
    const std::optional<PendingPlanInputRequest> request = activePlanInputRequest();
    return request ? std::max(int(request->request.questions.size()) - 1, 0) : 0;
}

std::optional<PendingPermissionTarget> PlanRequestController::conversationOfRun(const QUuid &runID) const
{
    if (auto target = m_context.permissionTargetForRun(runID))
        return target;
    return m_context.currentPermissionTarget();
}

std::optional<QString> PlanRequestController::runSessionID(const QUuid &runID) const
{
    return PlainText::nonBlankTrimmed(m_context.sessionIDForRun(runID));
}

bool PlanRequestController::isRunInProgress(const QUuid &runID) const
{
    const auto run = m_runs.state().runs.constFind(runID);
    return run != m_runs.state().runs.cend()
        && (bool(run->sendTask) || (run->activeAgentRun && run->activeAgentRun->status == AgentRunStatus::Running));
}

void PlanRequestController::removePlanRequests(const QUuid &runID, const std::optional<PendingPermissionTarget> &target)
{
    const auto matches = [&](const auto &entry) {
        return entry.value().runID == runID || (target && entry.value().target == *target);
    };
    m_state.pendingPlanInputRequests.removeIf(matches);
    m_state.pendingPlanExitRequests.removeIf(matches);
}

void PlanRequestController::handOverFollowUp(const QString &text, const std::optional<QString> &sessionID,
    const std::optional<QString> &projectPath, bool includeUserMessage, ChatExecutionMode executionMode)
{
    QueuedFollowUp followUp;
    followUp.prompt = text;
    followUp.sessionID = sessionID;
    followUp.projectPath = projectPath;
    followUp.includeUserMessage = includeUserMessage;
    followUp.executionMode = executionMode;
    m_followUps.deliverQueuedFollowUp(followUp);
}

void PlanRequestController::handlePlanUserInputRequest(const PlanUserInputRequest &request, const QUuid &runID)
{
    const std::optional<PendingPermissionTarget> target = conversationOfRun(runID);
    if (!target)
        return;
    const std::optional<QString> sessionID = runSessionID(runID);
    const std::optional<QString> projectPath = m_context.projectPathForRun(runID);
    const auto run = m_runs.state().runs.constFind(runID);
    const ChatExecutionMode executionMode
        = run != m_runs.state().runs.cend() ? run->executionMode : ChatExecutionMode::Standard;
    const QString signature = RunPrompt::planQuestionsSignature(request);
    const QDateTime now = m_services.clock->now();

    const auto recent = m_state.recentPlanClarificationAnswersByTarget.constFind(*target);
    if (recent != m_state.recentPlanClarificationAnswersByTarget.cend() && recent->questionSignature == signature
        && Clock::elapsed(recent->createdAt, now) <= std::chrono::milliseconds(clarificationReuseMsecs)) {
        // The same questions were just answered in this conversation: the answer is used once more.
        const RecentPlanClarificationAnswer answer = *recent;
        m_state.recentPlanClarificationAnswersByTarget.remove(*target);
        const QString text = RunPrompt::clarificationAnswerText(request.questions, answer.answer);
        if (!text.trimmed().isEmpty())
            handOverFollowUp(text, sessionID ? sessionID : answer.sessionID,
                projectPath ? projectPath : answer.projectPath, true, answer.executionMode);
        m_session.showStatus(u"Queued plan response"_s);
        changed();
        return;
    }

    removePlanRequests(runID, target);
    m_state.pendingPlanInputRequests.insert(newKey(),
        PendingPlanInputRequest{
            .target = *target,
            .runID = runID,
            .request = request,
            .kind = PendingPlanInputKind::Clarification,
            .createdAt = now,
            .sessionID = sessionID,
            .projectPath = projectPath,
            .executionMode = executionMode,
        });
    m_session.showStatus(u"Waiting for plan answer..."_s);
    changed();
}

void PlanRequestController::handlePlanExitModeRequest(const QUuid &runID, const QString &plan)
{
    const std::optional<PendingPermissionTarget> target = conversationOfRun(runID);
    if (target)
        m_state.recentPlanClarificationAnswersByTarget.remove(*target);
    removePlanRequests(runID, target);
    const auto run = m_runs.state().runs.constFind(runID);
    schedulePlanImplementation(
        runID, run != m_runs.state().runs.cend() ? run->executionMode : ChatExecutionMode::Standard);
    if (const QString trimmed = plan.trimmed(); !trimmed.isEmpty())
        m_state.planCompletionContextByRunID[runID].planText = trimmed;
    m_session.showStatus(u"Finalizing plan..."_s);
    changed();
}

void PlanRequestController::schedulePlanImplementationIfNeeded(const QUuid &runID, ToolPermissionMode mode)
{
    if (mode != ToolPermissionMode::Plan)
        return;
    const auto run = m_runs.state().runs.constFind(runID);
    if (run == m_runs.state().runs.cend() || !run->activeAgentRun
        || run->activeAgentRun->status != AgentRunStatus::Completed)
        return;
    const AgentRunRecord &record = *run->activeAgentRun;
    // A plan is asked about once: when the run wrote it to a plan file, or handed it over leaving
    // plan mode (which schedules the question itself). A later reply of the plan-mode thread that
    // brings no plan asks nothing.
    const bool hasPlanFile = PlainText::nonBlankTrimmed(record.planFilePath).has_value();
    if (!hasPlanFile)
        return;
    const auto ofRun = [&runID](const auto &request) { return request.runID == runID; };
    if (std::ranges::any_of(m_state.pendingPlanInputRequests, ofRun)
        || std::ranges::any_of(m_state.pendingPlanExitRequests, ofRun))
        return;
    schedulePlanImplementation(runID, run->executionMode);
}

void PlanRequestController::schedulePlanImplementation(const QUuid &runID, ChatExecutionMode executionMode,
    const std::optional<PendingPermissionTarget> &target, int attempt)
{
    const std::optional<PendingPermissionTarget> conversation = target ? target : conversationOfRun(runID);
    PendingRequestsState &requests = m_state;
    if (attempt == 0) {
        if (requests.planCompletionContextByRunID.contains(runID))
            return;
        requests.planCompletionContextByRunID.insert(runID, { .conversation = conversation });
    } else if (!requests.planCompletionContextByRunID.contains(runID)) {
        return;
    }
    // Kept from the run while it is in the table: its clean-up drops the record.
    if (const auto run = m_runs.state().runs.constFind(runID); run != m_runs.state().runs.cend()) {
        PlanCompletionContext &kept = requests.planCompletionContextByRunID[runID];
        if (run->activeAgentRun && PlainText::nonBlankTrimmed(run->activeAgentRun->planFilePath))
            kept.planFilePath = run->activeAgentRun->planFilePath->trimmed();
        if (run->projectPath)
            kept.projectPath = run->projectPath;
        if (const auto session = runSessionID(runID))
            kept.sessionID = session;
    }
    m_services.clock->singleShot(planCompletionInterval, m_window, [this, runID, executionMode, conversation, attempt] {
        evaluatePlanCompletion(runID, executionMode, conversation, attempt);
    });
}

void PlanRequestController::evaluatePlanCompletion(const QUuid &runID, ChatExecutionMode executionMode,
    const std::optional<PendingPermissionTarget> &target, int attempt)
{
    if (!m_state.planCompletionContextByRunID.contains(runID))
        return;
    const auto run = m_runs.state().runs.constFind(runID);
    const bool inTable = run != m_runs.state().runs.cend() && run->activeAgentRun;
    if (isRunInProgress(runID)) {
        retryPlanCompletion(runID, executionMode, target, attempt);
        return;
    }
    if (attempt >= planCompletionAttemptLimit) {
        decidePlanCompletion(runID, executionMode, target, attempt);
        return;
    }
    const PlanCompletionContext kept = m_state.planCompletionContextByRunID.value(runID);
    std::optional<QString> raw = kept.planFilePath;
    if (inTable && PlainText::nonBlankTrimmed(run->activeAgentRun->planFilePath))
        raw = run->activeAgentRun->planFilePath->trimmed();
    if (!raw) {
        // A finished run without a plan file has nothing more to wait for.
        decidePlanCompletion(runID, executionMode, target, attempt);
        return;
    }
    // The plan file may be anything under any name: it is looked at off the GUI thread.
    std::optional<QString> projectPath = kept.projectPath;
    if (!projectPath)
        projectPath = m_context.projectPathForRun(runID);
    BackgroundJob::run(
        m_window,
        [raw = *raw, projectPath, plans = plansFolder()] {
            // A plan file the finished run left empty will not fill any more; a missing one may
            // still be written.
            const std::optional<QString> path = PlanFiles::resolvePlanFilePath(raw, projectPath, plans);
            return path && (PlanFiles::planFileHasContent(*path) || PlanFiles::isEmptyPlanFile(*path));
        },
        [this, runID, executionMode, target, attempt](bool ready) {
            if (!m_state.planCompletionContextByRunID.contains(runID))
                return;
            if (ready && !isRunInProgress(runID))
                decidePlanCompletion(runID, executionMode, target, attempt);
            else
                retryPlanCompletion(runID, executionMode, target, attempt);
        });
}

void PlanRequestController::decidePlanCompletion(const QUuid &runID, ChatExecutionMode executionMode,
    const std::optional<PendingPermissionTarget> &target, int attempt)
{
    const std::optional<PendingPermissionTarget> current = conversationOfRun(runID);
    if (current) {
        const bool blocked
            = std::ranges::any_of(m_state.pendingPlanInputRequests,
                  [&current](const PendingPlanInputRequest &request) {
                      return request.kind == PendingPlanInputKind::Clarification && request.target == *current;
                  })
            || std::ranges::any_of(m_state.pendingPlanExitRequests,
                [&current](const PendingPlanExitRequest &request) { return request.target == *current; })
            || hasOtherActiveRunForTarget(current, runID);
        if (blocked) {
            retryPlanCompletion(runID, executionMode, target, attempt);
            return;
        }
    }
    presentPlanReadyQuestion(runID, executionMode, target);
    endPlanCompletion(runID);
}

void PlanRequestController::retryPlanCompletion(const QUuid &runID, ChatExecutionMode executionMode,
    const std::optional<PendingPermissionTarget> &target, int attempt)
{
    if (attempt < planCompletionAttemptLimit)
        schedulePlanImplementation(runID, executionMode, target, attempt + 1);
    else
        endPlanCompletion(runID);
}

void PlanRequestController::endPlanCompletion(const QUuid &runID)
{
    m_state.planCompletionContextByRunID.remove(runID);
}

bool PlanRequestController::hasOtherActiveRunForTarget(
    const std::optional<PendingPermissionTarget> &target, const QUuid &runID) const
{
    for (const Run &run : m_runs.state().runs) {
        if (run.runID == runID || m_context.permissionTargetForRun(run.runID) != target)
            continue;
        if (bool(run.sendTask) || (run.activeAgentRun && run.activeAgentRun->status == AgentRunStatus::Running))
            return true;
    }
    return false;
}

std::optional<QString> PlanRequestController::planFilePath(const QString &raw, const std::optional<QUuid> &runID) const
{
    std::optional<QString> projectPath;
    if (runID)
        projectPath = m_context.projectPathForRun(*runID);
    else if (const auto &selected = m_conversation.state().selectedThread.get())
        projectPath = selected->projectPath;
    else
        projectPath = m_conversation.state().activeFolderProjectPath.get();
    return PlanFiles::resolvePlanFilePath(raw, projectPath, plansFolder());
}

QString PlanRequestController::plansFolder()
{
    if (const std::optional<QString> configuration = ClaudeConfigService::activeConfigurationDirectory())
        return *configuration + u"/plans"_s;
    return QDir::homePath() + u"/.claude/plans"_s;
}

void PlanRequestController::presentPlanReadyQuestion(
    const QUuid &runID, ChatExecutionMode executionMode, const std::optional<PendingPermissionTarget> &target)
{
    const PlanCompletionContext kept = m_state.planCompletionContextByRunID.value(runID);
    std::optional<PendingPermissionTarget> conversation = kept.conversation;
    if (!conversation)
        conversation = target ? target : conversationOfRun(runID);
    if (!conversation)
        return;
    removePlanRequests(runID, conversation);
    std::optional<QString> sessionID = runSessionID(runID);
    if (!sessionID)
        sessionID = PlainText::nonBlankTrimmed(kept.sessionID);
    const std::optional<QString> projectPath = kept.projectPath ? kept.projectPath : m_context.projectPathForRun(runID);

    const PlanUserQuestion question{ u"Implement this plan?"_s, u"Plan Ready"_s,
        { PlanUserQuestionOption{ implementPlanYes, {} }, PlanUserQuestionOption{ implementPlanNo, {} } }, false };
    m_state.pendingPlanInputRequests.insert(newKey(),
        PendingPlanInputRequest{
            .target = *conversation,
            .runID = runID,
            .request = PlanUserInputRequest{ implementPlanToolUseID, { question } },
            .kind = PendingPlanInputKind::ImplementPlan,
            .createdAt = m_services.clock->now(),
            .sessionID = sessionID,
            .projectPath = projectPath,
            .executionMode = executionMode,
            .planText = kept.planText,
        });
    m_session.showStatus(u"Plan ready to implement."_s);
    changed();
}

PeerRunControl *PlanRequestController::peerHoldingPlanInputRequest(const QString &key) const
{
    if (m_state.pendingPlanInputRequests.contains(key))
        return nullptr;
    return SharedRequests::holder(key, m_otherWindows, &PendingRequestsState::pendingPlanInputRequests);
}

void PlanRequestController::dismissPlanInputRequest(const QString &key)
{
    // A question another window's run asked (shown here too) is dismissed there; this window
    // only redraws.
    if (PeerRunControl *holder = peerHoldingPlanInputRequest(key)) {
        holder->dismissPlanInputRequest(key);
        m_session.showIdleStatus(u"Ready"_s);
        changed();
        return;
    }
    if (const auto entry = m_state.pendingPlanInputRequests.constFind(key);
        entry != m_state.pendingPlanInputRequests.cend()) {
        m_state.recentPlanClarificationAnswersByTarget.remove(entry->target);
        m_state.pendingPlanInputRequests.erase(entry);
    }
    if (m_activity.state().activeThreadIDs.get().isEmpty() && m_activity.state().pendingRunByComposingContext.isEmpty())
        m_session.showStatus(u"Ready"_s);
    changed();
}

void PlanRequestController::answerPlanQuestion(const QString &key, const QString &answer)
{
    const QString trimmed = answer.trimmed();
    if (trimmed.isEmpty())
        return;
    // Answered by the window whose run asked, which sends the answer on in the run's session; this
    // window says so as that one does, and follows that run from there.
    if (PeerRunControl *holder = peerHoldingPlanInputRequest(key)) {
        holder->answerPlanQuestion(key, trimmed);
        m_session.showStatus(u"Queued plan response"_s);
        changed();
        return;
    }
    if (!m_state.pendingPlanInputRequests.contains(key))
        return;
    const PendingPlanInputRequest request = m_state.pendingPlanInputRequests.take(key);
    changed();
    if (request.kind == PendingPlanInputKind::Clarification)
        supersedePlanRunsAfterAnswer(request.target, request.createdAt);
    m_state.recentPlanClarificationAnswersByTarget.insert(request.target,
        RecentPlanClarificationAnswer{
            .questionSignature = RunPrompt::planQuestionsSignature(request.request),
            .answer = trimmed,
            .createdAt = m_services.clock->now(),
            .sessionID = request.sessionID,
            .projectPath = request.projectPath,
            .executionMode = request.executionMode,
        });

    std::optional<QString> sessionID = request.sessionID;
    if (!sessionID)
        sessionID = m_context.sessionIDForRun(request.runID);
    if (!sessionID) {
        if (const auto &selected = m_conversation.state().selectedThread.get())
            sessionID = selected->sessionID;
        else
            sessionID = m_context.currentSessionID();
    }
    std::optional<QString> projectPath = request.projectPath;
    if (!projectPath)
        projectPath = m_context.projectPathForRun(request.runID);

    if (request.kind == PendingPlanInputKind::ImplementPlan) {
        m_state.recentPlanClarificationAnswersByTarget.remove(request.target);
        sendPlanFeedback(request, trimmed, sessionID, projectPath);
        return;
    }
    if (isRunInProgress(request.runID))
        Q_EMIT m_requests.runCancelRequested(request.runID, true);
    const QString text = RunPrompt::clarificationAnswerText(request.request.questions, trimmed);
    if (!text.trimmed().isEmpty()) {
        // The agent is sent the answer with its question; the conversation shows the user's words.
        showAnswer(trimmed, request);
        handOverFollowUp(text, sessionID, projectPath, false, request.executionMode);
    }
    m_session.showStatus(u"Queued plan response"_s);
}

bool PlanRequestController::runBelongsToPermissionTarget(
    const AgentRunRecord &record, const std::optional<QUuid> &runID, const PendingPermissionTarget &target) const
{
    if (const auto *context = std::get_if<PendingPermissionTarget::ComposingContext>(&target.value)) {
        if (runID && m_activity.composingContextOfRun(*runID) == context->contextID)
            return true;
        if (!m_conversation.state().isComposingNewThread.get())
            return false;
        return m_conversation.state().activeComposingContextID.get() == context->contextID;
    }
    const QString threadID = std::get<PendingPermissionTarget::Thread>(target.value).threadID.trimmed();
    if (threadID.isEmpty())
        return false;
    if (runID && m_context.permissionTargetForRun(*runID) == target)
        return true;
    if (const auto session = PlainText::nonBlankTrimmed(record.sessionID)) {
        for (const ClaudeThreadFolder &folder : m_threads.state().folders.get()) {
            for (const ClaudeThreadSummary &thread : folder.threads) {
                if (thread.id == threadID)
                    return thread.sessionID == *session;
            }
        }
    }
    if (m_conversation.state().selectedThreadID.get() == threadID)
        return true;
    const auto &selected = m_conversation.state().selectedThread.get();
    return selected && selected->id == threadID;
}

void PlanRequestController::supersedePlanRunsAfterAnswer(
    const PendingPermissionTarget &target, const QDateTime &questionDate)
{
    const auto qualifies = [&](const AgentRunRecord &record, const std::optional<QUuid> &runID) {
        return record.showsInlineChatDisplay && record.status != AgentRunStatus::Running && looksLikePlan(record)
            && record.finishedAt.value_or(record.startedAt) >= questionDate
            && runBelongsToPermissionTarget(record, runID, target);
    };
    const auto parsedRunID = [](const AgentRunRecord &record) -> std::optional<QUuid> {
        const QUuid id = QUuid::fromString(record.runID.trimmed());
        return id.isNull() ? std::nullopt : std::optional(id);
    };

    QList<std::pair<AgentRunRecord, std::optional<QUuid>>> collected;
    for (const ChatMessage &message : m_messages.list()) {
        if (const AgentRunRecord *record = message.agentRun()) {
            const std::optional<QUuid> runID = parsedRunID(*record);
            if (qualifies(*record, runID))
                collected.append({ *record, runID });
        }
    }
    if (collected.isEmpty()) {
        for (const Run &run : m_runs.state().runs) {
            if (run.activeAgentRun && qualifies(*run.activeAgentRun, run.runID))
                collected.append({ *run.activeAgentRun, run.runID });
        }
    }
    if (collected.isEmpty())
        return;

    const auto *context = std::get_if<PendingPermissionTarget::ComposingContext>(&target.value);
    const std::optional<QUuid> contextID = context ? std::optional(context->contextID) : std::nullopt;
    QSet<QString> hiddenMessageIDs;
    for (auto &[record, runID] : collected) {
        record.showsInlineChatDisplay = false;
        if (runID)
            m_runs.replaceRecord(*runID, record);
        m_runs.showRecord(record, contextID, false);
        if (const auto session = PlainText::nonBlankTrimmed(record.sessionID); session && m_services.agentRunStore)
            m_services.agentRunStore->upsert(record, *session);
        hiddenMessageIDs.insert(record.messageID);
    }
    const auto hidden
        = [&hiddenMessageIDs](const ChatMessage &message) { return hiddenMessageIDs.contains(message.id); };
    if (contextID) {
        for (const QString &messageID : std::as_const(hiddenMessageIDs))
            m_conversation.removeFromComposingContext(*contextID, messageID);
        return;
    }
    const QString &threadID = std::get<PendingPermissionTarget::Thread>(target.value).threadID;
    if (!m_conversation.cache().cachedMessagesByThreadID.contains(threadID))
        return;
    QList<ChatMessage> cached = m_conversation.cache().cachedMessagesByThreadID.value(threadID);
    cached.removeIf(hidden);
    m_conversation.updateCachedThreadMessages(threadID, cached, false);
}

void PlanRequestController::sendPlanFeedback(const PendingPlanInputRequest &request, const QString &answer,
    const std::optional<QString> &sessionID, const std::optional<QString> &projectPath)
{
    const QString normalized = answer.trimmed().toLower();
    std::optional<QString> yesLabel;
    std::optional<QString> noLabel;
    if (!request.request.questions.isEmpty()) {
        const QList<PlanUserQuestionOption> &options = request.request.questions.first().options;
        if (!options.isEmpty())
            yesLabel = options[0].label.trimmed().toLower();
        if (options.size() >= 2)
            noLabel = options[1].label.trimmed().toLower();
    }
    if (yesLabel && normalized == *yesLabel) {
        const ToolPermissionMode mode = m_settings.state().lastSelectedNonPlanPermissionMode;
        m_settings.setPermissionMode(mode);
        SendMessageRequest send;
        send.prompt = u"Let's implement this plan."_s;
        send.permissionOverride = mode;
        send.clearComposer = false;
        send.includeUserMessage = true;
        send.resumeSessionID = sessionID;
        send.projectPathOverride = projectPath;
        send.executionMode = request.executionMode;
        Q_EMIT m_requests.sendRequested(send);
        return;
    }
    if (noLabel && normalized == *noLabel) {
        m_session.showStatus(u"Plan ready for feedback"_s);
        return;
    }
    showAnswer(answer, request);
    handOverFollowUp(answer, sessionID, projectPath, false, request.executionMode);
    m_session.showStatus(u"Queued plan feedback"_s);
}

void PlanRequestController::showAnswer(const QString &answer, const PendingPlanInputRequest &request)
{
    ChatMessage message;
    message.id = newKey();
    message.role = ChatMessage::Role::User;
    message.text = answer;
    message.timestamp = m_services.clock->now();
    message.displayKind = ChatMessage::Plain{};
    message.modelLabel = m_settings.selectedModelOption().label;
    message.executionMode = request.executionMode;
    message.isInterimNarration = false;
    addOptimisticPlanInputMessage(message, request.target);
}

void PlanRequestController::addOptimisticPlanInputMessage(
    const ChatMessage &message, const PendingPermissionTarget &target)
{
    const QString key = MessageText::normalizedComparisonText(message.text);
    if (key.isEmpty())
        return;
    const auto sameText
        = [&key](const ChatMessage &other) { return MessageText::normalizedComparisonText(other.text) == key; };
    const auto sameUserText
        = [&sameText](const ChatMessage &other) { return other.role == ChatMessage::Role::User && sameText(other); };
    const auto appendTo = [&](QList<ChatMessage> &list, const auto &isSame) {
        if (std::ranges::any_of(list, isSame))
            return false;
        list.append(message);
        return true;
    };
    m_conversation.addOptimisticPlanAnswer(target, message);

    const ConversationState &conversation = m_conversation.state();
    const auto appendOnScreen = [&] {
        if (std::ranges::any_of(m_messages.list(), sameUserText))
            return;
        m_messages.append(message);
    };
    if (const auto *context = std::get_if<PendingPermissionTarget::ComposingContext>(&target.value)) {
        if (std::ranges::none_of(m_conversation.messagesOfComposingContext(context->contextID), sameUserText))
            m_conversation.appendToComposingContext(context->contextID, message);
        if (conversation.isComposingNewThread.get()
            && conversation.activeComposingContextID.get() == context->contextID)
            appendOnScreen();
        return;
    }
    const QString &threadID = std::get<PendingPermissionTarget::Thread>(target.value).threadID;
    const auto &selected = conversation.selectedThread.get();
    if (conversation.selectedThreadID.get() == threadID || (selected && selected->id == threadID))
        appendOnScreen();
    QList<ChatMessage> cached = m_conversation.cache().cachedMessagesByThreadID.value(threadID);
    if (appendTo(cached, sameUserText))
        m_conversation.updateCachedThreadMessages(threadID, cached, false);
}
