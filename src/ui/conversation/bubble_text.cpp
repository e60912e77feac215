#include "ui/conversation/bubble_text.h"

#include "model/agent_activity_label.h"
#include "model/path_text.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

QString BubbleText::attachmentLine(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names.append(PathText::lastPathComponent(path));
    names.removeAll(QString());
    return names.isEmpty() ? QString() : u"Attached: "_s + names.join(u", "_s);
}

QString BubbleText::runHeadline(const QString &status, const QString &activity)
{
    if (status == "completed"_L1)
        return u"Done"_s;
    if (status == "failed"_L1)
        return u"Failed"_s;
    if (status == "cancelled"_L1)
        return u"Stopped"_s;
    const auto label = fromRawValue<AgentActivityLabel>(activity);
    return (label ? title(*label) : u"Working"_s) + u"…"_s;
}

QString BubbleText::taskNotificationLine(const QVariantMap &notification)
{
    QString line = notification.value(u"agentDisplayName"_s).toString();
    if (const QString status = notification.value(u"status"_s).toString(); !status.isEmpty())
        line += u' ' + status;
    if (const QString duration = notification.value(u"durationText"_s).toString(); !duration.isEmpty())
        line += u" · "_s + duration;
    return line;
}
