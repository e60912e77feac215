#pragma once

#include "model/claude_session_usage.h"
#include "usage/claude_usage_endpoint.h"
#include "usage/claude_usage_entries.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>

// The readings of a Claude account's session usage: from the usage endpoint's answer, estimated
// from the local logs, and the plan the CLI's configuration names.

namespace ClaudeSessionUsages {

inline constexpr qint64 weekSeconds = 604'800;

// The record of an endpoint answer. A snapshot without a five-hour reset time ends its session
// five hours after `now`.
ClaudeSessionUsage fromSnapshot(const ClaudeUsageEndpoint::Snapshot &snapshot, const QDateTime &now);

// The estimate from the entries of the log files changed in the last week (sorted by time): the
// running five-hour block's tokens against the plan's limit, and the last week's tokens against ten
// times that. The plan is the configured one when given, else the one the largest block suggests
// (and then not known). Nothing when there are no entries.
std::optional<ClaudeSessionUsage> localEstimate(
    const ClaudeUsageEntries &entries, const QDateTime &now, const std::optional<ClaudePlanLimit> &configuredPlan);

// The plan the CLI recorded in its configuration file, ".claude.json" in the configuration folder
// (when none is given, in the application's CLAUDE_CONFIG_DIR, else in the home folder); nothing
// when the file is missing, unreadable or names no plan. Reads the file on the calling thread.
std::optional<ClaudePlanLimit> configuredPlan(const std::optional<QString> &configDirectory);
std::optional<ClaudePlanLimit> configuredPlanFromJson(QByteArrayView fileContent);

} // namespace ClaudeSessionUsages
