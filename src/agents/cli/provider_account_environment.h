#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

// The configuration folders of the active provider accounts, one object for the whole process.
// The runners read it to point a child CLI at the active account's folder; account switching
// writes it. Every member is guarded by one lock, so any thread may read or write it.
class ProviderAccountEnvironment
{
public:
    static ProviderAccountEnvironment &shared();

    std::optional<QString> claudeConfigDirectory() const;
    void setClaudeConfigDirectory(std::optional<QString> directory);
    std::optional<QString> codexHome() const;
    void setCodexHome(std::optional<QString> directory);

    // CLAUDE_CONFIG_DIR set to the active Claude account's folder, or nothing when none is set.
    QHash<QString, QString> claudeEnvironmentOverrides() const;
    // CODEX_HOME set to the active Codex account's folder, or nothing when none is set.
    QHash<QString, QString> codexEnvironmentOverrides() const;

private:
    mutable QMutex m_lock;
    std::optional<QString> m_claudeConfigDirectory;
    std::optional<QString> m_codexHome;
};
