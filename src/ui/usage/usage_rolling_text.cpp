#include "ui/usage/usage_rolling_text.h"

#include "model/visible_characters.h"

#include <algorithm>

namespace UsageRollingText {

namespace {

QStringList characters(const QString &text)
{
    QStringList list;
    VisibleCharacters::forEach(text, [&](QStringView character) {
        list.append(character.toString());
        return true;
    });
    return list;
}

void append(QList<Column> &columns, Column column)
{
    if (column.from.isEmpty() && column.to.isEmpty())
        return;
    if (!column.rolls() && !columns.isEmpty() && !columns.last().rolls()) {
        columns.last().from += column.from;
        columns.last().to += column.to;
        return;
    }
    columns.append(std::move(column));
}

} // namespace

QList<Column> columns(const QString &from, const QString &to)
{
    if (from == to)
        return to.isEmpty() ? QList<Column>() : QList<Column>{ { to, to } };
    const QStringList before = characters(from);
    const QStringList after = characters(to);
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype start = 0;
    while (start < shorter && before[start] == after[start])
        ++start;
    qsizetype end = 0;
    while (end < shorter - start && before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;

    QList<Column> result;
    append(result, { before.mid(0, start).join(QString()), after.mid(0, start).join(QString()) });
    const qsizetype oldMiddle = before.size() - start - end;
    const qsizetype newMiddle = after.size() - start - end;
    const qsizetype width = std::max(oldMiddle, newMiddle);
    for (qsizetype i = 0; i < width; ++i) {
        const qsizetype o = i - (width - oldMiddle);
        const qsizetype n = i - (width - newMiddle);
        append(result, { o >= 0 ? before[start + o] : QString(), n >= 0 ? after[start + n] : QString() });
    }
    append(result, { before.mid(before.size() - end).join(QString()), after.mid(after.size() - end).join(QString()) });
    return result;
}

Motion motion(bool reduceMotion)
{
    return reduceMotion ? Motion{ 180, 0 } : Motion{ 420, 1 };
}

} // namespace UsageRollingText
