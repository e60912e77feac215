#include "skills/detail/skill_text_lines.h"

#include <QRegularExpression>

namespace SkillTextLines {

QStringList atLineFeeds(const QString &text)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

QStringList atLineBreaks(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\v\f\r\u0085\u2028\u2029]"));
    return text.split(lineBreak, Qt::SkipEmptyParts);
}

} // namespace SkillTextLines
