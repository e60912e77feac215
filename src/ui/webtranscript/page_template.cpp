#include "ui/webtranscript/page_template.h"

#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace PageTemplate {

QString resourceText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the page resource %s is missing", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

SlottedText slotted(const QString &text)
{
    static const QRegularExpression slot(u"\\{\\{cv:([a-z-]+)\\}\\}"_s);
    SlottedText result;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &match : slot.globalMatch(text)) {
        result.texts.append(text.mid(from, match.capturedStart() - from));
        result.slots.append(match.captured(1));
        from = match.capturedEnd();
    }
    result.texts.append(text.mid(from));
    return result;
}

void appendSlotted(QString &out, const SlottedText &text, const QHash<QString, QString> &values,
    const QHash<QString, qsizetype *> &places)
{
    for (qsizetype i = 0; i < text.slots.size(); ++i) {
        out += text.texts[i];
        if (qsizetype *place = places.value(text.slots[i]))
            *place = out.size();
        else
            out += values.value(text.slots[i]);
    }
    out += text.texts.constLast();
}

} // namespace PageTemplate
