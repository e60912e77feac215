#include "agents/codex/detail/app_server_run.h"

#include "agents/codex/detail/codex_logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>

using namespace Qt::StringLiterals;

namespace CodexCLIService {

namespace {

const QString noLongerSteerable = u"The Codex turn is no longer available for steering."_s;

QJsonArray textInput(const QString &text)
{
    return { QJsonObject{ { "type"_L1, u"text"_s }, { "text"_L1, text }, { "text_elements"_L1, QJsonArray() } } };
}

} // namespace

AppServerRun::AppServerRun(Channel channel, CodexEventHandler onProtocolEvent)
    : m_channel(std::move(channel))
    , m_onProtocolEvent(std::move(onProtocolEvent))
{ }

std::expected<void, QString> AppServerRun::writeLocked(const QJsonObject &message)
{
    QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact);
    line.append('\n');
    return m_channel.writeLine(line);
}

std::expected<void, QString> AppServerRun::writeRequest(qint64 id, const QString &method, const QJsonObject &params)
{
    const QMutexLocker locker(&m_lock);
    return writeLocked({ { "id"_L1, id }, { "method"_L1, method }, { "params"_L1, params } });
}

std::expected<void, QString> AppServerRun::writeNotification(const QString &method)
{
    const QMutexLocker locker(&m_lock);
    return writeLocked({ { "method"_L1, method } });
}

bool AppServerRun::steer(const QString &prompt, const QString &clientUserMessageID)
{
    std::optional<QString> failure;
    {
        const QMutexLocker locker(&m_lock);
        if (!m_acceptsSteering)
            return false;
        if (!m_threadID || !m_turnID) {
            m_pendingSteers.append({ prompt, clientUserMessageID });
            return true;
        }
        failure = sendSteerLocked({ prompt, clientUserMessageID });
    }
    deliverFailure(failure);
    return !failure;
}

std::optional<QString> AppServerRun::sendSteerLocked(const PendingSteer &steer)
{
    if (!m_acceptsSteering || !m_threadID || !m_turnID)
        return noLongerSteerable;
    const qint64 id = m_nextRequestID++;
    m_steerRequestIDs.insert(id);
    const QJsonObject params{ { "threadId"_L1, *m_threadID }, { "expectedTurnId"_L1, *m_turnID },
        { "clientUserMessageId"_L1, steer.clientUserMessageID }, { "input"_L1, textInput(steer.prompt) } };
    const auto written = writeLocked({ { "id"_L1, id }, { "method"_L1, u"turn/steer"_s }, { "params"_L1, params } });
    if (!written) {
        m_steerRequestIDs.remove(id);
        return u"Could not send steering input to Codex: "_s + written.error();
    }
    return std::nullopt;
}

bool AppServerRun::handleSteerResponse(qint64 id, const std::optional<QString> &failure)
{
    {
        const QMutexLocker locker(&m_lock);
        if (!m_steerRequestIDs.remove(id))
            return false;
    }
    if (failure)
        deliverFailure(u"Codex steering failed: "_s + *failure);
    return true;
}

std::optional<QString> AppServerRun::flushPendingSteersLocked()
{
    if (!m_threadID || !m_turnID || m_pendingSteers.isEmpty())
        return std::nullopt;
    const QList<PendingSteer> queued = std::exchange(m_pendingSteers, {});
    for (const PendingSteer &steer : queued) {
        if (auto failure = sendSteerLocked(steer))
            return failure; // the rest of the queue is dropped
    }
    return std::nullopt;
}

bool AppServerRun::setThreadID(const QString &id)
{
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty())
        return false;
    bool changed = false;
    std::optional<QString> failure;
    {
        const QMutexLocker locker(&m_lock);
        changed = m_threadID != trimmed;
        m_threadID = trimmed;
        failure = flushPendingSteersLocked();
    }
    deliverFailure(failure);
    return changed;
}

void AppServerRun::setTurnID(const QString &id)
{
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty())
        return;
    std::optional<QString> failure;
    {
        const QMutexLocker locker(&m_lock);
        m_turnID = trimmed;
        failure = flushPendingSteersLocked();
    }
    deliverFailure(failure);
}

void AppServerRun::closeSteering()
{
    const QMutexLocker locker(&m_lock);
    m_acceptsSteering = false;
    m_pendingSteers.clear();
    m_pendingApprovals.clear();
}

void AppServerRun::interrupt()
{
    const QMutexLocker locker(&m_lock);
    m_acceptsSteering = false;
    m_pendingSteers.clear();
    declinePendingApprovalsLocked();
    if (m_threadID && m_turnID) {
        const qint64 id = m_nextRequestID++;
        const QJsonObject params{ { "threadId"_L1, *m_threadID }, { "turnId"_L1, *m_turnID } };
        if (!writeLocked({ { "id"_L1, id }, { "method"_L1, u"turn/interrupt"_s }, { "params"_L1, params } }))
            qCInfo(lcCodexCLI) << "could not write turn/interrupt; terminating the app server";
    }
    // The server's turn/completed is not waited for.
    m_channel.terminate();
}

void AppServerRun::declinePendingApprovalsLocked()
{
    const auto pending = std::exchange(m_pendingApprovals, {});
    for (const AgentApprovalRequest &request : pending) {
        const QJsonObject result{ { "decision"_L1, request.decisionValue(AgentApprovalChoice::Deny) } };
        [[maybe_unused]] const auto written
            = writeLocked({ { "id"_L1, request.id.toJsonValue() }, { "result"_L1, result } });
    }
}

void AppServerRun::addPendingApproval(const AgentApprovalRequest &request)
{
    const QMutexLocker locker(&m_lock);
    m_pendingApprovals.insert(request.id, request);
}

void AppServerRun::answerApproval(const AgentApprovalRequest::RequestID &id, AgentApprovalChoice choice)
{
    const QMutexLocker locker(&m_lock);
    const auto pending = m_pendingApprovals.find(id);
    if (pending == m_pendingApprovals.end())
        return;
    const QJsonObject result{ { "decision"_L1, pending->decisionValue(choice) } };
    m_pendingApprovals.erase(pending);
    if (!writeLocked({ { "id"_L1, id.toJsonValue() }, { "result"_L1, result } }))
        qCInfo(lcCodexCLI) << "could not send an approval answer; the app server has gone";
}

void AppServerRun::sendErrorResponse(const QJsonValue &id, const QString &text)
{
    const QMutexLocker locker(&m_lock);
    const QJsonObject error{ { "code"_L1, -32601 }, { "message"_L1, text } };
    [[maybe_unused]] const auto written = writeLocked({ { "id"_L1, id }, { "error"_L1, error } });
}

std::optional<QString> AppServerRun::threadID() const
{
    const QMutexLocker locker(&m_lock);
    return m_threadID;
}

std::optional<QString> AppServerRun::turnID() const
{
    const QMutexLocker locker(&m_lock);
    return m_turnID;
}

bool AppServerRun::acceptsSteering() const
{
    const QMutexLocker locker(&m_lock);
    return m_acceptsSteering;
}

QList<AgentApprovalRequest::RequestID> AppServerRun::pendingApprovalIDs() const
{
    const QMutexLocker locker(&m_lock);
    return m_pendingApprovals.keys();
}

void AppServerRun::deliverFailure(const std::optional<QString> &failure)
{
    if (failure && m_onProtocolEvent)
        m_onProtocolEvent({ CodexEvent::RunError{ *failure } });
}

} // namespace CodexCLIService
