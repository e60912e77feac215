#include "model/line_changes.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace LineChanges {

QList<QStringView> textLines(const QString &text, QString &normalized)
{
    normalized = text;
    if (normalized.contains(u'\r'))
        normalized.replace("\r\n"_L1, "\n"_L1);
    QList<QStringView> lines;
    for (const QStringView line : QStringView(normalized).tokenize(u'\n'))
        lines.append(line);
    return lines;
}

QStringList textLines(const QString &text)
{
    QString normalized;
    QStringList lines;
    for (const QStringView line : textLines(text, normalized))
        lines.append(line.toString());
    return lines;
}

std::optional<LineChangeCounts> counts(const std::optional<QString> &before, const std::optional<QString> &after)
{
    QString beforeText;
    QString afterText;
    if (!before && !after)
        return std::nullopt;
    // One line more than line feeds (a "\r\n" pair is one break): textLines(text).size() without
    // splitting the text.
    const auto lineCount = [](const QString &text) { return text.count(u'\n') + 1; };
    if (!before)
        return LineChangeCounts{ lineCount(*after), 0 };
    if (!after)
        return LineChangeCounts{ 0, lineCount(*before) };
    const QList<QStringView> beforeLines = textLines(*before, beforeText);
    const QList<QStringView> afterLines = textLines(*after, afterText);
    if (beforeLines == afterLines)
        return LineChangeCounts{};
    const qint64 common = commonLineCount(beforeLines, afterLines);
    return LineChangeCounts{ std::max<qint64>(0, afterLines.size() - common),
        std::max<qint64>(0, beforeLines.size() - common) };
}

} // namespace LineChanges
