#include "bridge_client.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <sys/socket.h>

using namespace Qt::StringLiterals;

namespace BridgeClient {

QString Answer::errorMessage() const
{
    return QJsonDocument::fromJson(body).object().value("error"_L1).toObject().value("message"_L1).toString();
}

QList<Answer::Event> Answer::events() const
{
    QList<Event> out;
    for (const QByteArray &block : body.split('\n')) {
        if (block.startsWith("event: "))
            out.append({ QString::fromUtf8(block.sliced(7)), {} });
        else if (block.startsWith("data: ") && !out.isEmpty())
            out.last().data = QJsonDocument::fromJson(block.sliced(6)).object();
    }
    return out;
}

QStringList Answer::eventNames() const
{
    QStringList names;
    for (const Event &event : events())
        names.append(event.name);
    return names;
}

Answer exchange(quint16 port, const QByteArray &bytes, bool endSending)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10'000))
        return {};
    socket.write(bytes);
    socket.waitForBytesWritten(10'000);
    if (endSending)
        ::shutdown(static_cast<int>(socket.socketDescriptor()), SHUT_WR);
    QByteArray received;
    // Up to the bridge's close; the limit only ends a hung exchange.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(60'000))
        received += socket.readAll();
    received += socket.readAll();

    Answer answer;
    const qsizetype split = received.indexOf("\r\n\r\n");
    if (split < 0)
        return answer;
    answer.head = received.first(split);
    answer.body = received.sliced(split + 4);
    static const QRegularExpression statusLine(u"^HTTP/1\\.1 (\\d{3}) "_s);
    answer.status = statusLine.match(QString::fromLatin1(answer.head)).captured(1).toInt();
    return answer;
}

QByteArray request(const QString &method, const QString &path, const QString &authorization, const QByteArray &body)
{
    QByteArray text = method.toUtf8() + ' ' + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!authorization.isEmpty())
        text += "Authorization: " + authorization.toUtf8() + "\r\n";
    if (!body.isNull())
        text += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

quint16 portOf(const QString &baseURL)
{
    return static_cast<quint16>(QUrl(baseURL).port());
}

QString pathOf(const QString &baseURL)
{
    return QUrl(baseURL).path();
}

QString echoAnswer(int n, int answerSize)
{
    const QString seed = u"request-%1|"_s.arg(n);
    return seed.repeated(answerSize / seed.size() + 1).first(answerSize);
}

namespace {

// One request of a load run: the bytes as they arrive, checked event by event.
class LoadRequest
{
public:
    LoadRequest(int n, int answerSize)
        : m_n(n)
        , m_expected(echoAnswer(n, answerSize))
    { }

    void receive(const QByteArray &bytes)
    {
        m_buffer += bytes;
        if (!m_headDone) {
            const qsizetype split = m_buffer.indexOf("\r\n\r\n");
            if (split < 0)
                return;
            if (!m_buffer.startsWith("HTTP/1.1 200 "))
                fail(u"answered "_s + QString::fromUtf8(m_buffer.first(split)));
            m_buffer.remove(0, split + 4);
            m_headDone = true;
        }
        qsizetype end;
        while ((end = m_buffer.indexOf("\n\n")) >= 0) {
            handleEvent(m_buffer.first(end));
            m_buffer.remove(0, end + 2);
        }
    }

    // The problem of a request that ended, or nothing.
    std::optional<QString> verdict() const
    {
        if (m_problem)
            return m_problem;
        if (!m_completed)
            return u"request %1 ended without response.completed after %2 events"_s.arg(m_n).arg(m_sequence);
        return std::nullopt;
    }

private:
    void handleEvent(const QByteArray &block)
    {
        const qsizetype data = block.indexOf("\ndata: ");
        if (data < 0)
            return fail(u"an event without data"_s);
        const QJsonObject event = QJsonDocument::fromJson(block.sliced(data + 7)).object();
        const QString type = event.value("type"_L1).toString();
        if (!block.startsWith("event: " + type.toUtf8() + '\n'))
            return fail(u"a malformed event"_s);
        if (event.value("sequence_number"_L1).toInteger(-1) != m_sequence++)
            return fail(u"sequence gap at %1"_s.arg(m_sequence - 1));
        if (type == "response.output_text.delta"_L1) {
            m_text += event.value("delta"_L1).toString();
        } else if (type == "response.output_text.done"_L1) {
            if (m_text != m_expected || event.value("text"_L1).toString() != m_expected)
                fail(u"text differs from its own answer (%1 characters streamed)"_s.arg(m_text.size()));
        } else if (type == "response.completed"_L1) {
            const QJsonValue output = event.value("response"_L1).toObject().value("output"_L1);
            if (output[0].toObject().value("content"_L1)[0].toObject().value("text"_L1).toString() != m_expected)
                fail(u"the completed response holds another text"_s);
            m_completed = true;
        } else if (type == "response.failed"_L1) {
            fail(u"failed: "_s + QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
        }
    }

    void fail(const QString &problem)
    {
        if (!m_problem)
            m_problem = u"request %1: %2"_s.arg(m_n).arg(problem);
    }

    int m_n;
    QString m_expected;
    QByteArray m_buffer;
    bool m_headDone = false;
    qint64 m_sequence = 0;
    QString m_text;
    bool m_completed = false;
    std::optional<QString> m_problem;
};

} // namespace

LoadResult runLoad(const QString &baseURL, const QString &bearer, int total, int concurrent, int answerSize,
    std::chrono::seconds limit)
{
    LoadResult result;
    QEventLoop loop;
    int started = 0;
    int ended = 0;
    std::function<void()> startNext = [&] {
        const int n = started++;
        auto *socket = new QTcpSocket(&loop);
        auto request = std::make_shared<LoadRequest>(n, answerSize);
        QObject::connect(socket, &QTcpSocket::connected, socket, [socket, n, baseURL, bearer] {
            const QByteArray body = QJsonDocument(
                QJsonObject{ { "model"_L1, u"moonshotai/Kimi-K3"_s }, { "input"_L1, u"request-%1|"_s.arg(n) },
                    { "stream"_L1,
                        true } }).toJson(QJsonDocument::Compact);
            socket->write(BridgeClient::request(u"POST"_s, pathOf(baseURL) + u"/responses"_s, bearer, body));
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, request, &result] {
            const QByteArray bytes = socket->readAll();
            result.bytesReceived += bytes.size();
            request->receive(bytes);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, &loop, [&, socket, request] {
            request->receive(socket->readAll());
            if (const auto problem = request->verdict())
                result.problems.append(*problem);
            else
                ++result.completed;
            socket->deleteLater();
            if (++ended == total)
                loop.quit();
            else if (started < total)
                startNext();
        });
        socket->connectToHost(QHostAddress::LocalHost, portOf(baseURL));
    };
    for (int i = 0; i < std::min(concurrent, total); ++i)
        startNext();
    QTimer::singleShot(limit, &loop, [&] {
        result.problems.append(
            u"%1 of %2 requests still running when the time limit passed"_s.arg(total - ended).arg(total));
        loop.quit();
    });
    if (total > 0)
        loop.exec();
    return result;
}

} // namespace BridgeClient

namespace {
CapturedLog *activeLog = nullptr;
}

CapturedLog::CapturedLog()
{
    activeLog = this;
    m_previous = qInstallMessageHandler(&CapturedLog::handler);
}

CapturedLog::~CapturedLog()
{
    qInstallMessageHandler(m_previous);
    activeLog = nullptr;
}

void CapturedLog::handler(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (!activeLog)
        return;
    const QMutexLocker locker(&activeLog->m_lock);
    activeLog->m_lines.append(u"[%1] %2"_s.arg(QString::fromUtf8(context.category ? context.category : ""), message));
}

QStringList CapturedLog::lines() const
{
    const QMutexLocker locker(&m_lock);
    return m_lines;
}

std::optional<QString> CapturedLog::firstLeak(const QStringList &secrets) const
{
    const QString all = lines().join(u'\n');
    for (const QString &secret : secrets) {
        if (!secret.isEmpty() && all.contains(secret))
            return secret;
    }
    return std::nullopt;
}
