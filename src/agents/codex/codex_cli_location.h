#pragma once

#include "agents/cli/agent_cli_environment.h"

#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Finding a working `codex` and the environment every `codex` child runs with.
namespace CodexCLIService {

using LocationContext = AgentCLIEnvironment::LocationContext;

// A candidate must answer `--version` within this time.
inline constexpr std::chrono::milliseconds versionCheckTimeLimit{ 5000 };

// A working `codex`: the one found before when it is still executable, else the first candidate that
// is executable and answers `--version` with success: ~/.codex/bin/codex, /usr/local/bin/codex, then
// `codex` in every folder of AgentCLIEnvironment::searchDirectories(). The path found is remembered for the process
// (per home folder and PATH). Absent when there is none. Blocks while candidates are verified (up to
// versionCheckTimeLimit each); call it off the GUI thread.
std::optional<QString> resolveBinaryPath();
std::optional<QString> resolveBinaryPath(const LocationContext &context);

// Whether `path --version` exits with status 0 within versionCheckTimeLimit. The check runs with
// the child environment of the executable, so a launcher finds the node next to it.
bool isWorkingBinary(const QString &path, const LocationContext &context);

// The environment of a `codex` child: AgentCLIEnvironment::childEnvironment() with CODEX_HOME of
// the active Codex account when one is set, and the overrides last (they win).
QProcessEnvironment childEnvironment(const QString &executable, const QHash<QString, QString> &overrides = {});
QProcessEnvironment childEnvironment(
    const QString &executable, const QHash<QString, QString> &overrides, const LocationContext &context);

// The Codex home folder of the application's environment: CODEX_HOME when set, else ~/.codex.
QString codexHomeDirectory();
QString codexHomeDirectory(const LocationContext &context);

} // namespace CodexCLIService
