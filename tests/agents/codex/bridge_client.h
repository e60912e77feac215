#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>

// A plain HTTP client for the loopback bridge, as Codex would be one, and what the tests read
// back: the status, the headers' text, the body, and the body's server-sent events.
namespace BridgeClient {

struct Answer {
    int status = 0; // 0: no answer (the connection closed without one)
    QByteArray head;
    QByteArray body;

    QString errorMessage() const; // error.message of a JSON error body
    struct Event {
        QString name;
        QJsonObject data;
    };
    QList<Event> events() const; // the body as server-sent events
    QStringList eventNames() const;
};

// Sends the bytes to 127.0.0.1:port, optionally ends the sending side, and reads until the bridge
// closes the connection.
Answer exchange(quint16 port, const QByteArray &bytes, bool endSending = false);

// A request with a JSON body and the given Authorization header (none when empty).
QByteArray request(
    const QString &method, const QString &path, const QString &authorization, const QByteArray &body = {});

// The port of a base address http://127.0.0.1:<port>/...
quint16 portOf(const QString &baseURL);
// The path of a base address, e.g. "/<route>/v1".
QString pathOf(const QString &baseURL);

} // namespace BridgeClient

// Collects every Qt log line of the process while it lives (from any thread), so a test can look
// for a line or check that no secret was logged.
class CapturedLog
{
public:
    CapturedLog();
    ~CapturedLog();
    QStringList lines() const;
    // The first of the given texts that occurs in a captured line.
    std::optional<QString> firstLeak(const QStringList &secrets) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);
    mutable QMutex m_lock;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};
