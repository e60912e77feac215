#include "viewmodel/requests/requests.h"

#include "viewmodel/requests/follow_up_controller.h"
#include "viewmodel/requests/permission_request_controller.h"
#include "viewmodel/requests/plan_request_controller.h"

Requests::Requests(Conversation &conversation, const Threads &threads, const RunActivity &activity, Runs &runs,
    Messages &messages, Session &session, Settings &settings, const Services &services,
    const ConversationContext &context, const MessageViews &views, const OtherWindows &otherWindows, QObject *window)
    : m_followUps(std::make_unique<FollowUpController>(
        settings, conversation, activity, runs, session, services, *this, context, views, window))
    , m_permissions(std::make_unique<PermissionRequestController>(m_state, conversation, activity, runs, messages,
          session, settings, services, context, *m_followUps, otherWindows, window))
    , m_plans(std::make_unique<PlanRequestController>(m_state, conversation, threads, activity, runs, messages, session,
          services, *this, context, *m_followUps, settings, window))
{ }

Requests::~Requests() = default;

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
