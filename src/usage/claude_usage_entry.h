#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One token-usage record of a Claude Code log line: when the answer was written, its four token
// counts (never negative), and the model, ids and project folder the line names.
struct ClaudeUsageEntry {
    qint64 timestampNs = 0; // nanoseconds since 1970-01-01 UTC
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
    qint64 cacheCreationTokens = 0;
    qint64 cacheReadTokens = 0;
    std::optional<QString> model;
    std::optional<QString> messageId;
    std::optional<QString> requestId;
    std::optional<QString> projectPath; // normalised: absolute, without "." or ".." segments
    // The line came from a side question's or a subagent's transcript ("isSidechain": true).
    bool isSidechain = false;

    // The timestamp to the millisecond, UTC.
    QDateTime timestamp() const;

    bool operator==(const ClaudeUsageEntry &) const = default;
};

// Nanoseconds since 1970 of a date-time, and the millisecond date-time (UTC) of such a count (the
// count floored to whole milliseconds).
qint64 usageNanoseconds(const QDateTime &dateTime);
QDateTime usageDateTime(qint64 nanoseconds);
