#pragma once

#include "agents/cli/agent_cli_environment.h"

#include <QHash>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace ClaudeCLIService {

using LocationContext = AgentCLIEnvironment::LocationContext;

// The first `claude` executable found: the fixed install locations first, then every folder of
// AgentCLIEnvironment::searchDirectories(). The path is returned as built (links are not resolved).
// Looks at the file system afresh on every call; callable from any thread.
std::optional<QString> locateClaudeExecutable();
std::optional<QString> locateClaudeExecutable(const LocationContext &context);

// The complete environment of a `claude` child started from `executable`:
// AgentCLIEnvironment::childEnvironment() with CLAUDE_CONFIG_DIR of the active account, and the
// overrides last (they win).
QProcessEnvironment childProcessEnvironment(const QString &executable, const QHash<QString, QString> &overrides);
QProcessEnvironment childProcessEnvironment(
    const QString &executable, const QHash<QString, QString> &overrides, const LocationContext &context);

} // namespace ClaudeCLIService
