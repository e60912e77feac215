#include "model/json_date.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 referenceDateMSecs = 978307200000; // 2001-01-01T00:00:00Z

} // namespace

namespace JsonDate {

QString toIso8601(const QDateTime &date)
{
    const QDateTime utc = date.toUTC();
    return utc.toString(utc.time().msec() == 0 ? Qt::ISODate : Qt::ISODateWithMs);
}

std::optional<QDateTime> fromIso8601(QStringView text)
{
    const QDateTime parsed = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid() || parsed.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return parsed.toUTC();
}

double toSecondsSince2001(const QDateTime &date)
{
    return static_cast<double>(date.toMSecsSinceEpoch() - referenceDateMSecs) / 1000.0;
}

std::optional<QDateTime> fromSecondsSince2001(double seconds)
{
    // About ±292 million years: beyond it the millisecond count overflows.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e15)
        return std::nullopt;
    const qint64 msecs = std::llround(seconds * 1000.0) + referenceDateMSecs;
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QDateTime toWholeSeconds(const QDateTime &date)
{
    const QDateTime utc = date.toUTC();
    return utc.addMSecs(-utc.time().msec());
}

QJsonValue encode(const QDateTime &date, JsonDateForm form)
{
    switch (form) {
    case JsonDateForm::Iso8601:
        return toIso8601(date);
    case JsonDateForm::Iso8601WholeSeconds:
        return toIso8601(toWholeSeconds(date));
    case JsonDateForm::SecondsSince2001:
        return toSecondsSince2001(date);
    }
    return {};
}

std::optional<QDateTime> decode(const QJsonValue &value, JsonDateForm form)
{
    switch (form) {
    case JsonDateForm::Iso8601:
    case JsonDateForm::Iso8601WholeSeconds:
        return value.isString() ? fromIso8601(value.toString()) : std::nullopt;
    case JsonDateForm::SecondsSince2001:
        return value.isDouble() ? fromSecondsSince2001(value.toDouble()) : std::nullopt;
    }
    return std::nullopt;
}

QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

} // namespace JsonDate
