#pragma once

#include "agents/codex/codex_cli_location.h"
#include "agents/codex/codex_rate_limit_usage.h"

#include <QString>

#include <chrono>
#include <optional>

// The plan's rate limits, read from the Codex CLI itself through a short-lived app server.
namespace CodexCLIService {

// The whole probe ends within this (plus the grace a child that ignores SIGTERM gets before it
// is killed).
inline constexpr std::chrono::milliseconds rateLimitProbeTimeLimit{ 8000 };

// Starts `codex app-server --stdio` (CODEX_HOME set to `codexHome` when given, else the active
// account's folder of the child environment), says initialize and initialized, asks
// `account/rateLimits/read` and returns its usage. None when there is no `codex`, it cannot be
// started or written to, it answers with an error or without usable limits, or the time limit
// passes first. The child's process group is always ended and reaped before the call returns.
// Blocks the calling thread (call it off the GUI thread).
std::optional<CodexRateLimitUsage> fetchRateLimits(const std::optional<QString> &codexHome);
std::optional<CodexRateLimitUsage> fetchRateLimits(const std::optional<QString> &codexHome,
    const LocationContext &context, std::chrono::milliseconds timeLimit = rateLimitProbeTimeLimit);

} // namespace CodexCLIService
