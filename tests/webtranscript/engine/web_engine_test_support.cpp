#include "web_engine_test_support.h"

#include "wait_until.h"

#include <QJSEngine>
#include <QJSValue>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTcpSocket>

#include <optional>

using namespace Qt::StringLiterals;

namespace WebEngineTest {

Page::Page()
    : m_page(&m_profile)
{ }

bool Page::load(const QString &html, const QUrl &baseUrl)
{
    std::optional<bool> loaded;
    const QMetaObject::Connection connection
        = QObject::connect(&m_page, &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
    m_page.setHtml(html, baseUrl);
    waitUntil([&] { return loaded.has_value(); }, std::chrono::seconds(30));
    QObject::disconnect(connection);
    return loaded.value_or(false);
}

QVariant Page::evaluate(const QString &script)
{
    std::optional<QVariant> result;
    m_page.runJavaScript(script, [&](const QVariant &value) { result = value; });
    waitUntil([&] { return result.has_value(); });
    return result.value_or(QVariant());
}

bool Page::waitFor(const QString &expression, std::chrono::milliseconds deadline)
{
    return waitUntil([&] { return evaluate(expression).toBool(); }, deadline);
}

QVariant evaluate(QQuickItem *webView, const QString &script)
{
    QQmlEngine *engine = qmlEngine(webView);
    if (!engine)
        return {};
    QJSValue holder = engine->newObject();
    const QJSValue callback
        = engine
              ->evaluate(
                  u"(function (holder) { return function (result) { holder.done = true; holder.result = result; }; })"_s)
              .call({ holder });
    QMetaObject::invokeMethod(webView, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, callback));
    waitUntil([&] { return holder.property(u"done"_s).toBool(); });
    return holder.property(u"result"_s).toVariant();
}

bool waitFor(QQuickItem *webView, const QString &expression, std::chrono::milliseconds deadline)
{
    return waitUntil([&] { return evaluate(webView, expression).toBool(); }, deadline);
}

CountingServer::CountingServer()
{
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++m_connections;
            m_peerPorts.append(socket->peerPort());
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nAccess-Control-Allow-Origin: *\r\n"
                              "Connection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    m_server.listen(QHostAddress::LocalHost, 0);
}

int CountingServer::connectionsBeforeProbe()
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, m_server.serverPort());
    if (!waitUntil([&] { return probe.state() == QAbstractSocket::ConnectedState; }))
        return -1;
    const quint16 port = probe.localPort();
    if (!waitUntil([&] { return m_peerPorts.contains(port); }))
        return -1;
    return int(m_peerPorts.indexOf(port));
}

QString CountingServer::origin() const
{
    return u"http://127.0.0.1:"_s + QString::number(m_server.serverPort());
}

} // namespace WebEngineTest
