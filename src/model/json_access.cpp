#include "model/json_access.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace JsonAccess {

std::optional<QString> string(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    return std::nullopt;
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

std::optional<QString> string(const QJsonObject &object, QLatin1StringView key)
{
    return string(object.value(key));
}

std::optional<QString> nonBlankString(const QJsonObject &object, QLatin1StringView key)
{
    auto text = string(object.value(key));
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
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

std::optional<QJsonObject> parseObject(QByteArrayView text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace JsonAccess
