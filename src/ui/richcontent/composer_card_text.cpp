#include "ui/richcontent/composer_card_text.h"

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

bool isLiveSubagentActivity(const QString &activityText)
{
    const QString text = activityText.trimmed().toLower();
    return text != "completed"_L1 && text != "awaiting approval"_L1 && text != "awaiting response"_L1;
}

} // namespace ComposerCardText
