#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <chrono>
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

// Many Responses requests to a bridge, `concurrent` at a time, each asking (through the chat mock's
// echo scenario) for a distinct answer: the prompt "request-<n>|" repeated to `answerSize`
// characters. Each answer is checked as it streams: sequence numbers without a gap, the deltas,
// the done text and the completed response all equal to that request's own text. Runs an event
// loop on the calling thread until every request has ended (or `limit` has passed).
struct LoadResult {
    int completed = 0;
    QStringList problems; // one line per request that went wrong
    qint64 bytesReceived = 0;
};
LoadResult runLoad(const QString &baseURL, const QString &bearer, int total, int concurrent, int answerSize,
    std::chrono::seconds limit = std::chrono::seconds(600));

// The text the echo scenario answers request n with.
QString echoAnswer(int n, int answerSize);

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
