#include "viewmodel/timeline/timeline_values.h"

using namespace Qt::StringLiterals;

namespace {

// Each word's first letter in upper case and the others in lower case; words are split at white space.
QString capitalizedWords(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool startsWord = true;
    for (const QChar c : text) {
        if (c.isSpace()) {
            result.append(c);
            startsWord = true;
            continue;
        }
        result.append(startsWord ? c.toUpper() : c.toLower());
        startsWord = false;
    }
    return result;
}

} // namespace

bool TaskNotificationValue::isCompleted() const
{
    return info.status == "completed"_L1;
}

QString TaskNotificationValue::title() const
{
    return info.agentDisplayName();
}

QString TaskNotificationValue::statusLabel() const
{
    if (isCompleted())
        return u"Done"_s;
    const QString status = info.status.trimmed();
    return status.isEmpty() ? u"Running"_s : capitalizedWords(status);
}

QString TaskNotificationValue::detail() const
{
    return info.summary.trimmed().isEmpty() ? info.result : info.summary;
}

QString TaskNotificationValue::durationText() const
{
    return info.durationText().value_or(QString());
}

QString TaskNotificationValue::tokensText() const
{
    return info.totalTokens ? *info.totalTokens + " tokens"_L1 : QString();
}

QString TaskNotificationValue::toolsText() const
{
    return info.toolUses ? *info.toolUses + " tools"_L1 : QString();
}
