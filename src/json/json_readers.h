#pragma once

// The lenient reads of json_access.h written once over two JSON libraries, for readers that serve
// both: Qt JSON for callers that hold a decoded object, simdjson for the readers of the agents'
// streams and transcripts, which parse each line from its bytes once and must not build a Qt object
// for it. A reader is a template over J (QtJson or SimdJson) and reads values only through J and
// the templates below, so both instantiations follow the same rules: a missing or wrong-typed
// member reads as absent, a number reads as a boolean, a repeated key means its last value.

#include "json/json_access.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <algorithm>
#include <optional>
#include <simdjson.h>
#include <string_view>
#include <utility>
#include <vector>

namespace JsonAccess {

struct QtJson {
    using Value = QJsonValue;

    static bool isString(const Value &value) { return value.isString(); }
    static QString string(const Value &value) { return value.toString(); }
    // Whether the value is the string `text`.
    static bool isString(const Value &value, QLatin1StringView text)
    {
        return value.isString() && value.toString() == text;
    }
    static bool isObject(const Value &value) { return value.isObject(); }
    static bool isArray(const Value &value) { return value.isArray(); }
    static std::optional<double> number(const Value &value) { return JsonAccess::number(value); }
    static std::optional<bool> boolean(const Value &value) { return JsonAccess::boolean(value); }
    static bool isTrue(const Value &value) { return JsonAccess::isTrue(value); }
    static std::optional<Value> member(const Value &object, QLatin1StringView key)
    {
        if (!object.isObject())
            return std::nullopt;
        const QJsonObject fields = object.toObject();
        const auto found = fields.constFind(key);
        if (found == fields.constEnd())
            return std::nullopt;
        return *found;
    }
    // Calls visit(value) for every element of an array; nothing for anything else.
    template <class F> static void forEach(const Value &array, F &&visit)
    {
        const QJsonArray items = array.toArray();
        for (const QJsonValue &item : items)
            visit(item);
    }
    // Calls visit(value) for every member value of an object in key order (Qt JSON keeps no other).
    template <class F> static void forEachMember(const Value &object, F &&visit)
    {
        const QJsonObject fields = object.toObject();
        for (const QJsonValue &member : fields)
            visit(member);
    }
    static QJsonValue toQt(const Value &value) { return value; }
};

struct SimdJson {
    using Value = simdjson::dom::element;

    static bool isString(const Value &value) { return value.is_string(); }
    static QString string(const Value &value)
    {
        const std::string_view text = value.get_string().value_unsafe();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    static bool isString(const Value &value, QLatin1StringView text)
    {
        std::string_view own;
        return !value.get_string().get(own) && own == std::string_view(text.data(), size_t(text.size()));
    }
    static bool isObject(const Value &value) { return value.is_object(); }
    static bool isArray(const Value &value) { return value.is_array(); }
    static std::optional<double> number(const Value &value)
    {
        if (!value.is_number())
            return std::nullopt;
        return value.get_double().value_unsafe();
    }
    static std::optional<bool> boolean(const Value &value)
    {
        if (value.is_bool())
            return value.get_bool().value_unsafe();
        if (value.is_number())
            return value.get_double().value_unsafe() != 0.0;
        return std::nullopt;
    }
    static bool isTrue(const Value &value) { return value.is_bool() && value.get_bool().value_unsafe(); }
    // The last member of that name, as Qt JSON keeps it when a key repeats.
    static std::optional<Value> member(const Value &object, QLatin1StringView key)
    {
        simdjson::dom::object fields;
        if (object.get_object().get(fields))
            return std::nullopt;
        const std::string_view name(key.data(), size_t(key.size()));
        std::optional<Value> found;
        for (const auto [fieldKey, value] : fields) {
            if (fieldKey == name)
                found = value;
        }
        return found;
    }
    template <class F> static void forEach(const Value &array, F &&visit)
    {
        simdjson::dom::array items;
        if (array.get_array().get(items))
            return;
        for (const Value item : items)
            visit(item);
    }
    // The member values in the order Qt JSON walks them: by key, the last of a repeated key.
    template <class F> static void forEachMember(const Value &object, F &&visit)
    {
        simdjson::dom::object fields;
        if (object.get_object().get(fields))
            return;
        std::vector<std::pair<std::string_view, Value>> members;
        for (const auto [key, value] : fields)
            members.emplace_back(key, value);
        std::stable_sort(
            members.begin(), members.end(), [](const auto &a, const auto &b) { return keyLess(a.first, b.first); });
        for (size_t i = 0; i < members.size(); ++i) {
            if (i + 1 < members.size() && members[i + 1].first == members[i].first)
                continue;
            visit(members[i].second);
        }
    }
    // Keys in Qt JSON's order: by UTF-16 code units.
    static bool keyLess(std::string_view a, std::string_view b);
    // The value as Qt JSON, objects and arrays converted in depth: for the small sub-objects that
    // the rest of the code reads as Qt JSON. An integer beyond 64 bits becomes a double, as Qt's own
    // parser makes it.
    static QJsonValue toQt(const Value &value);
};

// The member's value when it is a JSON string.
template <class J> std::optional<QString> stringMember(const typename J::Value &object, QLatin1StringView key)
{
    const auto value = J::member(object, key);
    if (!value || !J::isString(*value))
        return std::nullopt;
    return J::string(*value);
}

// The member's string trimmed, when that is not empty.
template <class J> std::optional<QString> trimmedStringMember(const typename J::Value &object, QLatin1StringView key)
{
    auto text = stringMember<J>(object, key);
    if (!text)
        return std::nullopt;
    *text = text->trimmed();
    if (text->isEmpty())
        return std::nullopt;
    return text;
}

// Whether the member is the string `text`.
template <class J> bool hasString(const typename J::Value &object, QLatin1StringView key, QLatin1StringView text)
{
    const auto value = J::member(object, key);
    return value && J::isString(*value, text);
}

template <class J> std::optional<typename J::Value> objectMember(const typename J::Value &object, QLatin1StringView key)
{
    auto value = J::member(object, key);
    if (!value || !J::isObject(*value))
        return std::nullopt;
    return value;
}

template <class J> std::optional<typename J::Value> arrayMember(const typename J::Value &object, QLatin1StringView key)
{
    auto value = J::member(object, key);
    if (!value || !J::isArray(*value))
        return std::nullopt;
    return value;
}

template <class J> std::optional<bool> booleanMember(const typename J::Value &object, QLatin1StringView key)
{
    const auto value = J::member(object, key);
    return value ? J::boolean(*value) : std::nullopt;
}

// True only when the member is the JSON literal true.
template <class J> bool isTrueMember(const typename J::Value &object, QLatin1StringView key)
{
    const auto value = J::member(object, key);
    return value && J::isTrue(*value);
}

// A string, number or boolean in its text form (scalarText); absent for anything else.
template <class J> std::optional<QString> scalarText(const typename J::Value &value)
{
    if (J::isObject(value) || J::isArray(value))
        return std::nullopt;
    if (J::isString(value))
        return J::string(value); // as scalarText reads it, without building a Qt value first
    return JsonAccess::scalarText(J::toQt(value));
}

// A whole number read loosely (looseInteger); absent for anything else.
template <class J> std::optional<qint64> looseInteger(const typename J::Value &value)
{
    if (J::isObject(value) || J::isArray(value))
        return std::nullopt;
    return JsonAccess::looseInteger(J::toQt(value));
}

// The first of the keys whose string or number value is not blank, trimmed.
template <class J> std::optional<QString> firstScalarText(const typename J::Value &object, KeyList keys)
{
    for (const QLatin1StringView key : keys) {
        const auto value = J::member(object, key);
        if (!value)
            continue;
        const auto text = scalarText<J>(*value);
        if (!text)
            continue;
        QString trimmed = text->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}

// The same over a Qt object; absent without one.
inline std::optional<QString> firstScalarText(const std::optional<QJsonObject> &object, KeyList keys)
{
    return object ? firstScalarText<QtJson>(QJsonValue(*object), keys) : std::nullopt;
}

// Parses JSON text from its bytes into a DOM that stays valid until the next parse. The text needs
// no padding: it is copied into the parser's own buffer when it has none.
class SimdParser
{
public:
    // The text's root value; absent when it is not one well-formed JSON value.
    std::optional<simdjson::dom::element> parse(QByteArrayView text)
    {
        simdjson::dom::element root;
        if (m_parser.parse(text.data(), size_t(text.size()), true).get(root))
            return std::nullopt;
        return root;
    }

private:
    simdjson::dom::parser m_parser;
};

} // namespace JsonAccess
