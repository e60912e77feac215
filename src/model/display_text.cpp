#include "model/display_text.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace DisplayText {

QString compactRelativeAge(const QDateTime &date, const QDateTime &now)
{
    const qint64 seconds = std::max<qint64>(0, date.secsTo(now));
    const qint64 minutes = seconds / 60;
    if (minutes < 1)
        return u"now"_s;
    const auto label = [](qint64 number, QStringView unit) { return QString::number(number) + unit.toString(); };
    if (minutes < 60)
        return label(minutes, u"m");
    if (minutes < 1440)
        return label(minutes / 60, u"h");
    if (minutes < 10080)
        return label(minutes / 1440, u"d");
    if (minutes < 50400)
        return label(minutes / 10080, u"w");
    if (minutes < 518400)
        return label(minutes / 43200, u"mo");
    return label(std::max<qint64>(1, minutes / 525600), u"y");
}

QString capitalizingFirstLetter(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return text;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, trimmed);
    qsizetype start = 0;
    for (qsizetype end = characters.toNextBoundary(); end != -1; start = end, end = characters.toNextBoundary()) {
        const char32_t first = QStringView(trimmed).mid(start, end - start).toUcs4().value(0);
        const auto category = QChar::category(first);
        const bool isLetterOrMark = (category >= QChar::Mark_NonSpacing && category <= QChar::Mark_Enclosing)
            || (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other);
        if (!isLetterOrMark)
            continue;
        const QString character = trimmed.mid(start, end - start);
        return trimmed.left(start) + character.toUpper() + trimmed.mid(end);
    }
    return trimmed;
}

} // namespace DisplayText
