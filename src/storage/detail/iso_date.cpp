#include "storage/detail/iso_date.h"

#include <algorithm>
#include <array>

namespace {

bool readDigits(std::string_view text, size_t position, size_t count, int &value)
{
    if (position + count > text.size())
        return false;
    value = 0;
    for (size_t i = position; i < position + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr std::array<int, 12> days{ 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && isLeapYear(year) ? 29 : days[size_t(month - 1)];
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian calendar).
qint64 daysFromCivil(qint64 year, unsigned month, unsigned day)
{
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = unsigned(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + qint64(dayOfEra) - 719468;
}

} // namespace

namespace IsoDate {

qint64 earliestMsecs()
{
    static const qint64 earliest = daysFromCivil(1, 1, 1) * 86'400'000;
    return earliest;
}

qint64 latestMsecs()
{
    static const qint64 latest = daysFromCivil(10000, 1, 1) * 86'400'000 - 1;
    return latest;
}

std::optional<qint64> parseMsecs(std::string_view text, bool allowFraction)
{
    int year, month, day, hour, minute, second;
    if (!readDigits(text, 0, 4, year) || text.size() < 20 || text[4] != '-' || !readDigits(text, 5, 2, month)
        || text[7] != '-' || !readDigits(text, 8, 2, day) || text[10] != 'T' || !readDigits(text, 11, 2, hour)
        || text[13] != ':' || !readDigits(text, 14, 2, minute) || text[16] != ':' || !readDigits(text, 17, 2, second))
        return std::nullopt;
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59
        || second > 59)
        return std::nullopt;

    size_t position = 19;
    int millisecond = 0;
    if (allowFraction && position < text.size() && text[position] == '.') {
        ++position;
        const size_t first = position;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
            if (position - first < 3)
                millisecond = millisecond * 10 + (text[position] - '0');
            ++position;
        }
        if (position == first)
            return std::nullopt;
        for (size_t digits = position - first; digits < 3; ++digits)
            millisecond *= 10;
    }

    int offsetMinutes = 0;
    if (position < text.size() && text[position] == 'Z') {
        ++position;
    } else if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        int offsetHours, offsetMinutesPart;
        if (!readDigits(text, position + 1, 2, offsetHours) || position + 3 >= text.size() || text[position + 3] != ':'
            || !readDigits(text, position + 4, 2, offsetMinutesPart) || offsetHours > 23 || offsetMinutesPart > 59)
            return std::nullopt;
        offsetMinutes = (offsetHours * 60 + offsetMinutesPart) * (text[position] == '-' ? -1 : 1);
        position += 6;
    } else {
        return std::nullopt;
    }
    if (position != text.size())
        return std::nullopt;

    const qint64 days = daysFromCivil(year, unsigned(month), unsigned(day));
    const qint64 seconds = ((days * 24 + hour) * 60 + minute) * 60 + second - qint64(offsetMinutes) * 60;
    const qint64 msecs = seconds * 1000 + millisecond;
    // An offset may carry a date of year 1 or 9999 past the years that a UTC date can be written in.
    if (msecs < earliestMsecs() || msecs > latestMsecs())
        return std::nullopt;
    return msecs;
}

std::optional<qint64> parseMsecs(QStringView text, bool allowFraction)
{
    // A timestamp is short and ASCII; anything longer than this cannot be one we accept unless it
    // carries an absurd fraction, which is rejected with it.
    constexpr qsizetype limit = 64;
    if (text.size() > limit)
        return std::nullopt;
    std::array<char, limit> ascii{};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > 0x7f)
            return std::nullopt;
        ascii[size_t(i)] = char(c);
    }
    return parseMsecs(std::string_view(ascii.data(), size_t(text.size())), allowFraction);
}

std::optional<QDateTime> parse(QStringView text, bool allowFraction)
{
    const auto msecs = parseMsecs(text, allowFraction);
    if (!msecs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC);
}

QByteArray formatSeconds(qint64 msecs)
{
    msecs = std::clamp(msecs, earliestMsecs(), latestMsecs());
    qint64 seconds = msecs / 1000 - (msecs % 1000 < 0 ? 1 : 0);
    qint64 days = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
    seconds -= days * 86400;
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = unsigned(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const qint64 year = qint64(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
    // Written digit by digit: the cache writes three dates for every thread, and printf's format
    // machinery cost more than the rest of an entry.
    QByteArray text("0000-00-00T00:00:00Z");
    char *out = text.data();
    const auto put = [out](qsizetype position, qsizetype digits, qint64 value) {
        for (qsizetype i = position + digits - 1; i >= position; --i, value /= 10)
            out[i] = char('0' + value % 10);
    };
    put(0, 4, year);
    put(5, 2, month);
    put(8, 2, day);
    put(11, 2, seconds / 3600);
    put(14, 2, seconds / 60 % 60);
    put(17, 2, seconds % 60);
    return text;
}

} // namespace IsoDate
