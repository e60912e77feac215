#include "model/line_changes.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace LineChanges {

namespace {

// The lines of the text, each with its line feed where it has one.
QList<QStringView> terminatedLines(const QString &text, QString &normalized)
{
    normalized = text;
    if (normalized.contains(u'\r'))
        normalized.replace("\r\n"_L1, "\n"_L1);
    QList<QStringView> lines;
    const QStringView all(normalized);
    for (qsizetype start = 0; start < all.size();) {
        const qsizetype feed = all.indexOf(u'\n', start);
        const qsizetype end = feed < 0 ? all.size() : feed + 1;
        lines.append(all.sliced(start, end - start));
        start = end;
    }
    return lines;
}

} // namespace

QList<QStringView> textLines(const QString &text, QString &normalized)
{
    QList<QStringView> lines = terminatedLines(text, normalized);
    for (QStringView &line : lines) {
        if (line.endsWith(u'\n'))
            line.chop(1);
    }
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
    // textLines(text).size() without splitting the text (a "\r\n" pair is one line feed); a file
    // made or removed empty counts one, as the changes panel counts a new empty file: it is a change.
    const auto lineCount = [](const QString &text) {
        return std::max<qint64>(1, text.count(u'\n') + (text.isEmpty() || text.endsWith(u'\n') ? 0 : 1));
    };
    if (!before)
        return LineChangeCounts{ lineCount(*after), 0 };
    if (!after)
        return LineChangeCounts{ 0, lineCount(*before) };
    const QList<QStringView> beforeLines = terminatedLines(*before, beforeText);
    const QList<QStringView> afterLines = terminatedLines(*after, afterText);
    if (beforeLines == afterLines)
        return LineChangeCounts{};
    const qint64 common = commonLineCount(beforeLines, afterLines);
    return LineChangeCounts{ std::max<qint64>(0, afterLines.size() - common),
        std::max<qint64>(0, beforeLines.size() - common) };
}

} // namespace LineChanges
