#pragma once

#include <QJsonValue>
#include <QString>
#include <QTcpServer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <chrono>

class QQuickItem;

// Helpers for tests that drive a page in the real web engine (binaries linking
// corvane_test_web_engine, whose main sets the engine up).
namespace WebEngineTest {

// A page of its own in an off-the-record profile, loaded from HTML.
class Page
{
public:
    Page();
    // Loads the HTML and waits for the load to end; false when it failed or timed out.
    bool load(const QString &html, const QUrl &baseUrl = QUrl(QStringLiteral("about:blank")));
    QVariant evaluate(const QString &script);
    // Polls the page until the expression holds.
    bool waitFor(const QString &expression, std::chrono::milliseconds deadline = std::chrono::seconds(20));

private:
    QWebEngineProfile m_profile;
    QWebEnginePage m_page;
};

// The result of a script evaluated in a WebEngineView of QML (waits for it).
QVariant evaluate(QQuickItem *webView, const QString &script);
// Polls the view's page until the expression holds.
bool waitFor(
    QQuickItem *webView, const QString &expression, std::chrono::milliseconds deadline = std::chrono::seconds(20));

// A loopback HTTP server that counts the connections made to it and answers every request with an
// empty page.
class CountingServer
{
public:
    CountingServer();
    QString origin() const;
    int connections() const { return m_connections; }
    // Connects to the server from the test and returns how many connections the server took before
    // that one (none when it never arrived). A page's request started before the call is counted by
    // then, so a page that has finished its work and asked for nothing gives 0.
    int connectionsBeforeProbe();

private:
    QTcpServer m_server;
    int m_connections = 0;
    QList<quint16> m_peerPorts; // of every connection taken, in order
};

} // namespace WebEngineTest
