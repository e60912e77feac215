#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

// How a file writes its dates. The records leave the choice to the coder of the file: the
// thread-summary cache uses ISO-8601 text, the agent-run files ISO-8601 text in whole seconds,
// thread-metadata.json a number of seconds since 2001-01-01 00:00:00 UTC.
enum class JsonDateForm {
    Iso8601,
    // "2025-01-02T03:04:05Z": fractions of a second are dropped when writing; read as Iso8601.
    Iso8601WholeSeconds,
    SecondsSince2001,
};

namespace JsonDate {

// "2025-01-02T03:04:05Z" in UTC; milliseconds are written (".123Z") only when there are any, so
// that a round trip keeps the instant exactly.
QString toIso8601(const QDateTime &date);
// An ISO-8601 date-time with a zone designator ("Z" or an offset), with or without fractional
// seconds. Text without a zone is not a date: it would mean a different instant on every machine.
std::optional<QDateTime> fromIso8601(QStringView text);

// The date in UTC without its fraction of a second, as Iso8601WholeSeconds writes it.
QDateTime toWholeSeconds(const QDateTime &date);

double toSecondsSince2001(const QDateTime &date);
// Absent when the number is not finite or lies outside the dates Qt can represent.
std::optional<QDateTime> fromSecondsSince2001(double seconds);

QJsonValue encode(const QDateTime &date, JsonDateForm form);
// Absent when the value is not a date of that form (wrong JSON type included).
std::optional<QDateTime> decode(const QJsonValue &value, JsonDateForm form);

// 0001-01-01 00:00:00 UTC: the "long ago" of records that were saved without a date.
QDateTime distantPast();

} // namespace JsonDate
