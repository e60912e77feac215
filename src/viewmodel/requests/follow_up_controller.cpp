#include "viewmodel/requests/follow_up_controller.h"

#include "model/plain_text.h"
#include "platform/clock.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/lookups/conversation_context.h"
#include "viewmodel/lookups/message_views.h"
#include "viewmodel/requests/requests.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds followUpRetryInterval = 200ms;

} // namespace

FollowUpController::FollowUpController(const Settings &settings, const Conversation &conversation,
    const RunActivity &activity, const Runs &runs, Session &session, const Services &services, Requests &requests,
    const ConversationContext &context, const MessageViews &views, QObject *window)
    : m_settings(settings)
    , m_conversation(conversation)
    , m_activity(activity)
    , m_runs(runs)
    , m_session(session)
    , m_services(services)
    , m_requests(requests)
    , m_context(context)
    , m_views(views)
    , m_window(window)
{ }

FollowUpController::Delivery FollowUpController::deliverQueuedFollowUp(const QueuedFollowUp &followUp)
{
    if (followUp.prompt.trimmed().isEmpty())
        return Delivery::Dropped;
    if (followUp.target && m_context.currentPermissionTarget() != followUp.target) {
        m_session.showStatus(u"Follow-up cancelled because the conversation changed."_s);
        return Delivery::Cancelled;
    }
    if (followUp.modelID && *followUp.modelID != m_settings.state().selectedModelID.get()) {
        m_session.showStatus(u"Follow-up cancelled because the model changed."_s);
        return Delivery::Cancelled;
    }
    if (hasRunInProgress(followUp.sessionID)) {
        m_services.clock->singleShot(
            followUpRetryInterval, m_window, [this, followUp] { deliverQueuedFollowUp(followUp); });
        return Delivery::Queued;
    }
    SendMessageRequest send;
    send.prompt = followUp.prompt;
    send.permissionOverride = followUp.permissionOverride;
    send.clearComposer = false;
    send.includeUserMessage = followUp.includeUserMessage;
    send.resumeSessionID = followUp.sessionID;
    send.projectPathOverride = followUp.projectPath;
    send.executionMode = followUp.executionMode;
    Q_EMIT m_requests.sendRequested(send);
    return Delivery::Sent;
}

bool FollowUpController::hasRunInProgress(const std::optional<QString> &sessionID) const
{
    std::optional<ClaudeThreadSummary> thread;
    if (const auto session = PlainText::nonBlankTrimmed(sessionID ? sessionID : m_context.currentSessionID())) {
        for (const Run &run : m_runs.state().runs) {
            if (run.pendingRunSessionID == *session)
                return true;
        }
        thread = m_context.threadSummaryForSession(*session);
    } else {
        thread = m_conversation.state().selectedThread.get();
    }
    if (thread)
        return m_context.runIDForThread(thread->id).has_value() || m_views.peerRunningThread(thread->id) != nullptr;
    const auto &context = m_conversation.state().activeComposingContextID.get();
    return context && m_activity.state().pendingRunByComposingContext.contains(*context);
}
