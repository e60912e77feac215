#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <initializer_list>
#include <optional>

// Lenient reads of JSON written by others (the agents' transcripts and streams, the files and
// protocol lines of other processes): a missing key, a null or a value of the wrong type reads as
// absent, a number is accepted where a boolean is expected, and an integral number written as a
// double reads as an integer. Our own records decode strictly through their fromJson() instead.
//
// These are the reads over Qt JSON. json_readers.h gives the same reads over simdjson, for the
// bulk scans that must not build a Qt object for every line; both follow the same rules.
namespace JsonAccess {

using KeyList = std::initializer_list<QLatin1StringView>;

// The reads of a bare value.
std::optional<QString> string(const QJsonValue &value);
// The string when it is not empty after trimming, as it is.
std::optional<QString> nonBlankString(const QJsonValue &value);
// The string trimmed, when that is not empty.
std::optional<QString> trimmedString(const QJsonValue &value);
std::optional<double> number(const QJsonValue &value);
// An integral number within the 64-bit range.
std::optional<qint64> integer(const QJsonValue &value);
// A boolean, or a number read as one (non-zero is true).
std::optional<bool> boolean(const QJsonValue &value);
// True only for the JSON literal true.
bool isTrue(const QJsonValue &value);
// A number's integer part (toward zero) when it lies within the 64-bit range; nothing else counts.
std::optional<qint64> truncatedInteger(const QJsonValue &value);
// A whole number read loosely: integers, booleans (1 or 0), finite doubles within range
// (truncated) and strings of decimal digits with an optional sign.
std::optional<qint64> looseInteger(const QJsonValue &value);
// A string as it is; a number or boolean in its text form (42, 3.5, 1 or 0).
std::optional<QString> scalarText(const QJsonValue &value);

// The same reads of an object's member.
std::optional<QString> string(const QJsonObject &object, QLatin1StringView key);
std::optional<QString> nonBlankString(const QJsonObject &object, QLatin1StringView key);
std::optional<QString> trimmedString(const QJsonObject &object, QLatin1StringView key);
std::optional<double> number(const QJsonObject &object, QLatin1StringView key);
std::optional<qint64> integer(const QJsonObject &object, QLatin1StringView key);
std::optional<bool> boolean(const QJsonObject &object, QLatin1StringView key);
std::optional<QJsonObject> object(const QJsonObject &object, QLatin1StringView key);
std::optional<QJsonArray> array(const QJsonObject &object, QLatin1StringView key);
// Whether the member is the string `text`.
bool hasString(const QJsonObject &object, QLatin1StringView key, QLatin1StringView text);

// A line of JSON text as an object; anything else (invalid JSON, an array, a scalar) is absent.
// Bytes that are not UTF-8 become replacement characters in the object's strings.
std::optional<QJsonObject> parseObject(QByteArrayView text);

} // namespace JsonAccess
