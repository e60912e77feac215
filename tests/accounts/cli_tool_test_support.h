#pragma once

#include "accounts/tools/cli_tool_update_probe.h"
#include "loopback_http_server.h"
#include "test_environment.h"

#include <QFile>
#include <QHash>

// The npm registry as the update check asks it: GET /<package>/latest answered from a table, on
// 127.0.0.1; a package without an entry is not found.
class FakeRegistry
{
public:
    using Answer = LoopbackHttpServer::Reply;

    QString address() const { return m_server.address(); }
    void setLatest(const QString &package, const QString &version)
    {
        m_answers.insert(package, { 200, QByteArrayLiteral("{\"version\":\"") + version.toUtf8() + "\"}" });
    }
    void setAnswer(const QString &package, Answer answer) { m_answers.insert(package, std::move(answer)); }
    QStringList requestedPaths() const { return m_paths; }

private:
    Answer respond(const QByteArray &head)
    {
        const QString path = LoopbackHttpServer::path(head);
        m_paths.append(path);
        QString package = path.mid(1);
        package.chop(QStringLiteral("/latest").size());
        return m_answers.value(package, { 404, QByteArrayLiteral("{\"error\":\"Not found\"}") });
    }

    QHash<QString, Answer> m_answers;
    QStringList m_paths;
    LoopbackHttpServer m_server{ [this](const QByteArray &head) { return respond(head); } };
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
