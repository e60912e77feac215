#include "agents/codex/detail/kimi_modal_upstream_forward.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>

using namespace Qt::StringLiterals;
using Bridge = KimiModalResponsesBridge;

namespace KimiModalBridgeDetail {

namespace {

// The hosted endpoint's stream is read while Codex has less than this left to take.
constexpr qint64 unsentHighWater = 4 * 1024 * 1024;
constexpr qint64 upstreamReadBuffer = 1024 * 1024;
constexpr int upstreamTimeoutMs = 600'000;
// How much of an upstream error body is read.
constexpr qsizetype errorTextLimit = 2000;

// A failure of the connection itself (refused, reset, timed out, TLS, proxy, a broken exchange), as
// against an error status that came with an answer.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        || error == QNetworkReply::ProtocolFailure;
}

} // namespace

UpstreamForward::UpstreamForward(QTcpSocket *socket, QJsonObject request, const ServerSettings &settings,
    QNetworkAccessManager &network, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_request(std::move(request))
    , m_settings(settings)
    , m_network(network)
{
    // Codex went away (or the bridge closed the connection): nothing more to relay.
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        if (m_phase != Phase::Done) {
            m_phase = Phase::Done;
            deleteLater();
        }
    });
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_phase == Phase::Streaming)
            pump();
    });
}

UpstreamForward::~UpstreamForward()
{
    dropUpstream();
    if (m_socket && m_phase != Phase::Done)
        m_socket->abort();
}

void UpstreamForward::begin()
{
    if (!m_settings.upstream) {
        answer(500, userMessage(Bridge::BridgeError{ Bridge::BridgeError::Kind::InvalidEndpoint, {} }));
        return;
    }
    const QByteArray body
        = QJsonDocument(Bridge::chatCompletionsBody(m_request, m_settings.configuration.reasoningEnabled))
              .toJson(QJsonDocument::Compact);
    if (body.isEmpty()) {
        answer(400, u"Corvane could not translate the Codex request for Kimi K3 Modal."_s);
        return;
    }

    QNetworkRequest upstream(*m_settings.upstream);
    upstream.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    upstream.setRawHeader("Accept", "text/event-stream");
    upstream.setRawHeader("Modal-Key", m_settings.configuration.tokenID.toUtf8());
    upstream.setRawHeader("Modal-Secret", m_settings.configuration.tokenSecret.toUtf8());
    upstream.setTransferTimeout(upstreamTimeoutMs);
    // A redirect would carry the credentials to whatever address it names: it is answered as the
    // upstream's status instead.
    upstream.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    Bridge::debugLog(u"forwarding Responses request to Modal"_s);
    m_reply = m_network.post(upstream, body);
    m_reply->setReadBufferSize(upstreamReadBuffer);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpstreamForward::pump);
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        m_upstreamFinished = true;
        pump();
    });
}

void UpstreamForward::pump()
{
    if (!m_reply || m_phase == Phase::Done)
        return;
    if (m_phase == Phase::Waiting && !readStatus())
        return;
    while (m_phase == Phase::Streaming || m_phase == Phase::ReadingError) {
        if (m_phase == Phase::Streaming && m_socket && m_socket->bytesToWrite() > unsentHighWater)
            return; // resumed by the socket's bytesWritten
        if (m_reply->canReadLine())
            handleLine(m_reply->readLine());
        else if (m_upstreamFinished && m_reply->bytesAvailable() > 0)
            handleLine(m_reply->readAll());
        else
            break;
    }
    if (m_upstreamFinished && m_phase != Phase::Done)
        conclude();
}

bool UpstreamForward::readStatus()
{
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (!m_upstreamFinished)
            return false;
        if (isTransportFailure(m_reply->error())) {
            const QString description = m_reply->errorString();
            Bridge::debugLog(u"Modal request failed: %1"_s.arg(description));
            answer(502, u"Kimi K3 Modal request failed: %1"_s.arg(description));
        } else {
            answer(502, u"Kimi K3 Modal returned an invalid response."_s);
        }
        return false;
    }
    m_status = status.toInt();
    if (m_status < 200 || m_status > 299) {
        Bridge::debugLog(u"Modal returned HTTP %1"_s.arg(m_status));
        if (m_status == 401 || m_status == 403)
            m_settings.shared->credentialsRejected = true;
        m_phase = Phase::ReadingError;
        return true;
    }

    Bridge::debugLog(u"Modal stream connected"_s);
    m_phase = Phase::Streaming;
    if (!m_socket)
        return false;
    m_socket->write(Bridge::eventStreamHead());
    m_emitter.emplace(
        [socket = m_socket](const QByteArray &bytes) {
            if (socket)
                socket->write(bytes);
        },
        m_request, Bridge::toolKinds(m_request));
    m_emitter->sendCreated();
    return true;
}

void UpstreamForward::handleLine(QByteArray line)
{
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    while (!line.isEmpty() && (line.front() == '\n' || line.front() == '\r'))
        line.remove(0, 1);

    if (m_phase == Phase::ReadingError) {
        m_errorText += QString::fromUtf8(line);
        if (m_errorText.size() >= errorTextLimit) {
            dropUpstream();
            answer(m_status, Bridge::upstreamErrorMessage(m_status, m_errorText));
        }
        return;
    }
    if (!line.startsWith("data:"))
        return;
    const QByteArray payload = line.sliced(5).trimmed();
    if (payload == "[DONE]") {
        const std::optional<QString> failure = Bridge::finishFailureText(m_emitter->finishReason(), true);
        dropUpstream();
        endStream(failure);
        return;
    }
    m_emitter->consume(payload);
}

void UpstreamForward::conclude()
{
    if (m_phase == Phase::ReadingError) {
        if (isTransportFailure(m_reply->error())) {
            const QString description = m_reply->errorString();
            Bridge::debugLog(u"Modal request failed: %1"_s.arg(description));
            answer(502, u"Kimi K3 Modal request failed: %1"_s.arg(description));
            return;
        }
        answer(m_status, Bridge::upstreamErrorMessage(m_status, m_errorText));
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        const QString description = m_reply->errorString();
        Bridge::debugLog(u"Modal stream interrupted: %1"_s.arg(description));
        endStream(
            u"The connection to Kimi K3 Modal dropped while the reply was still streaming: %1"_s.arg(description));
        return;
    }
    endStream(Bridge::finishFailureText(m_emitter->finishReason(), false));
}

void UpstreamForward::answer(int status, const QString &message)
{
    Bridge::debugLog(u"sending local HTTP %1"_s.arg(status));
    if (m_socket)
        m_socket->write(Bridge::jsonAnswer(status, Bridge::errorBody(message)));
    close();
}

void UpstreamForward::endStream(const std::optional<QString> &failure)
{
    m_emitter->finish(failure);
    Bridge::debugLog(u"Modal stream completed (finish_reason=%1)"_s.arg(m_emitter->finishReason().value_or(u"none"_s)));
    close();
}

void UpstreamForward::close()
{
    m_phase = Phase::Done;
    dropUpstream();
    if (m_socket)
        m_socket->disconnectFromHost(); // after what is still unsent
    deleteLater();
}

void UpstreamForward::dropUpstream()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

} // namespace KimiModalBridgeDetail
