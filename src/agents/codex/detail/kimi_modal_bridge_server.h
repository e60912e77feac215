#pragma once

#include "agents/codex/detail/http_request_framer.h"
#include "agents/codex/kimi_modal_responses_bridge.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>

#include <atomic>
#include <expected>
#include <memory>
#include <optional>
#include <unordered_map>

class QNetworkAccessManager;
class QTcpServer;
class QTcpSocket;
class QTimer;

namespace KimiModalBridgeDetail {

// What a bridge and its server share across threads.
struct BridgeShared {
    std::atomic<bool> credentialsRejected = false;
};

// What the server of one bridge works with; fixed when the bridge starts.
struct ServerSettings {
    KimiModalResponsesBridge::Configuration configuration;
    QString routeToken;
    QString authorizationToken;
    std::optional<QUrl> upstream; // nothing: the endpoint setting is not usable
    std::shared_ptr<BridgeShared> shared;
};

// The loopback side of a bridge: the listener, the connections being received, the routing and
// authentication of each request, and the forwarding of POST .../responses (UpstreamForward).
// Lives on the bridge's thread; every call is made there.
class BridgeServer : public QObject
{
    Q_OBJECT
public:
    explicit BridgeServer(ServerSettings settings);
    ~BridgeServer() override;

    // Listens on 127.0.0.1 at a port the system picks; the port, or the listener's error text.
    std::expected<quint16, QString> listen();
    // Closes the listener and every connection, and ends every forwarding in flight.
    void shutdown();

private:
    // A connection whose request is still arriving.
    struct Receiving {
        HttpRequestFramer framer;
        // A second descriptor of the connection: when the peer ends its sending early, QTcpSocket
        // closes its own descriptor at once, and the 400 of the cut-short request goes out
        // through this one. Closed when the connection leaves this table.
        int spareDescriptor = -1;
        // Until the head is admitted, the time left for the whole head (never restarted); after,
        // the time the body may go without a byte.
        QTimer *deadline = nullptr;
        bool headAdmitted = false; // route and bearer checked from the head
        quint64 arrival = 0; // the order of acceptance
    };

    void accept();
    void receive(QTcpSocket *socket);
    // The peer ended its sending, or the connection broke, before its request was whole.
    void receivingEnded(QTcpSocket *socket);
    bool admits(const KimiModalResponsesBridge::HTTPRequest &request) const;
    void handle(QTcpSocket *socket, const KimiModalResponsesBridge::HTTPRequest &request);
    void answer(QTcpSocket *socket, int status, const QString &message);
    // Takes the connection out of the receiving table, closing its spare descriptor and timer.
    void stopReceiving(QTcpSocket *socket);
    int openConnections() const;
    // Closes the connection that has waited longest for its head, if any.
    void closeOldestUnadmitted();
    // The path with the route token left out, for the log.
    QString loggedPath(const QString &path) const;
    // A network manager with a connection to spare for one more upstream request.
    QNetworkAccessManager &networkForNewRequest();

    ServerSettings m_settings;
    QTcpServer *m_listener = nullptr;
    QList<QNetworkAccessManager *> m_networks;
    // Connections whose request has not been framed yet.
    std::unordered_map<QTcpSocket *, Receiving> m_receiving;
    quint64 m_arrivals = 0;
};

} // namespace KimiModalBridgeDetail
