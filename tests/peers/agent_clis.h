#pragma once

#include <QString>

#include <expected>

// The agent CLIs that scripts/install-agent-clis.sh installs, pinned, into the build tree. Tests run
// these real programs against the loopback mocks; a CLI that is missing is a failure, not a skip,
// because CI must have both.
enum class AgentCli { Claude, Codex };

namespace AgentClis {

// "claude" or "codex": the command name, as on a user's PATH.
QString name(AgentCli cli);

// The folder the install script fills: $CORVANE_AGENT_CLIS_DIR when set, else <build tree>/agent-clis.
QString installFolder();

// The CLI's launcher under installFolder(), or a sentence saying that it is missing and how to
// install it.
std::expected<QString, QString> executable(AgentCli cli);

// The version in the installed npm package's manifest; empty when it is not installed.
QString installedVersion(AgentCli cli);

} // namespace AgentClis
