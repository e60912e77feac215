#pragma once

#include "model/claude_effort.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// What the user configured for `claude` itself, read from its settings files.
namespace ClaudeConfigService {

// The folder the CLI reads its configuration from: the active account's folder, else
// CLAUDE_CONFIG_DIR when it is set and not blank; absent for the CLI's defaults under the home folder.
std::optional<QString> activeConfigurationDirectory();

// The default reasoning effort: the first effort found in the CLI's settings file, else in its main
// configuration file. Those are settings.json and .claude.json in the active configuration folder,
// or ~/.claude/settings.json and ~/.claude.json without one. Missing or unparsable files are passed
// over. Reads two small files on the calling thread.
std::optional<ClaudeEffort> loadDefaultEffort();
std::optional<ClaudeEffort> loadDefaultEffort(
    const QString &homeDirectory, const std::optional<QString> &configurationDirectory);

// The first effort in a parsed settings value: on an object, a string member whose key contains
// "effort", or the "effort" then "level" of an object member whose key contains "reason" (any
// letter case); then the same search in each member's value, and in each element of an array.
std::optional<ClaudeEffort> findEffort(const QJsonValue &value);

} // namespace ClaudeConfigService
