#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A small HTTP server on 127.0.0.1 for clients under test: each request (its head, up to the blank
// line) is answered by `respond` with a status and a JSON body, then the connection closes. Lives on
// the test's thread, which must handle events while a client waits (waitUntil does).
class LoopbackHttpServer : public QObject
{
public:
    struct Reply {
        Reply(int status = 200, QByteArray body = {}, QByteArray headers = {})
            : status(status)
            , body(std::move(body))
            , headers(std::move(headers))
        { }
        int status;
        QByteArray body;
        QByteArray headers; // further header lines, each ended by "\r\n"
    };
    using Responder = std::function<Reply(const QByteArray &requestHead)>;

    explicit LoopbackHttpServer(Responder respond)
        : m_respond(std::move(respond))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // The path of a request head ("GET /a/b HTTP/1.1").
    static QString path(const QByteArray &requestHead) { return QString::fromUtf8(requestHead.split(' ').value(1)); }

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const Reply reply = m_respond(m_buffers.take(socket));
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\nContent-Type: application/json\r\n"
            + "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n" + reply.headers
            + "\r\n" + reply.body);
        socket->disconnectFromHost();
    }

    Responder m_respond;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
