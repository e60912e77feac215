#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// Tolerant lookups of values in a tool call's input, whatever its shape: under one of several key
// names, at any depth. An absent input is QJsonValue::Undefined. Pure; callable from any thread.
namespace ToolInputValues {

// The first non-empty text, trimmed. A bare text counts only when there are no preferred keys. An
// object is searched under each preferred key in order first (any text inside that member counts),
// then through all its members with the same keys, depth first; an array element by element.
// Numbers, booleans, null and absent yield none.
std::optional<QString> firstNonEmptyString(const QJsonValue &value, const QStringList &preferredKeys = {});
// The same search for a text that is not blank, as it is: the text an edit writes, whose blank
// lines and final line feed are lines of the file like any other.
std::optional<QString> firstNonBlankText(const QJsonValue &value, const QStringList &preferredKeys = {});

// The same search for an integer: a JSON number (cut toward zero, within 64 bits), or a text that
// is a decimal integer with an optional sign and fits in 64 bits.
std::optional<qint64> firstInteger(const QJsonValue &value, const QStringList &preferredKeys = {});

// The same search for a flag: a boolean, a number (non-zero is true), or the texts "true", "yes",
// "1" and "false", "no", "0" in any letter case.
std::optional<bool> firstBoolean(const QJsonValue &value, const QStringList &preferredKeys = {});

} // namespace ToolInputValues
