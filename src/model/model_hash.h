#pragma once

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QMap>

#include <optional>
#include <type_traits>
#include <variant>

// Hashing of the model's records: every field in declaration order, so that equal records hash
// equally. Records declare `size_t qHash(const Record &, size_t seed = 0)` and implement it with
// ModelHash::fields(seed, record.a, record.b, ...).
namespace ModelHash {

inline size_t combine(size_t seed, size_t hash)
{
    return seed ^ (hash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

template <typename T> size_t of(const T &value);

template <typename T> size_t ofOptional(const std::optional<T> &value)
{
    return value ? combine(1, of(*value)) : 0;
}

template <typename T> size_t of(const T &value)
{
    if constexpr (std::is_enum_v<T>) {
        return qHash(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (requires {
                             value.has_value();
                             *value;
                             typename T::value_type;
                         }) {
        return ofOptional(value);
    } else if constexpr (requires { std::variant_size<T>::value; }) {
        return combine(value.index(), std::visit([](const auto &alternative) { return of(alternative); }, value));
    } else if constexpr (requires { value.keyValueBegin(); }) {
        // Maps hash independently of their iteration order, like their equality.
        size_t hash = 0;
        for (auto it = value.keyValueBegin(); it != value.keyValueEnd(); ++it)
            hash += combine(of(it->first), of(it->second));
        return hash;
    } else if constexpr (requires {
                             value.begin();
                             value.size();
                         }
        && !std::is_same_v<T, QString>) {
        size_t hash = static_cast<size_t>(value.size());
        for (const auto &element : value)
            hash = combine(hash, of(element));
        return hash;
    } else {
        return qHash(value, 0);
    }
}

template <typename... T> size_t fields(size_t seed, const T &...values)
{
    size_t hash = seed;
    ((hash = combine(hash, of(values))), ...);
    return hash;
}

} // namespace ModelHash
