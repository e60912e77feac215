#include "json/json_access.h"

#include "model/plain_text.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace JsonAccess {

std::optional<QString> string(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

std::optional<QString> nonBlankString(const QJsonValue &value)
{
    return PlainText::nonBlank(string(value));
}

std::optional<QString> trimmedString(const QJsonValue &value)
{
    return PlainText::nonBlankTrimmed(string(value));
}

std::optional<double> number(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    return std::nullopt;
}

std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double raw = value.toDouble();
    // Bounds a little inside the qint64 range: the double of INT64_MAX rounds up past it.
    constexpr double limit = 9.2e18;
    if (!std::isfinite(raw) || raw != std::trunc(raw) || raw > limit || raw < -limit)
        return std::nullopt;
    return static_cast<qint64>(raw);
}

std::optional<bool> boolean(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0.0;
    return std::nullopt;
}

bool isTrue(const QJsonValue &value)
{
    return value.isBool() && value.toBool();
}

std::optional<qint64> truncatedInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    constexpr qint64 notInteger = std::numeric_limits<qint64>::min();
    if (const qint64 exact = value.toInteger(notInteger); exact != notInteger)
        return exact;
    const double raw = value.toDouble();
    // 2^63 is exactly representable; every double below it truncates into range.
    constexpr double bound = 9223372036854775808.0;
    if (!std::isfinite(raw) || raw >= bound || raw < -bound)
        return std::nullopt;
    return qint64(std::trunc(raw));
}

std::optional<qint64> looseInteger(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isDouble())
        return truncatedInteger(value);
    if (value.isString()) {
        const QString text = value.toString();
        qsizetype first = 0;
        if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-'))
            first = 1;
        if (first == text.size())
            return std::nullopt;
        for (qsizetype i = first; i < text.size(); ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                return std::nullopt;
        }
        bool ok = false;
        const qint64 parsed = QStringView(text).mid(text[0] == u'+' ? 1 : 0).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return parsed;
    }
    return std::nullopt;
}

std::optional<QString> scalarText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? u"1"_s : u"0"_s;
    if (value.isDouble()) {
        constexpr qint64 notInteger = std::numeric_limits<qint64>::min();
        if (const qint64 exact = value.toInteger(notInteger); exact != notInteger)
            return QString::number(exact);
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    return std::nullopt;
}

std::optional<QString> string(const QJsonObject &object, QLatin1StringView key)
{
    return string(object.value(key));
}

std::optional<QString> nonBlankString(const QJsonObject &object, QLatin1StringView key)
{
    return nonBlankString(object.value(key));
}

std::optional<QString> trimmedString(const QJsonObject &object, QLatin1StringView key)
{
    return trimmedString(object.value(key));
}

std::optional<double> number(const QJsonObject &object, QLatin1StringView key)
{
    return number(object.value(key));
}

std::optional<qint64> integer(const QJsonObject &object, QLatin1StringView key)
{
    return integer(object.value(key));
}

std::optional<bool> boolean(const QJsonObject &object, QLatin1StringView key)
{
    return boolean(object.value(key));
}

std::optional<QJsonObject> object(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isObject())
        return value.toObject();
    return std::nullopt;
}

std::optional<QJsonArray> array(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isArray())
        return value.toArray();
    return std::nullopt;
}

bool hasString(const QJsonObject &object, QLatin1StringView key, QLatin1StringView text)
{
    const QJsonValue value = object.value(key);
    return value.isString() && value.toString() == text;
}

std::optional<QJsonObject> parseObject(QByteArrayView text)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &error);
    // Bytes that are not UTF-8 are read as replacement characters rather than losing the object.
    if (error.error == QJsonParseError::IllegalUTF8String)
        document = QJsonDocument::fromJson(QString::fromUtf8(text).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace JsonAccess
