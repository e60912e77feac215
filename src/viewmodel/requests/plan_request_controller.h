#pragma once

#include "model/agent_run_record.h"
#include "model/chat_message.h"
#include "model/plan_requests.h"
#include "model/tool_permission_mode.h"
#include "viewmodel/requests/pending_requests_state.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

class Conversation;
class RunActivity;
class Messages;
class Session;
class ConversationContext;
class FollowUpController;
class OtherWindows;
class PeerRunControl;
class QObject;
class Requests;
class Runs;
class Settings;
class Threads;
struct Services;

// What a run in plan mode asks of the user, and the answers:
// - clarification questions become a pending plan question of their conversation ("Waiting for
//   plan answer..."), unless the same questions were answered there within 20 s;
// - after a plan run ends (or asks to leave plan mode), the run is evaluated every 0.25 s, at most
//   37 times, until it has finished, its plan file has content and nothing else is pending in the
//   conversation; then the window asks "Implement this plan?" itself;
// - answers from the composer: a clarification answer resumes the session as a new run (stopping
//   the asking run first) and hides the plan runs it overtakes; "Yes, implement this plan" leaves
//   plan mode and sends "Let's implement this plan."; other text is sent as feedback.
// Plan files are looked for in the active configuration folder's "plans" folder (among others)
// and read off the GUI thread, only as regular files of bounded size. GUI thread.
class PlanRequestController
{
public:
    PlanRequestController(PendingRequestsState &state, Conversation &conversation, const Threads &threads,
        const RunActivity &activity, Runs &runs, Messages &messages, Session &session, const Services &services,
        Requests &requests, const ConversationContext &context, FollowUpController &followUps, Settings &settings,
        const OtherWindows &otherWindows, QObject *window);

    static constexpr int planCompletionAttemptLimit = 36;

    using KeyedPlanInputRequest = std::pair<QString, PendingPlanInputRequest>;
    // This window's plan questions and the other windows' thread questions (a thread's question
    // shows in every window that shows the thread), oldest first; equal dates by key.
    QList<KeyedPlanInputRequest> sortedPendingPlanInputRequests() const;
    std::optional<QString> activePlanInputRequestID() const;
    std::optional<PendingPlanInputRequest> activePlanInputRequest() const;
    // The first question of the active request; its last question's index (0 without one).
    std::optional<PlanUserQuestion> activePlanQuestion() const;
    int activePlanInputLastQuestionIndex() const;

    // A run asked plan questions.
    void handlePlanUserInputRequest(const PlanUserInputRequest &request, const QUuid &runID);
    // A run that asked no plan question asks to leave plan mode with its plan, which the plan-ready
    // question shows.
    void handlePlanExitModeRequest(const QUuid &runID, const QString &plan = {});

    // The end of a run: schedules the plan-ready question of a completed plan-mode run that wrote a
    // plan file (a plan handed over on leaving plan mode has scheduled it already).
    void schedulePlanImplementationIfNeeded(const QUuid &runID, ToolPermissionMode mode);
    void schedulePlanImplementation(const QUuid &runID, ChatExecutionMode executionMode,
        const std::optional<PendingPermissionTarget> &target = std::nullopt, int attempt = 0);
    void presentPlanReadyQuestion(
        const QUuid &runID, ChatExecutionMode executionMode, const std::optional<PendingPermissionTarget> &target);
    // Whether another run of the conversation is at work (two absent conversations are equal).
    bool hasOtherActiveRunForTarget(const std::optional<PendingPermissionTarget> &target, const QUuid &runID) const;
    // Where a plan file is: the first existing candidate for the raw path (stats only). The folder
    // is the run's, else the selected thread's, else the active folder.
    std::optional<QString> planFilePath(const QString &raw, const std::optional<QUuid> &runID) const;
    // The active configuration folder's "plans" folder (~/.claude/plans without one).
    static QString plansFolder();

    // The composer's answers, to a question of this window or, when another window holds it, there.
    void dismissPlanInputRequest(const QString &key);
    void answerPlanQuestion(const QString &key, const QString &answer);

    // Plan runs of the conversation that ended after the question was asked leave the display.
    void supersedePlanRunsAfterAnswer(const PendingPermissionTarget &target, const QDateTime &questionDate);
    bool runBelongsToPermissionTarget(
        const AgentRunRecord &record, const std::optional<QUuid> &runID, const PendingPermissionTarget &target) const;
    // An answer to the plan-ready question: implement, ask for feedback, or send the text as
    // feedback.
    void sendPlanFeedback(const PendingPlanInputRequest &request, const QString &answer,
        const std::optional<QString> &sessionID, const std::optional<QString> &projectPath);
    // Typed feedback shown in its conversation before the agent's transcript holds it.
    // The user's answer to a question of the request, shown as their message until the transcript
    // holds it.
    void showAnswer(const QString &answer, const PendingPlanInputRequest &request);
    void addOptimisticPlanInputMessage(const ChatMessage &message, const PendingPermissionTarget &target);

private:
    std::optional<KeyedPlanInputRequest> activeKeyedPlanInputRequest() const;
    // The other window that holds the question under the key, when this window does not.
    PeerRunControl *peerHoldingPlanInputRequest(const QString &key) const;
    void evaluatePlanCompletion(const QUuid &runID, ChatExecutionMode executionMode,
        const std::optional<PendingPermissionTarget> &target, int attempt);
    void decidePlanCompletion(const QUuid &runID, ChatExecutionMode executionMode,
        const std::optional<PendingPermissionTarget> &target, int attempt);
    void retryPlanCompletion(const QUuid &runID, ChatExecutionMode executionMode,
        const std::optional<PendingPermissionTarget> &target, int attempt);
    void endPlanCompletion(const QUuid &runID);
    void removePlanRequests(const QUuid &runID, const std::optional<PendingPermissionTarget> &target);
    void handOverFollowUp(const QString &text, const std::optional<QString> &sessionID,
        const std::optional<QString> &projectPath, bool includeUserMessage, ChatExecutionMode executionMode);
    std::optional<PendingPermissionTarget> conversationOfRun(const QUuid &runID) const;
    std::optional<QString> runSessionID(const QUuid &runID) const;
    bool isRunInProgress(const QUuid &runID) const;
    void changed();

    PendingRequestsState &m_state;
    Conversation &m_conversation;
    const Threads &m_threads;
    const RunActivity &m_activity;
    Runs &m_runs;
    Messages &m_messages;
    Session &m_session;
    const Services &m_services;
    Requests &m_requests; // whose signals ask the runs
    const ConversationContext &m_context;
    FollowUpController &m_followUps;
    Settings &m_settings;
    const OtherWindows &m_otherWindows;
    QObject *m_window;
};
