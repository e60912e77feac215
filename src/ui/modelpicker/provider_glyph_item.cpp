#include "ui/modelpicker/provider_glyph_item.h"

#include "model/ai_provider.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

ProviderGlyphItem::ProviderGlyphItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void ProviderGlyphItem::setProvider(const QString &provider)
{
    if (provider == m_provider)
        return;
    m_provider = provider;
    update();
    Q_EMIT providerChanged();
}

void ProviderGlyphItem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void ProviderGlyphItem::paint(QPainter *painter)
{
    if (!fromRawValue<AIProvider>(m_provider) || width() <= 0 || height() <= 0)
        return;
    // The usage views' artwork, one black shape per provider.
    QSvgRenderer renderer(u":/Corvane/Ui/Usage/icons/"_s + m_provider + u".svg"_s);
    if (!renderer.isValid())
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    QImage shape(QSizeF(width() * ratio, height() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter shapePainter(&shape);
        shapePainter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&shapePainter, QRectF(QPointF(0, 0), shape.size()));
        shapePainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        shapePainter.fillRect(shape.rect(), m_color);
    }
    shape.setDevicePixelRatio(ratio);
    painter->drawImage(QPointF(0, 0), shape);
}
