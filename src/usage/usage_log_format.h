#pragma once

#include "usage/claude_usage_entry.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <string_view>

// The parts of the Claude Code usage logs that are read line by line: the timestamp format, the
// project path rule and one usage line as a whole. Free of state; any thread.
namespace UsageLogFormat {

// "2025-03-01T10:00:00Z", optionally with a fraction of up to nine digits after the seconds, read
// by position, then "Z" or a UTC offset ("+02:00", "-0500", "+05"), which is applied: the instant
// is that of the clock time in its own zone (an offset written otherwise counts as "Z"). Field values out of range roll
// over as a calendar does (month 13 is January of the next year). Nanoseconds since 1970; absent for anything else, and
// for times outside the years 1678 to 2261 that the count cannot hold.
std::optional<qint64> parseTimestamp(std::string_view utf8);

// Trimmed, with a leading "~" expanded to the home folder, made absolute (against the current
// folder) and cleaned of "." and ".." segments and trailing slashes; absent when nothing is left.
std::optional<QString> normalizedProjectPath(const std::optional<QString> &path);

// The usage record of one line, or nothing when the line is not a JSON object, has no acceptable
// "timestamp", or names the "<synthetic>" model at its top level. A line without usage counts
// still gives a record, with counts of 0. The project path falls back to the given one only when
// the line names none.
std::optional<ClaudeUsageEntry> parseUsageLine(
    QByteArrayView line, const std::optional<QString> &fallbackProjectPath = std::nullopt);

} // namespace UsageLogFormat
