#include "model/json_decoder.h"

#include <cmath>

using namespace Qt::StringLiterals;

DecodeError DecodeError::within(const QString &key) const
{
    DecodeError outer = *this;
    if (path.isEmpty())
        outer.path = key;
    else if (path.startsWith(u'['))
        outer.path = key + path;
    else
        outer.path = key + u'.' + path;
    return outer;
}

QString userMessage(const DecodeError &error)
{
    const QString where = error.path.isEmpty() ? u"The document"_s : u"\"%1\""_s.arg(error.path);
    switch (error.kind) {
    case DecodeError::Kind::Missing:
        return u"%1 is missing."_s.arg(where);
    case DecodeError::Kind::WrongType:
        return u"%1 has a value of the wrong type."_s.arg(where);
    case DecodeError::Kind::UnknownValue:
        return u"%1 holds a value this version does not know."_s.arg(where);
    }
    return {};
}

void JsonDecoder::fail(DecodeError error)
{
    if (!m_error)
        m_error = std::move(error);
}

QJsonValue JsonDecoder::present(QLatin1StringView key) const
{
    const QJsonValue value = m_object.value(key);
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

namespace {

template <typename T, typename Read>
std::optional<T> readOptional(JsonDecoder &decoder, QLatin1StringView key, Read read)
{
    const QJsonValue value = decoder.present(key);
    if (value.isUndefined())
        return std::nullopt;
    std::optional<T> result = read(value);
    if (!result)
        decoder.fail({ DecodeError::Kind::WrongType, key });
    return result;
}

template <typename T> T required(JsonDecoder &decoder, QLatin1StringView key, std::optional<T> value)
{
    if (!value && decoder.present(key).isUndefined())
        decoder.fail({ DecodeError::Kind::Missing, key });
    return value ? std::move(*value) : T{};
}

} // namespace

std::optional<QString> JsonDecoder::optionalString(QLatin1StringView key)
{
    return readOptional<QString>(*this, key, [](const QJsonValue &value) -> std::optional<QString> {
        return value.isString() ? std::optional(value.toString()) : std::nullopt;
    });
}

std::optional<bool> JsonDecoder::optionalBool(QLatin1StringView key)
{
    return readOptional<bool>(*this, key, [](const QJsonValue &value) -> std::optional<bool> {
        return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
    });
}

std::optional<qint64> JsonDecoder::optionalInteger(QLatin1StringView key)
{
    return readOptional<qint64>(*this, key, [](const QJsonValue &value) -> std::optional<qint64> {
        if (!value.isDouble())
            return std::nullopt;
        // An integer stored as such, or a double with no fraction inside the 64-bit range.
        const qint64 integer = value.toInteger();
        if (static_cast<double>(integer) == value.toDouble())
            return integer;
        const double raw = value.toDouble();
        constexpr double limit = 9.2e18;
        if (!std::isfinite(raw) || raw != std::trunc(raw) || std::fabs(raw) > limit)
            return std::nullopt;
        return static_cast<qint64>(raw);
    });
}

std::optional<double> JsonDecoder::optionalDouble(QLatin1StringView key)
{
    return readOptional<double>(*this, key, [](const QJsonValue &value) -> std::optional<double> {
        return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
    });
}

std::optional<QDateTime> JsonDecoder::optionalDate(QLatin1StringView key, JsonDateForm form)
{
    return readOptional<QDateTime>(
        *this, key, [form](const QJsonValue &value) { return JsonDate::decode(value, form); });
}

std::optional<QJsonObject> JsonDecoder::optionalObject(QLatin1StringView key)
{
    return readOptional<QJsonObject>(*this, key, [](const QJsonValue &value) -> std::optional<QJsonObject> {
        return value.isObject() ? std::optional(value.toObject()) : std::nullopt;
    });
}

std::optional<QJsonArray> JsonDecoder::optionalArray(QLatin1StringView key)
{
    return readOptional<QJsonArray>(*this, key, [](const QJsonValue &value) -> std::optional<QJsonArray> {
        return value.isArray() ? std::optional(value.toArray()) : std::nullopt;
    });
}

QString JsonDecoder::requiredString(QLatin1StringView key)
{
    return required(*this, key, optionalString(key));
}

bool JsonDecoder::requiredBool(QLatin1StringView key)
{
    return required(*this, key, optionalBool(key));
}

qint64 JsonDecoder::requiredInteger(QLatin1StringView key)
{
    return required(*this, key, optionalInteger(key));
}

QDateTime JsonDecoder::requiredDate(QLatin1StringView key, JsonDateForm form)
{
    return required(*this, key, optionalDate(key, form));
}

QJsonObject JsonDecoder::requiredObject(QLatin1StringView key)
{
    return required(*this, key, optionalObject(key));
}
