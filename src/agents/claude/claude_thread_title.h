#pragma once

#include "agents/claude/claude_cli_location.h"

#include <QHash>
#include <QString>

#include <optional>

// Titles of new chats, asked of `claude` in one short command.
namespace ClaudeCLIService {

// The instruction and the opening message (its first 2000 characters, trimmed) in the form the
// title command sends; absent when nothing of the message is left.
std::optional<QString> threadTitlePrompt(const QString &message);

// A title for the chat that `message` opens, or none: no message, no `claude`, a launch failure, a
// non-zero exit, the time limit, or an answer that makes no title. `model` is the CLI's model
// argument (absent or empty: the CLI's default); the command runs in `projectPath` when that
// exists, else in the home folder, with `environmentOverrides` on top of the child environment.
// Blocks the calling thread.
std::optional<QString> generateThreadTitle(const QString &message, const std::optional<QString> &model,
    const std::optional<QString> &projectPath, const QHash<QString, QString> &environmentOverrides);
std::optional<QString> generateThreadTitle(const QString &message, const std::optional<QString> &model,
    const std::optional<QString> &projectPath, const QHash<QString, QString> &environmentOverrides,
    const LocationContext &context);

// The title in a model's answer (also a Codex answer): the last non-blank line, stripped of quotes,
// markdown marks and end punctuation at both ends, white space folded; at most 8 words and 60
// characters, of which the first four words are kept. None when the line does not qualify.
std::optional<QString> sanitizeGeneratedTitle(const QString &text);

} // namespace ClaudeCLIService
