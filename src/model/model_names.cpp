#include "model/model_names.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace ModelNames {

namespace {

constexpr std::array<QLatin1StringView, 4> claudeFamilies{ "fable"_L1, "opus"_L1, "sonnet"_L1, "haiku"_L1 };

// The runs of letters and digits of a text.
QList<QStringView> words(QStringView text)
{
    QList<QStringView> result;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool inWord = i < text.size() && text[i].isLetterOrNumber();
        if (inWord && start < 0) {
            start = i;
        } else if (!inWord && start >= 0) {
            result.append(text.sliced(start, i - start));
            start = -1;
        }
    }
    return result;
}

// A version number: one or two ASCII digits.
std::optional<int> versionNumber(QStringView word)
{
    if (word.isEmpty() || word.size() > 2)
        return std::nullopt;
    int value = 0;
    for (const QChar c : word) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

std::optional<QString> claudeFamilyName(QStringView modelID)
{
    const QList<QStringView> parts = words(modelID);
    for (qsizetype at = 0; at < parts.size(); ++at) {
        const auto family = std::find_if(claudeFamilies.begin(), claudeFamilies.end(),
            [&](QLatin1StringView name) { return parts[at].compare(name, Qt::CaseInsensitive) == 0; });
        if (family == claudeFamilies.end())
            continue;
        QString name = *family;
        name[0] = name[0].toUpper();
        const auto number = [&](qsizetype index) {
            return index >= 0 && index < parts.size() ? versionNumber(parts[index]) : std::nullopt;
        };
        std::optional<int> major = number(at + 1);
        std::optional<int> minor = major ? number(at + 2) : std::nullopt;
        if (!major) {
            // "claude-3-7-sonnet": the version stands before the family.
            if (const auto last = number(at - 1)) {
                if (const auto first = number(at - 2)) {
                    major = first;
                    minor = last;
                } else {
                    major = last;
                }
            }
        }
        if (major && minor)
            return u"%1 %2.%3"_s.arg(name).arg(*major).arg(*minor);
        if (major)
            return u"%1 %2"_s.arg(name).arg(*major);
        return name;
    }
    return std::nullopt;
}

QString gptDisplayName(const QString &lowerModelID)
{
    QStringList pieces;
    for (const QString &piece : lowerModelID.split(u'-', Qt::SkipEmptyParts)) {
        if (piece == "gpt"_L1)
            pieces.append(u"GPT"_s);
        else if (piece == "mini"_L1)
            pieces.append(u"Mini"_s);
        else if (piece == "nano"_L1)
            pieces.append(u"Nano"_s);
        else if (piece == "codex"_L1)
            pieces.append(u"Codex"_s);
        else
            pieces.append(piece);
    }
    return pieces.join(u'-');
}

std::optional<QString> displayName(const std::optional<QString> &modelID)
{
    if (!modelID)
        return std::nullopt;
    const QString trimmed = modelID->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (auto name = claudeFamilyName(trimmed))
        return name;
    if (trimmed.startsWith("gpt-"_L1, Qt::CaseInsensitive))
        return gptDisplayName(trimmed.toLower());
    return trimmed;
}

std::optional<AIProvider> providerOfLabel(const QString &label)
{
    const QString lower = label.toLower();
    if (lower.contains("kimi"_L1))
        return AIProvider::Kimi;
    if (lower.contains("gpt"_L1) || lower.contains("codex"_L1) || lower.startsWith("o1"_L1) || lower.startsWith("o3"_L1)
        || lower.startsWith("o4"_L1))
        return AIProvider::Codex;
    if (lower.contains("claude"_L1)
        || std::any_of(claudeFamilies.begin(), claudeFamilies.end(),
            [&](QLatin1StringView family) { return lower.contains(family); }))
        return AIProvider::Claude;
    return std::nullopt;
}

} // namespace ModelNames
