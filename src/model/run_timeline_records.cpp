#include "model/run_timeline_records.h"

#include "model/path_text.h"

#include <QLocale>

namespace RunTimeline {

QString secondsSince1970Text(const QDateTime &time)
{
    const double seconds = time.isValid() ? double(time.toMSecsSinceEpoch()) / 1000.0 : 0.0;
    QString text = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += u".0";
    return text;
}

QString fileNameOrPath(const QString &path)
{
    QString name = PathText::lastPathComponent(path);
    return name.isEmpty() ? path : name;
}

} // namespace RunTimeline
