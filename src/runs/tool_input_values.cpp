#include "runs/tool_input_values.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ToolInputValues {

namespace {

// The search all three lookups share; `leaf` reads a value that is neither an object nor an array,
// and is asked only where any value counts (no preferred keys).
template <typename T, typename Leaf>
std::optional<T> firstValue(const QJsonValue &value, const QStringList &preferredKeys, const Leaf &leaf)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (const QString &key : preferredKeys) {
            const auto member = object.constFind(key);
            if (member == object.constEnd())
                continue;
            if (auto found = firstValue<T>(member.value(), {}, leaf))
                return found;
        }
        for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
            if (auto found = firstValue<T>(member.value(), preferredKeys, leaf))
                return found;
        }
        return std::nullopt;
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &element : array) {
            if (auto found = firstValue<T>(element, preferredKeys, leaf))
                return found;
        }
        return std::nullopt;
    }
    if (!preferredKeys.isEmpty())
        return std::nullopt;
    return leaf(value);
}

std::optional<QString> untrimmedTextLeaf(const QJsonValue &value)
{
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> textLeaf(const QJsonValue &value)
{
    std::optional<QString> text = untrimmedTextLeaf(value);
    if (text)
        *text = text->trimmed();
    return text;
}

std::optional<qint64> integerLeaf(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = std::trunc(value.toDouble());
        // 2^63 is the first double past the range; -2^63 itself fits.
        if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0)
            return std::nullopt;
        return qint64(number);
    }
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString().trimmed();
    if (text.startsWith(u'+'))
        text.remove(0, 1);
    if (text.isEmpty() || !(text.front().isDigit() || (text.front() == u'-' && text.size() > 1)))
        return std::nullopt;
    for (qsizetype index = 1; index < text.size(); ++index) {
        if (text[index] < u'0' || text[index] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 parsed = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return parsed;
}

std::optional<bool> booleanLeaf(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed().toLower();
    if (text == "true"_L1 || text == "yes"_L1 || text == "1"_L1)
        return true;
    if (text == "false"_L1 || text == "no"_L1 || text == "0"_L1)
        return false;
    return std::nullopt;
}

} // namespace

std::optional<QString> firstNonEmptyString(const QJsonValue &value, const QStringList &preferredKeys)
{
    return firstValue<QString>(value, preferredKeys, textLeaf);
}

std::optional<QString> firstNonBlankText(const QJsonValue &value, const QStringList &preferredKeys)
{
    return firstValue<QString>(value, preferredKeys, untrimmedTextLeaf);
}

std::optional<qint64> firstInteger(const QJsonValue &value, const QStringList &preferredKeys)
{
    return firstValue<qint64>(value, preferredKeys, integerLeaf);
}

std::optional<bool> firstBoolean(const QJsonValue &value, const QStringList &preferredKeys)
{
    return firstValue<bool>(value, preferredKeys, booleanLeaf);
}

} // namespace ToolInputValues
