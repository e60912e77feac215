#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

// Closed sets whose cases have raw strings (the strings stored in files and exchanged with the
// agents). An enum opts in by specialising RawEnumTraits with its cases in declaration order:
//
//     template <> struct RawEnumTraits<AIProvider> {
//         static constexpr std::array<std::pair<AIProvider, QStringView>, 4> values{{...}};
//     };
//
// rawValue() and fromRawValue<E>() are then the one function each way, and allCases<E>() lists
// the cases in declaration order.
template <typename E> struct RawEnumTraits;

template <typename E>
concept RawEnum = requires
{
    RawEnumTraits<E>::values;
};

template <RawEnum E> QString rawValue(E value)
{
    for (const auto &[candidate, raw] : RawEnumTraits<E>::values) {
        if (candidate == value)
            return QString::fromRawData(raw.data(), raw.size());
    }
    return {};
}

// Exact, case-sensitive match of the whole text; anything else is no case.
template <RawEnum E> std::optional<E> fromRawValue(QStringView raw)
{
    for (const auto &[candidate, text] : RawEnumTraits<E>::values) {
        if (text == raw)
            return candidate;
    }
    return std::nullopt;
}

template <RawEnum E> constexpr auto allCases()
{
    constexpr auto &values = RawEnumTraits<E>::values;
    std::array<E, values.size()> cases{};
    for (std::size_t i = 0; i < values.size(); ++i)
        cases[i] = values[i].first;
    return cases;
}
