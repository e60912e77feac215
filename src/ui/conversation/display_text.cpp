#include "ui/conversation/display_text.h"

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
