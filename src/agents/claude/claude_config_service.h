#pragma once

#include "model/claude_effort.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// What the user configured for `claude` itself, read from its settings files.
namespace ClaudeConfigService {

// The default reasoning effort: the first effort found in ~/.claude/settings.json, else in
// ~/.claude.json (the application's home folder; neither an account's folder nor
// CLAUDE_CONFIG_DIR). Missing or unparsable files are passed over. Reads two small files on the
// calling thread.
std::optional<ClaudeEffort> loadDefaultEffort();
std::optional<ClaudeEffort> loadDefaultEffort(const QString &homeDirectory);

// The first effort in a parsed settings value: on an object, a string member whose key contains
// "effort", or the "effort" then "level" of an object member whose key contains "reason" (any
// letter case); then the same search in each member's value, and in each element of an array.
std::optional<ClaudeEffort> findEffort(const QJsonValue &value);

} // namespace ClaudeConfigService
