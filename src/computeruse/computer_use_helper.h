#pragma once

#include <QLatin1StringView>
#include <QStringList>

#include <cstdio>
#include <optional>

// The computer-use helper mode of the application's own executable:
// `corvane --corvane-computer-use-helper <command> [--key value ...]` runs one command, prints one
// JSON object as one line and ends with status 0 or 1. The process entry asks for it before
// anything else.
namespace ComputerUseHelperBridge {

inline constexpr QLatin1StringView launchArgument{ "--corvane-computer-use-helper" };

// The command that the arguments ask for: the argument after the first one equal to the launch
// flag (whole argument, case-sensitive). Absent when there is no flag or nothing follows it.
std::optional<QString> requestedCommand(const QStringList &arguments);

// Runs helper mode when the arguments ask for it and returns the exit status; returns nothing (and
// writes nothing) otherwise. The answer goes to `output` as one line of JSON with sorted keys.
//
// None of the helper's commands exists in this build yet: a known command answers that computer
// use is not available, any other name "Unknown command: <name>"; both end with status 1.
std::optional<int> runIfRequested(const QStringList &arguments, std::FILE *output = stdout);

} // namespace ComputerUseHelperBridge
