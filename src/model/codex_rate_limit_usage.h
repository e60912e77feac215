#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One rate-limit window of a Codex account.
struct CodexRateLimitWindow {
    qint64 usedPercent = 0; // of the window's allowance
    std::optional<qint64> windowDurationMinutes;
    std::optional<QDateTime> resetsAt;
    bool operator==(const CodexRateLimitWindow &) const = default;
};

// The rate limits of a Codex account, as the Codex CLI reports them.
struct CodexRateLimitUsage {
    std::optional<CodexRateLimitWindow> primary;
    std::optional<CodexRateLimitWindow> secondary;
    QString planDisplayName;
    std::optional<QString> limitName;
    bool operator==(const CodexRateLimitUsage &) const = default;
};
