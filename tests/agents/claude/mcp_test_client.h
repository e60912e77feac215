#pragma once

// A scripted MCP client for the permission bridge tests: it writes requests in either framing and
// takes the bridge's replies apart, against the built executable (a real child process) or a
// server on pipes in the test process.

#include "agents/claude/detail/permission_bridge_exchange.h"
#include "qt_test_printers.h"
#include "wait_until.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace McpTest {

using namespace std::chrono_literals;

inline QByteArray compact(const QJsonObject &message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

inline QByteArray line(const QJsonObject &message)
{
    return compact(message) + '\n';
}

inline QByteArray frame(const QJsonObject &message)
{
    const QByteArray body = compact(message);
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

inline QJsonObject request(const QJsonValue &id, const QString &method, const QJsonObject &params = {})
{
    QJsonObject message{ { QStringLiteral("jsonrpc"), QStringLiteral("2.0") }, { QStringLiteral("method"), method } };
    if (!id.isUndefined())
        message.insert(QStringLiteral("id"), id);
    if (!params.isEmpty())
        message.insert(QStringLiteral("params"), params);
    return message;
}

inline QJsonObject approvalCall(const QJsonValue &id, const QJsonObject &arguments)
{
    return request(id, QStringLiteral("tools/call"),
        { { QStringLiteral("name"), QStringLiteral("approval_prompt") }, { QStringLiteral("arguments"), arguments } });
}

struct Reply {
    QJsonObject message;
    bool framed = false; // Content-Length frame, else a JSON line
};

// The client side of a bridge: subclasses move the bytes.
class Client
{
public:
    virtual ~Client() = default;
    virtual void write(const QByteArray &bytes) = 0;
    virtual void closeInput() = 0;

    // The next reply, or none when none comes within the timeout.
    std::optional<Reply> next(std::chrono::milliseconds timeout = 20s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (auto reply = take())
                return reply;
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            const QByteArray bytes = readSome(left);
            if (bytes.isEmpty() && !more())
                return std::nullopt;
            m_buffer += bytes;
        }
    }

    QByteArray unread() const { return m_buffer; }

protected:
    virtual QByteArray readSome(std::chrono::milliseconds timeout) = 0;
    // Whether more output may still come.
    virtual bool more() = 0;

private:
    std::optional<Reply> take()
    {
        if (m_buffer.startsWith("Content-Length: ")) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return std::nullopt;
            const qsizetype length = m_buffer.mid(16, end - 16).toLongLong();
            if (m_buffer.size() < end + 4 + length)
                return std::nullopt;
            const QByteArray body = m_buffer.mid(end + 4, length);
            m_buffer.remove(0, end + 4 + length);
            return Reply{ QJsonDocument::fromJson(body).object(), true };
        }
        const qsizetype newline = m_buffer.indexOf('\n');
        if (newline < 0)
            return std::nullopt;
        const QByteArray text = m_buffer.left(newline);
        m_buffer.remove(0, newline + 1);
        return Reply{ QJsonDocument::fromJson(text).object(), false };
    }

    QByteArray m_buffer;
};

// The built `corvane` executable in bridge mode, started the way `claude` starts it.
class ProcessClient : public Client
{
public:
    explicit ProcessClient(const QProcessEnvironment &environment,
        const QStringList &arguments = { QStringLiteral("--corvane-permission-bridge") })
    {
        m_process.setProgram(executable());
        m_process.setArguments(arguments);
        m_process.setProcessEnvironment(environment);
        m_process.start();
        EXPECT_TRUE(m_process.waitForStarted()) << m_process.errorString().toStdString();
    }
    ~ProcessClient() override
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    static QString executable();

    void write(const QByteArray &bytes) override
    {
        m_process.write(bytes);
        m_process.waitForBytesWritten();
    }
    void closeInput() override { m_process.closeWriteChannel(); }

    // The exit status once the process has ended, or none when it does not end in time.
    std::optional<int> exitCode(std::chrono::milliseconds timeout = 20s)
    {
        if (!m_process.waitForFinished(int(timeout.count())) || m_process.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        return m_process.exitCode();
    }
    QByteArray standardError() { return m_process.readAllStandardError(); }
    // The bytes written to the process that it has not read yet.
    int unreadInput() const
    {
        const int fd = ::open(QByteArray("/proc/" + QByteArray::number(m_process.processId()) + "/fd/0").constData(),
            O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return -1;
        int unread = -1;
        ::ioctl(fd, FIONREAD, &unread);
        ::close(fd);
        return unread;
    }
    qint64 processId() const { return m_process.processId(); }

protected:
    QByteArray readSome(std::chrono::milliseconds timeout) override
    {
        if (m_process.bytesAvailable() == 0)
            m_process.waitForReadyRead(int(timeout.count()));
        return m_process.readAllStandardOutput();
    }
    bool more() override { return m_process.state() != QProcess::NotRunning; }

private:
    QProcess m_process;
};

inline QString ProcessClient::executable()
{
    return QStringLiteral(CORVANE_BINARY_DIR) + QStringLiteral("/src/app/corvane");
}

// Waits until the pending requests of a session are `count` many; returns them.
inline QList<NativePermissionBridgeRequest> waitForPending(
    const QString &root, const QString &session, qsizetype count, std::chrono::milliseconds timeout = 20s)
{
    QList<NativePermissionBridgeRequest> pending;
    waitUntil(
        [&] {
            pending.clear();
            for (const auto &request : PermissionPromptBridge::loadPendingPermissionBridgeRequests(root)) {
                if (request.bridgeSessionID == session)
                    pending.append(request);
            }
            return pending.size() == count;
        },
        timeout);
    return pending;
}

} // namespace McpTest
