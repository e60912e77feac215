#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Lenient reads of JSON written by others (the agents' transcripts and streams, the files of other
// processes): a missing key, a null or a value of the wrong type reads as absent, a number is
// accepted where a boolean is expected, and an integral number written as a double reads as an
// integer. Our own records decode strictly through their fromJson() instead.
namespace JsonAccess {

std::optional<QString> string(const QJsonObject &object, QLatin1StringView key);
// The string when present and not empty after trimming.
std::optional<QString> nonBlankString(const QJsonObject &object, QLatin1StringView key);
std::optional<double> number(const QJsonObject &object, QLatin1StringView key);
std::optional<qint64> integer(const QJsonObject &object, QLatin1StringView key);
std::optional<bool> boolean(const QJsonObject &object, QLatin1StringView key);
std::optional<QJsonObject> object(const QJsonObject &object, QLatin1StringView key);
std::optional<QJsonArray> array(const QJsonObject &object, QLatin1StringView key);

// The same reads of a bare value.
std::optional<QString> string(const QJsonValue &value);
std::optional<double> number(const QJsonValue &value);
std::optional<qint64> integer(const QJsonValue &value);
std::optional<bool> boolean(const QJsonValue &value);

// A line of JSON text as an object; anything else (invalid JSON, an array, a scalar) is absent.
std::optional<QJsonObject> parseObject(QByteArrayView text);

} // namespace JsonAccess
