#include "viewmodel/requests/requests.h"

#include "viewmodel/conversation/conversation.h"
#include "viewmodel/requests/follow_up_controller.h"
#include "viewmodel/requests/permission_request_controller.h"
#include "viewmodel/requests/plan_request_controller.h"

using namespace Qt::StringLiterals;

Requests::Requests(Conversation &conversation, const Threads &threads, const RunActivity &activity, Runs &runs,
    Messages &messages, Session &session, Settings &settings, const Services &services,
    const ConversationContext &context, const MessageViews &views, const OtherWindows &otherWindows, QObject *window)
    : m_followUps(std::make_unique<FollowUpController>(
        settings, conversation, activity, runs, session, services, *this, context, views, window))
    , m_permissions(std::make_unique<PermissionRequestController>(m_state, conversation, activity, runs, messages,
          session, settings, services, context, *m_followUps, otherWindows, window))
    , m_plans(std::make_unique<PlanRequestController>(m_state, conversation, threads, activity, runs, messages, session,
          services, *this, context, *m_followUps, settings, otherWindows, window))
{
    // A request of a new chat stays with it once the chat is a listed thread: a question asked in
    // the first turn still waits for its answer there.
    connect(&conversation, &Conversation::composingContextBecameThread, this,
        [this](const QUuid &contextID, const QString &threadID) { moveRequestsToThread(contextID, threadID); });
}

void Requests::moveRequestsToThread(const QUuid &contextID, const QString &threadID)
{
    const PendingPermissionTarget from{ PendingPermissionTarget::ComposingContext{ contextID } };
    const PendingPermissionTarget to{ PendingPermissionTarget::Thread{ threadID } };
    bool moved = false;
    const auto move = [&](auto &requests) {
        for (auto &request : requests) {
            if (request.target == from) {
                request.target = to;
                moved = true;
            }
        }
    };
    move(m_state.pendingPermissionRequests);
    move(m_state.pendingPlanInputRequests);
    move(m_state.pendingPlanExitRequests);
    for (PlanCompletionContext &evaluation : m_state.planCompletionContextByRunID) {
        if (evaluation.conversation == from)
            evaluation.conversation = to;
    }
    if (auto answer = m_state.recentPlanClarificationAnswersByTarget.constFind(from);
        answer != m_state.recentPlanClarificationAnswersByTarget.cend()) {
        m_state.recentPlanClarificationAnswersByTarget.insert(to, *answer);
        m_state.recentPlanClarificationAnswersByTarget.remove(from);
        moved = true;
    }
    if (moved)
        m_state.revision.set(m_state.revision.get() + 1);
}

Requests::~Requests() = default;

std::optional<QString> Requests::waitingStatus() const
{
    if (const std::optional<PendingPlanInputRequest> plan = m_plans->activePlanInputRequest()) {
        return plan->kind == PendingPlanInputKind::ImplementPlan ? u"Plan ready to implement."_s
                                                                 : u"Waiting for plan answer..."_s;
    }
    return m_permissions->activeWaitingStatus();
}

void Requests::notePeerRequestsChanged()
{
    m_state.peerRequestsRevision.set(m_state.peerRequestsRevision.get() + 1);
}

void Requests::forgetRunRequests()
{
    m_permissions->forgetBridgeSessions();
    m_state.pendingPlanInputRequests.clear();
    m_state.recentPlanClarificationAnswersByTarget.clear();
    m_state.planCompletionContextByRunID.clear();
    m_state.revision.set(m_state.revision.get() + 1);
}
