#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>

// ISO 8601 internet date-times (RFC 3339) as the transcripts and the summary cache write them:
// 2025-01-31T08:15:30Z, optionally with a fraction of a second and with an offset in place of Z.
// Parsed by hand: the scanners read one on almost every transcript line.
namespace IsoDate {

// The range that is read and written: 0001-01-01T00:00:00Z to 9999-12-31T23:59:59.999Z.
qint64 earliestMsecs();
qint64 latestMsecs();

// Milliseconds since 1970; a fraction is accepted only when allowFraction is set (digits beyond
// milliseconds are dropped). None outside the range above, also when only the offset takes the
// date there.
std::optional<qint64> parseMsecs(std::string_view text, bool allowFraction);
std::optional<qint64> parseMsecs(QStringView text, bool allowFraction);

std::optional<QDateTime> parse(QStringView text, bool allowFraction);

// UTC, whole seconds: 2026-01-31T09:15:00Z (the fraction is dropped, toward the past). A time
// outside the range above is written as the nearest end of it, so that whatever is written reads
// back.
QByteArray formatSeconds(qint64 msecs);

} // namespace IsoDate
