#include "fault_proxy.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <future>

using namespace Qt::StringLiterals;

namespace {

// One client connection and its connection to the server, relayed both ways.
class Relay : public QObject
{
public:
    Relay(QTcpSocket *client, quint16 upstreamPort, qint64 dropAfterBytes, std::atomic<int> &dropped,
        std::atomic<bool> &dropTaken)
        : m_client(client)
        , m_upstream(new QTcpSocket(this))
        , m_dropAfter(dropAfterBytes)
        , m_dropped(dropped)
        , m_dropTaken(dropTaken)
    {
        client->setParent(this);
        connect(m_client, &QTcpSocket::readyRead, this, &Relay::fromClient);
        connect(m_upstream, &QTcpSocket::connected, this, &Relay::fromClient);
        connect(m_upstream, &QTcpSocket::readyRead, this, &Relay::fromUpstream);
        connect(m_client, &QTcpSocket::disconnected, this, &Relay::close);
        connect(m_upstream, &QTcpSocket::disconnected, this, [this] {
            if (m_upstream->bytesAvailable() > 0)
                fromUpstream();
            m_client->disconnectFromHost();
        });
        m_upstream->connectToHost(QHostAddress::LocalHost, upstreamPort);
    }

private:
    void fromClient()
    {
        if (m_upstream->state() != QAbstractSocket::ConnectedState)
            return; // sent once the server answers the connection
        const QByteArray data = m_client->readAll();
        if (!m_decided && !data.isEmpty()) {
            m_decided = true;
            const bool modelRequest = data.startsWith("POST /v1/messages") && !data.contains("count_tokens");
            m_cuts = modelRequest && !m_dropTaken.exchange(true);
        }
        m_upstream->write(data);
    }

    void fromUpstream()
    {
        QByteArray data = m_upstream->readAll();
        if (!m_cuts) {
            m_client->write(data);
            return;
        }
        const qint64 allowed = m_dropAfter - m_relayed;
        if (data.size() < allowed) {
            m_relayed += data.size();
            m_client->write(data);
            return;
        }
        m_client->write(data.left(allowed));
        m_cuts = false;
        ++m_dropped;
        m_upstream->abort();
        m_client->disconnectFromHost();
    }

    void close()
    {
        m_upstream->abort();
        deleteLater();
    }

    QTcpSocket *m_client;
    QTcpSocket *m_upstream;
    const qint64 m_dropAfter;
    qint64 m_relayed = 0;
    bool m_decided = false;
    bool m_cuts = false;
    std::atomic<int> &m_dropped;
    std::atomic<bool> &m_dropTaken;
};

} // namespace

std::unique_ptr<FaultProxy> FaultProxy::start(quint16 upstreamPort, qint64 dropAfterBytes)
{
    std::unique_ptr<FaultProxy> proxy(new FaultProxy);
    proxy->m_thread = std::make_unique<QThread>();
    proxy->m_thread->start();
    std::promise<quint16> listening;
    auto port = listening.get_future();
    std::shared_ptr<std::atomic<int>> dropped = proxy->m_dropped;
    // Made and listening on the proxy's thread, where its connections are then served.
    auto *server = new QTcpServer;
    server->moveToThread(proxy->m_thread.get());
    QMetaObject::invokeMethod(
        server, [server, thread = proxy->m_thread.get(), upstreamPort, dropAfterBytes, dropped, &listening] {
            auto taken = std::make_shared<std::atomic<bool>>(false);
            QObject::connect(thread, &QThread::finished, server, &QObject::deleteLater);
            QObject::connect(server, &QTcpServer::newConnection, server, [=] {
                while (QTcpSocket *client = server->nextPendingConnection())
                    new Relay(client, upstreamPort, dropAfterBytes, *dropped, *taken);
            });
            listening.set_value(server->listen(QHostAddress::LocalHost, 0) ? server->serverPort() : 0);
        });
    proxy->m_port = port.get();
    if (proxy->m_port == 0)
        return nullptr;
    return proxy;
}

FaultProxy::~FaultProxy()
{
    m_thread->quit();
    m_thread->wait();
}

QString FaultProxy::baseUrl() const
{
    return u"http://127.0.0.1:%1"_s.arg(m_port);
}
