#include "model/text_order.h"

#include <QCollator>
#include <QList>
#include <QLocale>

#include <algorithm>

namespace {

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

bool textPrecedes(const QString &a, const QString &b)
{
    if (isAscii(a) && isAscii(b))
        return a < b;
    // UTF-16 order differs from code-point order where surrogates meet U+E000..U+FFFF.
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

namespace {

// A collator is not safe to share between threads; each thread keeps its own, made for the locale
// current when the thread first compares.
QCollator makeCollator(bool numeric)
{
    // In the C locale Qt's collator compares code units and ignores the numeric mode; ICU's English
    // collation, close to its root order, stands in there.
    QLocale locale = QLocale::system();
    if (numeric && locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator made(locale);
    made.setCaseSensitivity(Qt::CaseInsensitive);
    made.setNumericMode(numeric);
    return made;
}

} // namespace

bool localizedCaseInsensitivePrecedes(const QString &a, const QString &b)
{
    thread_local QCollator collator = makeCollator(false);
    return collator.compare(a, b) < 0;
}

bool localizedStandardPrecedes(const QString &a, const QString &b)
{
    thread_local QCollator collator = makeCollator(true);
    return collator.compare(a, b) < 0;
}
