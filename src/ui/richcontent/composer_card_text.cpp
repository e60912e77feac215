#include "ui/richcontent/composer_card_text.h"

#include "model/claude_model_option.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ComposerCardText {

QString todoProgressText(const QList<AgentTodoItem> &items)
{
    const auto completed = std::ranges::count_if(items, [](const AgentTodoItem &item) { return item.isCompleted(); });
    return QString::number(completed) + " out of "_L1 + QString::number(items.size()) + " tasks completed"_L1;
}

QString subagentHeaderText(int count)
{
    return QString::number(count) + " background agent"_L1 + (count == 1 ? ""_L1 : "s"_L1);
}

QString subagentAccessibilityLabel(int count, int completed)
{
    return subagentHeaderText(count) + ", "_L1 + QString::number(completed) + " completed"_L1;
}

std::optional<QString> subagentModelDisplayName(const std::optional<QString> &modelID)
{
    if (!modelID)
        return std::nullopt;
    const QString trimmed = modelID->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString key = trimmed.toLower().replace(u'_', u'-');
    static const struct {
        std::initializer_list<QLatin1StringView> patterns;
        QLatin1StringView name;
    } families[] = {
        { { "fable-5-2"_L1, "fable-5.2"_L1 }, "Fable 5.2"_L1 },
        { { "fable-5-1"_L1, "fable-5.1"_L1 }, "Fable 5.1"_L1 },
        { { "fable-5"_L1 }, "Fable 5"_L1 },
        { { "opus-5-5"_L1, "opus-5.5"_L1 }, "Opus 5.5"_L1 },
        { { "opus-5"_L1 }, "Opus 5"_L1 },
        { { "opus-4-8"_L1, "opus-4.8"_L1 }, "Opus 4.8"_L1 },
        { { "opus-4-7"_L1, "opus-4.7"_L1 }, "Opus 4.7"_L1 },
        { { "opus-4-6"_L1, "opus-4.6"_L1 }, "Opus 4.6"_L1 },
        { { "opus-4-5"_L1, "opus-4.5"_L1 }, "Opus 4.5"_L1 },
        { { "opus-4-1"_L1, "opus-4.1"_L1 }, "Opus 4.1"_L1 },
        { { "opus-4"_L1 }, "Opus 4"_L1 },
        { { "sonnet-5"_L1 }, "Sonnet 5"_L1 },
        { { "sonnet-4-6"_L1, "sonnet-4.6"_L1 }, "Sonnet 4.6"_L1 },
        { { "sonnet-4-5"_L1, "sonnet-4.5"_L1 }, "Sonnet 4.5"_L1 },
        { { "sonnet-4"_L1 }, "Sonnet 4"_L1 },
        { { "sonnet-3-7"_L1, "sonnet-3.7"_L1 }, "Sonnet 3.7"_L1 },
        { { "haiku-5-5"_L1, "haiku-5.5"_L1 }, "Haiku 5.5"_L1 },
        { { "haiku-4-5"_L1, "haiku-4.5"_L1 }, "Haiku 4.5"_L1 },
        { { "haiku-3-5"_L1, "haiku-3.5"_L1 }, "Haiku 3.5"_L1 },
    };
    for (const auto &family : families) {
        if (std::ranges::any_of(family.patterns, [&](QLatin1StringView pattern) { return key.contains(pattern); }))
            return QString(family.name);
    }
    if (key.startsWith("gpt-"_L1))
        return gptModelDisplayName(key);
    return trimmed;
}

bool isLiveSubagentActivity(const QString &activityText)
{
    const QString text = activityText.trimmed().toLower();
    return text != "completed"_L1 && text != "awaiting approval"_L1 && text != "awaiting response"_L1;
}

} // namespace ComposerCardText
