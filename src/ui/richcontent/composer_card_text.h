#pragma once

#include "model/agent_run_record.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The words of the cards above the composer (to-dos, background agents). Pure.
namespace ComposerCardText {

// "2 out of 5 tasks completed": completed items of all items, not localised, no singular.
QString todoProgressText(const QList<AgentTodoItem> &items);

// "1 background agent", "3 background agents"; with the completed count for assistive technology:
// "3 background agents, 1 completed".
QString subagentHeaderText(int count);
QString subagentAccessibilityLabel(int count, int completed);

// Whether an activity text describes ongoing work: anything but "completed", "awaiting approval"
// and "awaiting response" (trimmed, any case), the empty text included.
bool isLiveSubagentActivity(const QString &activityText);

} // namespace ComposerCardText

// The same for QML.
class ComposerCardWords : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString subagentHeaderText(int count) const { return ComposerCardText::subagentHeaderText(count); }
    Q_INVOKABLE QString subagentAccessibilityLabel(int count, int completed) const
    {
        return ComposerCardText::subagentAccessibilityLabel(count, completed);
    }
};
