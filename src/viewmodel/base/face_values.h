#pragma once

#include "model/claude_model_option.h"
#include "model/raw_enum.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <optional>

// Conversions of state values into what QML reads and back, shared by the QML faces.
namespace FaceValues {

// The texts of a set in plain text order, so the list QML sees does not depend on hashing.
inline QStringList sortedTexts(const QSet<QString> &texts)
{
    QStringList list(texts.begin(), texts.end());
    std::ranges::sort(list);
    return list;
}

// The raw values of a set of closed-set cases, sorted.
template <RawEnum E> QStringList rawValues(const QSet<E> &values)
{
    QStringList list;
    for (const E value : values)
        list.append(rawValue(value));
    std::ranges::sort(list);
    return list;
}

// A text from QML as an optional value: the empty text is none.
inline std::optional<QString> optionalText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// One entry per model, with the fields the model picker shows.
QVariantList modelEntries(const QList<ClaudeModelOption> &models);

} // namespace FaceValues
