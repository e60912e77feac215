#include "bridge_client.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>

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
