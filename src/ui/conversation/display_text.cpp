#include "ui/conversation/display_text.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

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

QColor colorFromHex(const QString &hex, const QColor &fallback)
{
    QString digits = hex.trimmed();
    qsizetype from = 0;
    qsizetype to = digits.size();
    while (from < to && digits.at(from) == u'#')
        ++from;
    while (to > from && digits.at(to - 1) == u'#')
        --to;
    digits = digits.mid(from, to - from);
    if (digits.size() != 6)
        return fallback;
    // An optional sign, then hexadecimal digits: as the standard parser reads a base-16 number (no
    // "0x" prefix).
    qlonglong value = 0;
    const bool negative = digits.front() == u'-';
    const qsizetype first = (negative || digits.front() == u'+') ? 1 : 0;
    if (first == digits.size())
        return fallback;
    for (qsizetype i = first; i < digits.size(); ++i) {
        const int digit = hexDigit(digits.at(i));
        if (digit < 0)
            return fallback;
        value = value * 16 + digit;
    }
    if (negative)
        value = -value;
    return QColor::fromRgb(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff));
}

} // namespace DisplayText
