#pragma once

#include <QLatin1StringView>
#include <QStringList>

#include <cstdio>
#include <optional>

// The computer-use helper mode of the application's own executable:
// `corvane --corvane-computer-use-helper <command> [--key value ...]` runs one command, prints one
// JSON object as one line and ends with status 0 or 1. The process entry asks for it before
// anything else, and the process becomes the small helper program beside the executable
// (src/computeruse/helper), so a helper run never pays for the application's start.
namespace ComputerUseHelperBridge {

inline constexpr QLatin1StringView launchArgument{ "--corvane-computer-use-helper" };

// The command that the arguments ask for: the argument after the first one equal to the launch
// flag (whole argument, case-sensitive). Absent when there is no flag or nothing follows it.
std::optional<QString> requestedCommand(const QStringList &arguments);

// The helper program beside the running executable.
QString helperExecutable();

// When the arguments ask for helper mode, replaces the process with `helper` run with the same
// arguments, and returns only when that fails: then the status is 1 and `output` has the error line.
// Returns nothing (and writes nothing) when the arguments do not ask for helper mode.
std::optional<int> runIfRequested(
    const QStringList &arguments, const QString &helper = helperExecutable(), std::FILE *output = stdout);

} // namespace ComputerUseHelperBridge
