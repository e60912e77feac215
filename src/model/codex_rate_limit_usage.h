#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One usage window of the Codex plan, as the CLI reports it.
struct CodexRateLimitWindow {
    // Percent of the window already used; not clamped (the CLI may report more than 100).
    qint64 usedPercent = 0;
    std::optional<qint64> windowDurationMinutes;
    std::optional<QDateTime> resetsAt; // UTC

    bool operator==(const CodexRateLimitWindow &) const = default;
};

// The Codex rate limits of the signed-in account: what the usage views show of the plan.
struct CodexRateLimitUsage {
    std::optional<CodexRateLimitWindow> primary;
    std::optional<CodexRateLimitWindow> secondary;
    QString planDisplayName = QStringLiteral("ChatGPT");
    std::optional<QString> limitName;

    // Equal usages show the same; a refresh stamps its time only when the value changed.
    bool operator==(const CodexRateLimitUsage &) const = default;

    // The windows present, primary first.
    QList<CodexRateLimitWindow> windows() const;
};
