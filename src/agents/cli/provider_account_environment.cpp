#include "agents/cli/provider_account_environment.h"

#include <QMutexLocker>

using namespace Qt::StringLiterals;

ProviderAccountEnvironment &ProviderAccountEnvironment::shared()
{
    static ProviderAccountEnvironment instance;
    return instance;
}

std::optional<QString> ProviderAccountEnvironment::claudeConfigDirectory() const
{
    const QMutexLocker locker(&m_lock);
    return m_claudeConfigDirectory;
}

void ProviderAccountEnvironment::setClaudeConfigDirectory(std::optional<QString> directory)
{
    const QMutexLocker locker(&m_lock);
    m_claudeConfigDirectory = std::move(directory);
}

std::optional<QString> ProviderAccountEnvironment::codexHome() const
{
    const QMutexLocker locker(&m_lock);
    return m_codexHome;
}

void ProviderAccountEnvironment::setCodexHome(std::optional<QString> directory)
{
    const QMutexLocker locker(&m_lock);
    m_codexHome = std::move(directory);
}

QHash<QString, QString> ProviderAccountEnvironment::claudeEnvironmentOverrides() const
{
    const QMutexLocker locker(&m_lock);
    if (!m_claudeConfigDirectory)
        return {};
    return { { u"CLAUDE_CONFIG_DIR"_s, *m_claudeConfigDirectory } };
}

QHash<QString, QString> ProviderAccountEnvironment::codexEnvironmentOverrides() const
{
    const QMutexLocker locker(&m_lock);
    if (!m_codexHome)
        return {};
    return { { u"CODEX_HOME"_s, *m_codexHome } };
}
