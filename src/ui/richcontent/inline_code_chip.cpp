#include "ui/richcontent/inline_code_chip.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal horizontalPadding = 5;
constexpr qreal topPadding = 0.5;
constexpr qreal bottomPadding = 1.5;
constexpr qreal cornerRadius = 5;
constexpr qreal fillOpacity = 0.08;

} // namespace

QTextCharFormat InlineCodeChipObject::format(const QString &code, const QFont &chipFont, const QColor &textColor)
{
    QTextCharFormat format;
    format.setObjectType(objectType);
    format.setProperty(codeProperty, code);
    format.setFont(chipFont);
    format.setForeground(textColor);
    QColor fill = textColor;
    fill.setAlphaF(fillOpacity);
    format.setProperty(fillProperty, fill);
    // The layout puts an object's bottom on the line's bottom, one descent below the baseline.
    format.setVerticalAlignment(QTextCharFormat::AlignBottom);
    return format;
}

QFont InlineCodeChipObject::chipFont(const QFont &bodyFont)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (bodyFont.pixelSize() > 0)
        font.setPixelSize(bodyFont.pixelSize());
    else
        font.setPointSizeF(bodyFont.pointSizeF());
    return font;
}

QSizeF InlineCodeChipObject::chipSize(const QString &code, const QFont &chipFont)
{
    const QFontMetricsF metrics(chipFont);
    return { std::ceil(metrics.horizontalAdvance(code)) + 2 * horizontalPadding,
        std::ceil(metrics.height()) + topPadding + bottomPadding };
}

QSizeF InlineCodeChipObject::intrinsicSize(QTextDocument *, int, const QTextFormat &format)
{
    return chipSize(format.property(codeProperty).toString(), format.toCharFormat().font());
}

void InlineCodeChipObject::drawObject(
    QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format)
{
    const QTextCharFormat charFormat = format.toCharFormat();
    const QFont font = charFormat.font();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(format.property(fillProperty).value<QColor>());
    painter->drawRoundedRect(rect, cornerRadius, cornerRadius);
    painter->setFont(font);
    painter->setPen(charFormat.foreground().color());
    const QFontMetricsF metrics(font);
    // The object's image is cut at the line's bottom: the text keeps its descenders inside it.
    const qreal baseline = rect.bottom() - metrics.descent() - bottomPadding;
    painter->drawText(QPointF(rect.left() + horizontalPadding, baseline), format.property(codeProperty).toString());
    painter->restore();
}
