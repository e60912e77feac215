#include "ui/composer/skill_token_object.h"

#include "ui/effects/image_resources.h"

#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QTextCharFormat>

#include <cmath>

namespace {

constexpr double symbolSize = 12;

// The token font: the system font at 12 points, semibold. Made once.
const QFont &tokenFont()
{
    static const QFont font = [] {
        QFont made;
        made.setPixelSize(12);
        made.setWeight(QFont::DemiBold);
        return made;
    }();
    return font;
}

} // namespace

SkillTokenObject::SkillTokenObject(QObject *parent)
    : QObject(parent)
{
    // The symbol is read once, at twice its size so that it stays sharp on dense screens.
    QImageReader reader(u':' + ImageResources::named(QStringLiteral("ComposerSkillsIcon")).path());
    reader.setScaledSize(QSize(int(2 * symbolSize), int(2 * symbolSize)));
    m_symbol = reader.read();
}

QTextCharFormat SkillTokenObject::tokenFormat(
    const QString &skillID, const QString &displayName, int index, const QColor &color)
{
    QTextCharFormat format;
    format.setObjectType(objectType);
    format.setProperty(SkillIDProperty, skillID);
    format.setProperty(DisplayNameProperty, displayName);
    format.setProperty(TokenIndexProperty, index);
    format.setProperty(ColorProperty, color);
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    return format;
}

QSizeF SkillTokenObject::tokenSize(const QString &displayName)
{
    return QSizeF(std::ceil(QFontMetricsF(tokenFont()).horizontalAdvance(displayName)) + horizontalChrome, height);
}

QSizeF SkillTokenObject::intrinsicSize(QTextDocument *, int, const QTextFormat &format)
{
    return tokenSize(format.property(DisplayNameProperty).toString());
}

void SkillTokenObject::drawObject(
    QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format)
{
    const QColor color = format.property(ColorProperty).value<QColor>();
    const QRectF capsule = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = color;
    fill.setAlphaF(0.14f);
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter->fillPath(path, fill);
    if (!m_symbol.isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(
            QRectF(capsule.left() + 8 - 0.5, capsule.center().y() - symbolSize / 2, symbolSize, symbolSize), m_symbol);
    }
    painter->setFont(tokenFont());
    painter->setPen(color);
    const QRectF nameRect(
        capsule.left() + 8 + symbolSize + 5 - 0.5, capsule.top(), capsule.right() - capsule.left(), capsule.height());
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, format.property(DisplayNameProperty).toString());
    painter->restore();
}
