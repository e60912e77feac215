#pragma once

#include "accounts/tools/cli_tool_update_probe.h"
#include "test_environment.h"

#include <QFile>
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

// The npm registry as the update check asks it: GET /<package>/latest answered from a table, on
// 127.0.0.1. Lives on the test's thread; the probe's requests come from worker threads.
class FakeRegistry : public QObject
{
public:
    struct Answer {
        int status = 200;
        QByteArray body;
    };

    FakeRegistry()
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
    void setLatest(const QString &package, const QString &version)
    {
        m_answers.insert(package, { 200, QByteArrayLiteral("{\"version\":\"") + version.toUtf8() + "\"}" });
    }
    void setAnswer(const QString &package, Answer answer) { m_answers.insert(package, std::move(answer)); }
    QStringList requestedPaths() const { return m_paths; }

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QByteArray path = buffer.split(' ').value(1);
        m_paths.append(QString::fromUtf8(path));
        m_buffers.remove(socket);
        QString package = QString::fromUtf8(path).mid(1);
        package.chop(QStringLiteral("/latest").size());
        const Answer reply = m_answers.value(package, { 404, QByteArrayLiteral("{\"error\":\"Not found\"}") });
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status)
            + " Status\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(reply.body.size())
            + "\r\nConnection: close\r\n\r\n" + reply.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QString, Answer> m_answers;
    QStringList m_paths;
};

// Writes an executable shell script.
inline QString writeScript(const QString &path, const QByteArray &body)
{
    TestEnvironment::writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

// A probe context over the test's home, a fake registry and executables the test names per tool.
inline CLIToolUpdateProbe::Context probeContext(const QHash<CLITool, QString> &tools, const QString &registry)
{
    return {
        .locate = [tools](CLITool tool) -> std::optional<QString> {
            if (!tools.contains(tool))
                return std::nullopt;
            return tools.value(tool);
        },
        .environment = QProcessEnvironment::systemEnvironment(),
        .homeDirectory = TestEnvironment::scratchHome(),
        .registryBaseAddress = registry,
        .applicationOpener = QStringLiteral("/bin/true"),
    };
}
