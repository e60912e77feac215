#pragma once

#include "model/send_message_request.h"
#include "viewmodel/requests/pending_requests_state.h"

#include <QObject>
#include <QUuid>

#include <memory>
#include <optional>

class Conversation;
class ConversationContext;
class FollowUpController;
class MessageViews;
class Messages;
class OtherWindows;
class PermissionRequestController;
class PlanRequestController;
class RunActivity;
class Runs;
class Session;
class Settings;
class Threads;
struct Services;

// What the window's runs ask of the user and what the window sends on the user's behalf: the
// permission requests (PermissionRequestController), the plan questions and plan-ready questions
// (PlanRequestController) and the follow-ups their answers send (FollowUpController). The only
// writer of PendingRequestsState: its controllers are its operations, and every other feature
// reads the requests through state(). What the answers ask of the runs (a message sent on the
// user's behalf, a run stopped for it) it says through its signals, which the window's send and
// clean-up follow. GUI thread.
class Requests : public QObject
{
    Q_OBJECT

public:
    Requests(Conversation &conversation, const Threads &threads, const RunActivity &activity, Runs &runs,
        Messages &messages, Session &session, Settings &settings, const Services &services,
        const ConversationContext &context, const MessageViews &views, const OtherWindows &otherWindows,
        QObject *window);
    ~Requests();

    const PendingRequestsState &state() const { return m_state; }

    FollowUpController &followUps() { return *m_followUps; }
    PermissionRequestController &permissions() { return *m_permissions; }
    const PermissionRequestController &permissions() const { return *m_permissions; }
    PlanRequestController &plans() { return *m_plans; }
    const PlanRequestController &plans() const { return *m_plans; }

    // What the status line says while the conversation on screen waits for the user: the wait of
    // its plan question, else of its permission request; none while it waits for no answer.
    std::optional<QString> waitingStatus() const;

    // The permission requests of other windows changed (they show here too).
    void notePeerRequestsChanged();
    // The window's runs were torn down: the bridge sessions' approvals and sightings, the plan
    // questions with the answers kept for reuse, and the plan-ready evaluations go.
    void forgetRunRequests();

Q_SIGNALS:
    // A message to send on the user's behalf (a follow-up, a plan answer or feedback).
    void sendRequested(const SendMessageRequest &request);
    // A run to stop before an answer goes to its session; `quietly`: it leaves no trace.
    void runCancelRequested(const QUuid &runID, bool quietly);

private:
    void moveRequestsToThread(const QUuid &contextID, const QString &threadID);

    PendingRequestsState m_state;
    std::unique_ptr<FollowUpController> m_followUps;
    std::unique_ptr<PermissionRequestController> m_permissions;
    std::unique_ptr<PlanRequestController> m_plans;
};
