#pragma once

#include "agents/codex/codex_event.h"
#include "model/agent_approval_request.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace CodexCLIService {

// The live state of one running Codex turn, shared by the thread that reads the app-server's output
// and the threads that steer it, stop it and answer its approvals. One lock guards every member and
// every line written to the child, so lines from several threads never interleave; events are
// delivered with the lock released.
class AppServerRun
{
public:
    // How the run reaches its app-server child. Called with the run's lock held.
    struct Channel {
        // Writes one complete line (ending in a line feed); the error is a sentence.
        std::function<std::expected<void, QString>(const QByteArray &line)> writeLine;
        // Ends the child now.
        std::function<void()> terminate;
    };

    // Steering that came before the thread and turn were known.
    struct PendingSteer {
        QString prompt;
        QString clientUserMessageID;
        bool operator==(const PendingSteer &) const = default;
    };

    // Requests written after the turn started (steering, interrupt) take ids from here on.
    static constexpr qint64 firstLateRequestID = 1000;

    AppServerRun(Channel channel, CodexEventHandler onProtocolEvent);
    AppServerRun(const AppServerRun &) = delete;
    AppServerRun &operator=(const AppServerRun &) = delete;

    // One request, {"id", "method", "params"}, as one line.
    std::expected<void, QString> writeRequest(qint64 id, const QString &method, const QJsonObject &params);
    // A notification without parameters, {"method"}.
    std::expected<void, QString> writeNotification(const QString &method);

    // Adds the (trimmed, non-empty) prompt to the running turn with `turn/steer`, or queues it while
    // the thread or turn is not known yet. False when the run takes no more steering or the request
    // could not be written (a runError event says why then).
    bool steer(const QString &prompt, const QString &clientUserMessageID);
    // The answer to a request this run wrote: true when it was a steering request (a failure
    // becomes a runError event; the turn goes on), false for any other id.
    bool handleSteerResponse(qint64 id, const std::optional<QString> &failure);
    // Store the ids as the server names them and send the steering queued until both are known.
    // setThreadID answers whether the id is new.
    bool setThreadID(const QString &id);
    void setTurnID(const QString &id);
    // The turn has ended: no more steering; queued steers and pending approvals are dropped
    // without answers.
    void closeSteering();
    // Stop: no more steering, pending approvals declined, `turn/interrupt` when the turn is known,
    // and the child terminated at once.
    void interrupt();

    // An approval the server waits for, until answered.
    void addPendingApproval(const AgentApprovalRequest &request);
    // Answers a pending approval with the decision word of the choice; nothing for an approval
    // that is no longer pending.
    void answerApproval(const AgentApprovalRequest::RequestID &id, AgentApprovalChoice choice);
    // Answers a server request with JSON-RPC error -32601 and the text; failures are ignored.
    void sendErrorResponse(const QJsonValue &id, const QString &text);

    std::optional<QString> threadID() const;
    std::optional<QString> turnID() const;
    bool acceptsSteering() const;
    QList<AgentApprovalRequest::RequestID> pendingApprovalIDs() const;

private:
    std::expected<void, QString> writeLocked(const QJsonObject &message);
    std::optional<QString> sendSteerLocked(const PendingSteer &steer);
    std::optional<QString> flushPendingSteersLocked();
    void declinePendingApprovalsLocked();
    void deliverFailure(const std::optional<QString> &failure);

    Channel m_channel;
    CodexEventHandler m_onProtocolEvent;

    mutable QMutex m_lock;
    std::optional<QString> m_threadID;
    std::optional<QString> m_turnID;
    qint64 m_nextRequestID = firstLateRequestID;
    QSet<qint64> m_steerRequestIDs;
    QList<PendingSteer> m_pendingSteers;
    QHash<AgentApprovalRequest::RequestID, AgentApprovalRequest> m_pendingApprovals;
    bool m_acceptsSteering = true;
};

} // namespace CodexCLIService
