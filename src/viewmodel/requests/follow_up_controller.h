#pragma once

#include "model/send_message_request.h"

#include <QString>

#include <optional>

class Conversation;
class RunActivity;
class Requests;
class Runs;
class Session;
class Settings;
class ConversationContext;
class MessageViews;
class QObject;
struct Services;

// Messages the window sends on the user's behalf (plan answers and feedback, a retried prompt):
// sent at once when no run of their session works, else re-checked every 0.2 s, without limit,
// until they are sent, or dropped because the user moved to another conversation or model.
// GUI thread; the re-checks go through the window's Clock and end with the window.
class FollowUpController
{
public:
    FollowUpController(const Settings &settings, const Conversation &conversation, const RunActivity &activity,
        const Runs &runs, Session &session, const Services &services, Requests &requests,
        const ConversationContext &context, const MessageViews &views, QObject *window);

    enum class Delivery {
        Dropped, // blank text
        Cancelled, // the conversation or the model changed
        Queued, // a run of the session still works: tried again in 0.2 s
        Sent,
    };

    // One delivery attempt.
    Delivery deliverQueuedFollowUp(const QueuedFollowUp &followUp);

    // Whether a run of the session (else of the new chat's reported session, else of the
    // conversation on screen) still works.
    bool hasRunInProgress(const std::optional<QString> &sessionID) const;

private:
    const Settings &m_settings;
    const Conversation &m_conversation;
    const RunActivity &m_activity;
    const Runs &m_runs;
    Session &m_session;
    const Services &m_services;
    Requests &m_requests; // whose signals ask the runs
    const ConversationContext &m_context;
    const MessageViews &m_views;
    QObject *m_window;
};
