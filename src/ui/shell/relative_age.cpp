#include "ui/shell/relative_age.h"

using namespace Qt::StringLiterals;

QString RelativeAge::text(const QDateTime &date, const QDateTime &now)
{
    if (!date.isValid())
        return {};
    const qint64 seconds = std::max<qint64>(0, date.secsTo(now));
    if (seconds < 60)
        return u"now"_s;
    if (seconds < 3600)
        return QString::number(seconds / 60) + u'm';
    if (seconds < 86400)
        return QString::number(seconds / 3600) + u'h';
    if (seconds < 7 * 86400)
        return QString::number(seconds / 86400) + u'd';
    return QString::number(seconds / (7 * 86400)) + u'w';
}

QString RelativeAge::since(const QDateTime &date, const QDateTime &now) const
{
    return now.isValid() ? text(date, now) : QString();
}
