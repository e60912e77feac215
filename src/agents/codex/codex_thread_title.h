#pragma once

#include "agents/codex/codex_cli_location.h"

#include <QString>

#include <optional>

// Titles of new Codex chats, asked of `codex exec` in one short, non-interactive command.
namespace CodexCLIService {

// A title for the chat that `message` opens, or none: no message, no `codex`, a launch failure, a
// non-zero exit, the time limit of every title command (ClaudeCLIService::threadTitleTimeLimit), no
// answer file, or an answer that makes no title. The command asks `model` (the
// `--model` argument) with the same instruction as the Claude title command, keeps no session,
// reads neither the user's configuration nor rules, runs read-only, in `projectPath` when something
// exists there, and writes the model's last message to a file of its own in the temporary folder,
// which is removed afterwards. Blocks the calling thread.
std::optional<QString> generateThreadTitle(
    const QString &message, const QString &model, const std::optional<QString> &projectPath);
std::optional<QString> generateThreadTitle(const QString &message, const QString &model,
    const std::optional<QString> &projectPath, const LocationContext &context);

} // namespace CodexCLIService
