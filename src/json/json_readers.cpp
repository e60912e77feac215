#include "json/json_readers.h"

namespace JsonAccess {

namespace {

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

bool SimdJson::keyLess(std::string_view a, std::string_view b)
{
    // UTF-8 bytes sort as code points, which is UTF-16 order except between the private-use and
    // later characters of the first plane and the characters beyond it.
    if (isAscii(a) || isAscii(b))
        return a < b;
    return QString::fromUtf8(a.data(), qsizetype(a.size())) < QString::fromUtf8(b.data(), qsizetype(b.size()));
}

QJsonValue SimdJson::toQt(const Value &value)
{
    switch (value.type()) {
    case simdjson::dom::element_type::OBJECT: {
        QJsonObject object;
        for (const auto [key, member] : simdjson::dom::object(value))
            object.insert(QString::fromUtf8(key.data(), qsizetype(key.size())), toQt(member));
        return object;
    }
    case simdjson::dom::element_type::ARRAY: {
        QJsonArray array;
        for (const simdjson::dom::element item : simdjson::dom::array(value))
            array.append(toQt(item));
        return array;
    }
    case simdjson::dom::element_type::STRING:
        return string(value);
    case simdjson::dom::element_type::INT64:
        return qint64(value.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
        return double(value.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE:
        return value.get_double().value_unsafe();
    case simdjson::dom::element_type::BOOL:
        return value.get_bool().value_unsafe();
    case simdjson::dom::element_type::NULL_VALUE:
        return QJsonValue::Null;
    }
    return {};
}

} // namespace JsonAccess
