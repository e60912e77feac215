#include "agents/codex/detail/kimi_modal_bridge_server.h"

#include "agents/codex/detail/kimi_modal_upstream_forward.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;
using Bridge = KimiModalResponsesBridge;

namespace KimiModalBridgeDetail {

namespace {

// Compares in time that depends on the lengths only, so a local process cannot find the token
// byte by byte from how fast it is refused.
bool constantTimeEquals(QByteArrayView given, QByteArrayView expected)
{
    unsigned char difference = given.size() == expected.size() ? 0 : 1;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const auto a = static_cast<unsigned char>(i < given.size() ? given[i] : 0);
        difference |= a ^ static_cast<unsigned char>(expected[i]);
    }
    return difference == 0;
}

} // namespace

BridgeServer::BridgeServer(ServerSettings settings)
    : m_settings(std::move(settings))
{ }

BridgeServer::~BridgeServer()
{
    shutdown();
}

std::expected<quint16, QString> BridgeServer::listen()
{
    m_listener = new QTcpServer(this);
    connect(m_listener, &QTcpServer::newConnection, this, &BridgeServer::accept);
    if (!m_listener->listen(QHostAddress::LocalHost, 0))
        return std::unexpected(m_listener->errorString());
    Bridge::debugLog(u"listener ready on port %1"_s.arg(m_listener->serverPort()));
    return m_listener->serverPort();
}

void BridgeServer::shutdown()
{
    // Forwardings first: each ends its upstream request and its connection.
    qDeleteAll(findChildren<UpstreamForward *>(Qt::FindDirectChildrenOnly));
    if (m_listener) {
        m_listener->close();
        for (QTcpSocket *socket : m_listener->findChildren<QTcpSocket *>()) {
            socket->disconnect(this);
            socket->abort();
        }
    }
    m_receiving.clear();
}

void BridgeServer::accept()
{
    while (QTcpSocket *socket = m_listener->nextPendingConnection()) {
        Bridge::debugLog(u"accepted connection"_s);
        m_receiving.insert(socket, HttpRequestFramer());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receive(socket); });
        // A peer that ends its sending before the whole request arrived is not answered: QTcpSocket
        // closes both directions when its input ends, and the connection is dropped.
        connect(socket, &QTcpSocket::errorOccurred, this, [socket](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError)
                Bridge::debugLog(u"receive failed: %1"_s.arg(socket->errorString()));
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_receiving.remove(socket);
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            receive(socket);
    }
}

void BridgeServer::receive(QTcpSocket *socket)
{
    const auto framer = m_receiving.find(socket);
    if (framer == m_receiving.end())
        return;
    const QByteArray bytes = socket->readAll();
    Bridge::FramingResult framed = framer->append(bytes);
    if (std::holds_alternative<Bridge::RequestIncomplete>(framed))
        return;
    m_receiving.erase(framer);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    if (const auto *rejected = std::get_if<Bridge::RequestRejected>(&framed)) {
        answer(socket, rejected->status, rejected->message);
        return;
    }
    const auto &request = std::get<Bridge::HTTPRequest>(framed);
    Bridge::debugLog(u"received %1 %2"_s.arg(request.method, loggedPath(request.path)));
    handle(socket, request);
}

void BridgeServer::handle(QTcpSocket *socket, const Bridge::HTTPRequest &request)
{
    const QString prefix = u'/' + m_settings.routeToken + u"/v1"_s;
    const bool routed = request.path.startsWith(prefix);
    const bool authorized = constantTimeEquals(
        request.headers.value(u"authorization"_s).toUtf8(), (u"Bearer "_s + m_settings.authorizationToken).toUtf8());
    if (!routed || !authorized) {
        Bridge::debugLog(u"rejected request route=%1 auth=%2"_s.arg(
            routed ? "true"_L1 : "false"_L1, authorized ? "true"_L1 : "false"_L1));
        answer(socket, 401, u"The local Kimi K3 Modal adapter rejected the request."_s);
        return;
    }

    const QString route = request.path.sliced(prefix.size()).split(u'?', Qt::SkipEmptyParts).value(0);
    if (request.method == "GET"_L1 && route == "/models"_L1) {
        Bridge::debugLog(u"sending local HTTP 200"_s);
        socket->write(Bridge::jsonAnswer(200, { { "models"_L1, QJsonArray() } }));
        socket->disconnectFromHost();
        return;
    }
    if (request.method == "POST"_L1 && route == "/responses"_L1) {
        const QJsonDocument body = QJsonDocument::fromJson(request.body);
        if (!body.isObject()) {
            answer(socket, 400, u"Codex sent an invalid Responses request."_s);
            return;
        }
        auto *forward = new UpstreamForward(socket, body.object(), m_settings, networkForNewRequest(), this);
        forward->begin();
        return;
    }
    answer(socket, 404, u"Not found."_s);
}

void BridgeServer::answer(QTcpSocket *socket, int status, const QString &message)
{
    m_receiving.remove(socket);
    Bridge::debugLog(u"sending local HTTP %1"_s.arg(status));
    socket->write(Bridge::jsonAnswer(status, Bridge::errorBody(message)));
    socket->disconnectFromHost();
}

QNetworkAccessManager &BridgeServer::networkForNewRequest()
{
    // A manager opens at most six HTTP/1.1 connections to a host and queues further requests
    // behind them; requests that run at once beyond that get another manager.
    constexpr int connectionsPerManager = 6;
    QHash<const QNetworkAccessManager *, int> inFlight;
    for (const UpstreamForward *forward : findChildren<UpstreamForward *>(Qt::FindDirectChildrenOnly))
        ++inFlight[&forward->network()];
    for (QNetworkAccessManager *network : std::as_const(m_networks)) {
        if (inFlight.value(network) < connectionsPerManager)
            return *network;
    }
    m_networks.append(new QNetworkAccessManager(this));
    return *m_networks.last();
}

QString BridgeServer::loggedPath(const QString &path) const
{
    return QString(path)
        .replace(m_settings.routeToken, "<route>"_L1)
        .replace(m_settings.authorizationToken, "<token>"_L1);
}

} // namespace KimiModalBridgeDetail
