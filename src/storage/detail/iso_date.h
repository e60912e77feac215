#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>

// ISO 8601 internet date-times (RFC 3339) as the transcripts and the summary cache write them:
// 2025-01-31T08:15:30Z, optionally with a fraction of a second and with an offset in place of Z.
// Parsed by hand: the scanners read one on almost every transcript line.
namespace IsoDate {

// Milliseconds since 1970; a fraction is accepted only when allowFraction is set (digits beyond
// milliseconds are dropped).
std::optional<qint64> parseMsecs(std::string_view text, bool allowFraction);
std::optional<qint64> parseMsecs(QStringView text, bool allowFraction);

std::optional<QDateTime> parse(QStringView text, bool allowFraction);

// UTC, whole seconds: 2026-01-31T09:15:00Z (the fraction is dropped, toward the past).
QByteArray formatSeconds(qint64 msecs);

} // namespace IsoDate
