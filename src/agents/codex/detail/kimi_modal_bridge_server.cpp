#include "agents/codex/detail/kimi_modal_bridge_server.h"

#include "agents/codex/detail/kimi_modal_upstream_forward.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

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
    while (!m_receiving.empty())
        stopReceiving(m_receiving.begin()->first);
    if (m_listener) {
        m_listener->close();
        for (QTcpSocket *socket : m_listener->findChildren<QTcpSocket *>()) {
            socket->disconnect(this);
            socket->abort();
        }
    }
}

int BridgeServer::openConnections() const
{
    return int(m_receiving.size()) + int(findChildren<UpstreamForward *>(Qt::FindDirectChildrenOnly).size());
}

void BridgeServer::accept()
{
    while (QTcpSocket *socket = m_listener->nextPendingConnection()) {
        Bridge::debugLog(u"accepted connection"_s);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_receiving.contains(socket))
                receivingEnded(socket);
            socket->deleteLater();
        });
        // Any local process can connect. Connections that have not shown the tokens yet are capped
        // below the total: one more, or one more at the total, closes the one of them that has
        // waited longest for its head. Past the total a connection is refused at once, so none of
        // them can pile up connections the bridge holds.
        const auto unadmitted
            = std::ranges::count_if(m_receiving, [](const auto &entry) { return !entry.second.headAdmitted; });
        if (unadmitted > 0
            && (unadmitted >= m_settings.configuration.unadmittedConnectionLimit
                || openConnections() >= m_settings.configuration.connectionLimit))
            closeOldestUnadmitted();
        if (openConnections() >= m_settings.configuration.connectionLimit) {
            Bridge::debugLog(u"too many open connections"_s);
            socket->write(Bridge::jsonAnswer(
                503, Bridge::errorBody(u"The Kimi K3 Modal adapter has too many open connections."_s)));
            socket->disconnectFromHost();
            continue;
        }
        Receiving &receiving = m_receiving[socket];
        receiving.arrival = ++m_arrivals;
        receiving.spareDescriptor
            = int(socket->socketDescriptor()) >= 0 ? ::fcntl(int(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0) : -1;
        // The whole head within its time, however its bytes trickle in; then the body without a
        // pause past the idle time.
        receiving.deadline = new QTimer(this);
        receiving.deadline->setSingleShot(true);
        receiving.deadline->setInterval(m_settings.configuration.headTimeLimit);
        connect(receiving.deadline, &QTimer::timeout, this, [this, socket] {
            const auto entry = m_receiving.find(socket);
            Bridge::debugLog(entry != m_receiving.end() && entry->second.headAdmitted
                    ? u"closing an idle connection"_s
                    : u"closing a connection whose request head did not arrive in time"_s);
            stopReceiving(socket);
            socket->abort();
        });
        receiving.deadline->start();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receive(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [socket](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError)
                Bridge::debugLog(u"receive failed: %1"_s.arg(socket->errorString()));
        });
        if (socket->bytesAvailable() > 0)
            receive(socket);
    }
}

void BridgeServer::receive(QTcpSocket *socket)
{
    const auto entry = m_receiving.find(socket);
    if (entry == m_receiving.end())
        return;
    Receiving &receiving = entry->second;
    if (receiving.headAdmitted)
        receiving.deadline->start();
    const QByteArray bytes = socket->readAll();
    Bridge::FramingResult framed = receiving.framer.append(bytes);
    if (std::holds_alternative<Bridge::RequestIncomplete>(framed)) {
        // The route and the bearer are checked from the head: a caller without them gets its 401
        // before any of its body is kept.
        if (const Bridge::HTTPRequest *head = receiving.framer.head(); head && !receiving.headAdmitted) {
            if (!admits(*head)) {
                answer(socket, 401, u"The local Kimi K3 Modal adapter rejected the request."_s);
                return;
            }
            Bridge::debugLog(u"admitted a request head; awaiting its body"_s);
            receiving.headAdmitted = true;
            receiving.deadline->setInterval(m_settings.configuration.idleTimeLimit);
            receiving.deadline->start();
        }
        return;
    }
    stopReceiving(socket);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    if (const auto *rejected = std::get_if<Bridge::RequestRejected>(&framed)) {
        answer(socket, rejected->status, rejected->message);
        return;
    }
    const auto &request = std::get<Bridge::HTTPRequest>(framed);
    Bridge::debugLog(u"received %1 %2"_s.arg(request.method, loggedPath(request.path)));
    handle(socket, request);
}

void BridgeServer::receivingEnded(QTcpSocket *socket)
{
    Receiving &receiving = m_receiving.at(socket);
    const int spare = std::exchange(receiving.spareDescriptor, -1);
    stopReceiving(socket);
    if (spare < 0)
        return;
    // QTcpSocket has closed its own descriptor; the answer goes out through the spare one, which
    // is then closed, ending the connection.
    Bridge::debugLog(u"sending local HTTP 400"_s);
    const QByteArray answer
        = Bridge::jsonAnswer(400, Bridge::errorBody(u"The Kimi K3 Modal adapter received an incomplete request."_s));
    (void)!::send(spare, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(spare, SHUT_WR);
    ::close(spare);
}

void BridgeServer::stopReceiving(QTcpSocket *socket)
{
    const auto entry = m_receiving.find(socket);
    if (entry == m_receiving.end())
        return;
    if (entry->second.spareDescriptor >= 0)
        ::close(entry->second.spareDescriptor);
    // Possibly the timer whose time-out is being handled: it goes once that has returned.
    entry->second.deadline->stop();
    entry->second.deadline->deleteLater();
    m_receiving.erase(entry);
}

void BridgeServer::closeOldestUnadmitted()
{
    QTcpSocket *oldest = nullptr;
    quint64 arrival = 0;
    for (const auto &[socket, receiving] : m_receiving) {
        if (!receiving.headAdmitted && (!oldest || receiving.arrival < arrival)) {
            oldest = socket;
            arrival = receiving.arrival;
        }
    }
    if (!oldest)
        return;
    Bridge::debugLog(u"closing the connection that waited longest for its request head"_s);
    stopReceiving(oldest);
    oldest->abort();
}

bool BridgeServer::admits(const Bridge::HTTPRequest &request) const
{
    const QString prefix = u'/' + m_settings.routeToken + u"/v1"_s;
    const bool routed = request.path.startsWith(prefix);
    const bool authorized = constantTimeEquals(
        request.headers.value(u"authorization"_s).toUtf8(), (u"Bearer "_s + m_settings.authorizationToken).toUtf8());
    if (!routed || !authorized) {
        Bridge::debugLog(u"rejected request route=%1 auth=%2"_s.arg(
            routed ? "true"_L1 : "false"_L1, authorized ? "true"_L1 : "false"_L1));
    }
    return routed && authorized;
}

void BridgeServer::handle(QTcpSocket *socket, const Bridge::HTTPRequest &request)
{
    if (!admits(request)) {
        answer(socket, 401, u"The local Kimi K3 Modal adapter rejected the request."_s);
        return;
    }

    const QString prefix = u'/' + m_settings.routeToken + u"/v1"_s;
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
    stopReceiving(socket);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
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
