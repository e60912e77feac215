#include "usage/usage_log_format.h"

#include "usage/detail/usage_line_scanner.h"

#include <QChar>
#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int digitsAt(std::string_view text, size_t position, size_t count)
{
    int value = 0;
    for (size_t i = position; i < position + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// Days from 1970-01-01 to the given proleptic Gregorian date (month 1 to 12).
qint64 daysFromCivil(qint64 year, qint64 month, qint64 day)
{
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The length of the UTF-8 sequence that starts at `position` and whether it is a numeral
// (a digit of any script, or another number character); 0 when the bytes are not UTF-8.
size_t numeralSequence(std::string_view text, size_t position, bool *isNumeral)
{
    const auto lead = static_cast<unsigned char>(text[position]);
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || position + length > text.size())
        return 0;
    const QString character = QString::fromUtf8(text.data() + position, qsizetype(length));
    const uint codePoint = character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1])
        : character.isEmpty()                    ? 0
                                                 : character[0].unicode();
    *isNumeral = codePoint != 0 && QChar::isNumber(char32_t(codePoint));
    return length;
}

// The UTC offset that starts at `position` ("+HH:MM", "+HHMM" or "+HH", "-" likewise) in seconds
// east of UTC; 0 for "Z" and for an offset that is not written so.
qint64 offsetSeconds(std::string_view text, size_t position)
{
    const char sign = text[position];
    if (sign != '+' && sign != '-')
        return 0;
    const auto twoDigits
        = [&](size_t at) { return at + 2 <= text.size() && isDigit(text[at]) && isDigit(text[at + 1]); };
    size_t at = position + 1;
    if (!twoDigits(at))
        return 0;
    const int hours = digitsAt(text, at, 2);
    at += 2;
    if (at < text.size() && text[at] == ':')
        ++at;
    const int minutes = twoDigits(at) ? digitsAt(text, at, 2) : 0;
    if (hours > 23 || minutes > 59)
        return 0;
    const qint64 east = hours * 3600 + minutes * 60;
    return sign == '+' ? east : -east;
}

} // namespace

namespace UsageLogFormat {

std::optional<qint64> parseTimestamp(std::string_view text)
{
    if (text.size() < 20)
        return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    for (const size_t position : { 0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18 }) {
        if (!isDigit(text[position]))
            return std::nullopt;
    }
    const qint64 year = digitsAt(text, 0, 4);
    const qint64 month = digitsAt(text, 5, 2);
    const qint64 day = digitsAt(text, 8, 2);
    const qint64 hour = digitsAt(text, 11, 2);
    const qint64 minute = digitsAt(text, 14, 2);
    const qint64 second = digitsAt(text, 17, 2);

    qint64 nanoseconds = 0;
    size_t position = 19;
    if (text[19] == '.') {
        position = 20;
        if (position >= text.size())
            return std::nullopt;
        int digits = 0;
        while (position < text.size() && digits < 9) {
            const char c = text[position];
            if (isDigit(c)) {
                qint64 scale = 1;
                for (int k = digits; k < 8; ++k)
                    scale *= 10;
                nanoseconds += (c - '0') * scale;
                ++digits;
                ++position;
            } else if (static_cast<unsigned char>(c) >= 0x80) {
                bool numeral = false;
                const size_t length = numeralSequence(text, position, &numeral);
                if (length == 0 || !numeral)
                    break;
                position += length; // a numeral of another script counts for nothing
            } else {
                break;
            }
        }
        if (position >= text.size())
            return std::nullopt;
    }
    const char designator = text[position];
    if (designator != 'Z' && designator != '+' && designator != '-')
        return std::nullopt;

    // Out-of-range fields roll over: month 13 is January of the next year, day 0 the last day of
    // the month before.
    const qint64 monthIndex = month - 1;
    const qint64 rolledYear = year + (monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12);
    const qint64 rolledMonth = monthIndex - (rolledYear - year) * 12 + 1;
    const qint64 days = daysFromCivil(rolledYear, rolledMonth, 1) + day - 1;
    const qint64 seconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds(text, position);
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1'000'000'000 - 1;
    if (seconds > limit || seconds < -limit)
        return std::nullopt;
    return seconds * 1'000'000'000 + nanoseconds;
}

std::optional<QString> normalizedProjectPath(const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    QString trimmed = path->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed == u'~')
        trimmed = QDir::homePath();
    else if (trimmed.startsWith("~/"_L1))
        trimmed = QDir::homePath() + trimmed.mid(1);
    return QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath());
}

std::optional<ClaudeUsageEntry> parseUsageLine(QByteArrayView line, const std::optional<QString> &fallbackProjectPath)
{
    QByteArray padded(line.size() + qsizetype(simdjson::SIMDJSON_PADDING), '\0');
    std::memcpy(padded.data(), line.data(), size_t(line.size()));
    UsageLineScanner scanner;
    ScannedUsageLine scanned;
    if (!scanner.scan(std::string_view(padded.constData(), size_t(line.size())), scanned))
        return std::nullopt;
    const auto text = [](std::optional<std::string_view> bytes) -> std::optional<QString> {
        if (!bytes)
            return std::nullopt;
        return QString::fromUtf8(bytes->data(), qsizetype(bytes->size()));
    };
    return ClaudeUsageEntry{
        scanned.timestampNs,
        scanned.inputTokens,
        scanned.outputTokens,
        scanned.cacheCreationTokens,
        scanned.cacheReadTokens,
        text(scanned.model),
        text(scanned.messageId),
        text(scanned.requestId),
        normalizedProjectPath(scanned.rawProjectPath ? text(scanned.rawProjectPath) : fallbackProjectPath),
        scanned.isSidechain,
    };
}

} // namespace UsageLogFormat
