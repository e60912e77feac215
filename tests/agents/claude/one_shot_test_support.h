#pragma once

#include "agent_clis.h"
#include "agents/claude/claude_cli_location.h"
#include "test_environment.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>
#include <optional>

// Sets variables of this process's environment (which the one-shot commands hand to their
// children) for one test, and puts back what was there when it goes.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

    void set(const QString &name, const QString &value)
    {
        remember(name);
        qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
    }
    void unset(const QString &name)
    {
        remember(name);
        qunsetenv(name.toLocal8Bit().constData());
    }
    void apply(const QProcessEnvironment &environment)
    {
        for (const QString &name : environment.keys())
            set(name, environment.value(name));
    }

private:
    void remember(const QString &name)
    {
        const QByteArray key = name.toLocal8Bit();
        if (!m_saved.contains(key))
            m_saved.insert(key,
                qEnvironmentVariableIsSet(key.constData()) ? std::optional(qgetenv(key.constData())) : std::nullopt);
    }

    QHash<QByteArray, std::optional<QByteArray>> m_saved;
};

// Where a fake `claude` goes: ~/.local/bin/claude of the scratch home, the first place the search
// looks when the scratch home is the search's home folder.
inline QString fakeClaudePath()
{
    return TestEnvironment::scratchHome() + QStringLiteral("/.local/bin/claude");
}

// Writes a shell script as the fake `claude` and returns its path.
inline QString writeFakeClaude(const QByteArray &body)
{
    const QString path = TestEnvironment::writeFile(fakeClaudePath(), "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

// A search for `claude` from the scratch home with only `path` as PATH (and HOME the scratch home).
inline ClaudeCLIService::LocationContext scratchLocation(const QString &path = QStringLiteral("/usr/bin:/bin"))
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), TestEnvironment::scratchHome());
    environment.insert(QStringLiteral("PATH"), path);
    return { TestEnvironment::scratchHome(), environment };
}

// The same search with the pinned real `claude` first on PATH; fails the test when it is missing.
inline std::optional<ClaudeCLIService::LocationContext> realClaudeLocation()
{
    const auto claude = AgentClis::executable(AgentCli::Claude);
    if (!claude) {
        ADD_FAILURE() << claude.error().toStdString();
        return std::nullopt;
    }
    return scratchLocation(QFileInfo(*claude).absolutePath() + QStringLiteral(":/usr/bin:/bin"));
}
