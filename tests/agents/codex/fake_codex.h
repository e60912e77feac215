#pragma once

#include "agents/codex/codex_cli_location.h"
#include "test_environment.h"

#include <QFile>
#include <QFileDevice>
#include <QString>

// A `codex` stand-in: a shell script with the given body in `folder`, executable.
inline QString writeFakeCodex(const QString &folder, const QByteArray &body)
{
    const QString path = TestEnvironment::writeFile(folder + QStringLiteral("/codex"), "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// A search that sees the test's scratch home and `path` only (plus the system folders it always adds).
inline CodexCLIService::LocationContext scratchLocation(const QString &path)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), path);
    environment.insert(QStringLiteral("HOME"), TestEnvironment::scratchHome());
    return { TestEnvironment::scratchHome(), environment };
}
