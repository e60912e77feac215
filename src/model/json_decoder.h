#pragma once

#include "model/json_date.h"
#include "model/raw_enum.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

// Why one of our own records could not be decoded, and where in the document.
struct DecodeError {
    enum class Kind {
        Missing, // a required key is missing or null
        WrongType, // a key holds a value of the wrong JSON type
        UnknownValue, // a text that is none of the raw values of its closed set
    };
    Kind kind = Kind::WrongType;
    QString path; // "logEntries[2].kind"; empty for the document itself

    bool operator==(const DecodeError &) const = default;

    // The same error seen from the enclosing value, which holds this one under `key` (an object
    // key, or "[3]" for an element of a list).
    DecodeError within(const QString &key) const;
};

QString userMessage(const DecodeError &error);

template <typename T> using Decoded = std::expected<T, DecodeError>;

// Strict reads of our own records. Every read records the first failure and returns an empty
// value from then on, so a fromJson() reads all its fields and checks failed() once at the end:
//
//     JsonDecoder in(json);
//     GitDiffLine line{.id = in.requiredString("id"_L1), ...};
//     return in.result(std::move(line));
//
// A missing key and a JSON null both count as absent; a present value of the wrong type fails.
class JsonDecoder
{
public:
    explicit JsonDecoder(const QJsonObject &object)
        : m_object(object)
    { }

    bool failed() const { return m_error.has_value(); }
    const std::optional<DecodeError> &error() const { return m_error; }
    void fail(DecodeError error);

    template <typename T> Decoded<T> result(T value) const
    {
        if (m_error)
            return std::unexpected(*m_error);
        return value;
    }

    // The value under the key, or an undefined value when it is missing or null.
    QJsonValue present(QLatin1StringView key) const;

    std::optional<QString> optionalString(QLatin1StringView key);
    std::optional<bool> optionalBool(QLatin1StringView key);
    std::optional<qint64> optionalInteger(QLatin1StringView key);
    std::optional<double> optionalDouble(QLatin1StringView key);
    std::optional<QDateTime> optionalDate(QLatin1StringView key, JsonDateForm form);
    std::optional<QJsonObject> optionalObject(QLatin1StringView key);
    std::optional<QJsonArray> optionalArray(QLatin1StringView key);

    QString requiredString(QLatin1StringView key);
    bool requiredBool(QLatin1StringView key);
    qint64 requiredInteger(QLatin1StringView key);
    QDateTime requiredDate(QLatin1StringView key, JsonDateForm form);
    QJsonObject requiredObject(QLatin1StringView key);

    template <RawEnum E> std::optional<E> optionalEnum(QLatin1StringView key)
    {
        const auto raw = optionalString(key);
        if (!raw)
            return std::nullopt;
        const auto value = fromRawValue<E>(*raw);
        if (!value)
            fail({ DecodeError::Kind::UnknownValue, key });
        return value;
    }

    template <RawEnum E> E requiredEnum(QLatin1StringView key)
    {
        if (present(key).isUndefined()) {
            fail({ DecodeError::Kind::Missing, key });
            return {};
        }
        return optionalEnum<E>(key).value_or(E{});
    }

    // A nested object decoded by `decode(const QJsonObject &)`, which returns a Decoded<T>.
    template <typename F>
    auto optionalRecord(QLatin1StringView key, F decode)
        -> std::optional<typename decltype(decode(QJsonObject()))::value_type>
    {
        const auto object = optionalObject(key);
        if (!object)
            return std::nullopt;
        auto decoded = decode(*object);
        if (!decoded) {
            fail(decoded.error().within(key));
            return std::nullopt;
        }
        return std::move(*decoded);
    }

    template <typename F>
    auto requiredRecord(QLatin1StringView key, F decode) -> typename decltype(decode(QJsonObject()))::value_type
    {
        if (present(key).isUndefined()) {
            fail({ DecodeError::Kind::Missing, key });
            return {};
        }
        return optionalRecord(key, decode).value_or(typename decltype(decode(QJsonObject()))::value_type{});
    }

    // A list whose elements are decoded by `decode(const QJsonValue &)`, which returns a Decoded<T>.
    template <typename F>
    auto optionalList(QLatin1StringView key, F decode)
        -> std::optional<QList<typename decltype(decode(QJsonValue()))::value_type>>
    {
        const auto array = optionalArray(key);
        if (!array)
            return std::nullopt;
        auto list = decodeList(*array, decode);
        if (!list) {
            fail(list.error().within(key));
            return std::nullopt;
        }
        return std::move(*list);
    }

    // An object used as a map from its keys to values decoded by `decode(const QJsonValue &)`.
    template <typename F>
    auto optionalMap(QLatin1StringView key, F decode)
        -> std::optional<QHash<QString, typename decltype(decode(QJsonValue()))::value_type>>
    {
        const auto object = optionalObject(key);
        if (!object)
            return std::nullopt;
        QHash<QString, typename decltype(decode(QJsonValue()))::value_type> map;
        for (auto it = object->begin(); it != object->end(); ++it) {
            auto value = decode(it.value());
            if (!value) {
                fail(value.error().within(it.key()).within(key));
                return std::nullopt;
            }
            map.insert(it.key(), std::move(*value));
        }
        return map;
    }

    // Every element, or the first failure (with its index as path).
    template <typename F>
    static auto decodeList(const QJsonArray &array, F decode)
        -> Decoded<QList<typename decltype(decode(QJsonValue()))::value_type>>
    {
        QList<typename decltype(decode(QJsonValue()))::value_type> list;
        list.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            auto element = decode(array.at(i));
            if (!element)
                return std::unexpected(element.error().within(u'[' + QString::number(i) + u']'));
            list.append(std::move(*element));
        }
        return list;
    }

private:
    QJsonObject m_object;
    std::optional<DecodeError> m_error;
};

namespace JsonDecoding {

// Turns a decoder of objects into a decoder of values that fails on anything but an object.
template <typename F> auto object(F decode)
{
    return [decode](const QJsonValue &value) -> decltype(decode(QJsonObject())) {
        if (!value.isObject())
            return std::unexpected(DecodeError{ DecodeError::Kind::WrongType, {} });
        return decode(value.toObject());
    };
}

// A value that must be one of the raw strings of E.
template <RawEnum E> Decoded<E> enumValue(const QJsonValue &value)
{
    if (!value.isString())
        return std::unexpected(DecodeError{ DecodeError::Kind::WrongType, {} });
    if (const auto decoded = fromRawValue<E>(value.toString()))
        return *decoded;
    return std::unexpected(DecodeError{ DecodeError::Kind::UnknownValue, {} });
}

} // namespace JsonDecoding

namespace JsonEncoding {

template <typename T> void insertOptional(QJsonObject &object, QLatin1StringView key, const std::optional<T> &value)
{
    if (value)
        object.insert(key, QJsonValue(*value));
}

template <typename T, typename F> QJsonArray array(const QList<T> &list, F encode)
{
    QJsonArray array;
    for (const T &element : list)
        array.append(encode(element));
    return array;
}

template <typename T, typename F> QJsonObject map(const QHash<QString, T> &map, F encode)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), encode(it.value()));
    return object;
}

} // namespace JsonEncoding
