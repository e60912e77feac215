#include "ui/gauntlet/gauntlet_selected_indicator_item.h"

#include "ui/gauntlet/gauntlet_chrome_geometry.h"
#include "ui/gauntlet/gauntlet_paint.h"
#include "ui/gauntlet/gauntlet_palette.h"

#include <QConicalGradient>
#include <QPainterPath>
#include <QQuickWindow>
#include <QRadialGradient>

using GauntletPaint::Layer;
using GauntletPalette::withOpacity;

GauntletSelectedIndicatorItem::GauntletSelectedIndicatorItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setFillColor(Qt::transparent);
}

void GauntletSelectedIndicatorItem::setSize(double size)
{
    if (size == m_size || size <= 0)
        return;
    m_size = size;
    update();
    Q_EMIT changed();
}

void GauntletSelectedIndicatorItem::setEmphasized(bool emphasized)
{
    if (emphasized == m_emphasized)
        return;
    m_emphasized = emphasized;
    update();
    Q_EMIT changed();
}

void GauntletSelectedIndicatorItem::paint(QPainter *painter)
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const double d = m_size;
    const bool e = m_emphasized;
    const QRectF disc(0, 0, d, d);
    QPainterPath circle;
    circle.addEllipse(disc);

    const Layer image
        = GauntletPaint::drawLayer(GauntletChromeGeometry::indicatorImageRect(d), 0, ratio, [&](QPainter &p) {
              GauntletPaint::drawGauntlet(
                  p, QStringLiteral("GauntletClosed"), GauntletChromeGeometry::indicatorImageRect(d));
          });
    const Layer imageShadow
        = GauntletPaint::shadowOf(image, withOpacity(GauntletPalette::cyan(), e ? 0.72 : 0.44), e ? 4 : 2.5);

    const Layer badge = GauntletPaint::drawLayer(disc.adjusted(-1, -1, 1, 1), 0, ratio, [&](QPainter &p) {
        p.save();
        p.setClipPath(circle);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(GauntletPalette::voidColor(), 0.88));
        p.drawEllipse(disc);
        // Lit from the top centre.
        QRadialGradient light(QPointF(d / 2, 0), 0.82 * d, QPointF(d / 2, 0), 1);
        light.setStops(GauntletPalette::evenlySpaced({ withOpacity(GauntletPalette::cyan(), e ? 0.34 : 0.2),
            withOpacity(GauntletPalette::violet(), e ? 0.26 : 0.14), Qt::transparent }));
        p.setBrush(light);
        p.drawEllipse(disc);
        imageShadow.draw(p);
        image.draw(p);
        p.restore();
        // The spectrum rim, starting at three o'clock and turning clockwise.
        QPen pen(QBrush(GauntletPaint::spectrumAround(disc.center())), e ? 1.2 : 0.9, Qt::SolidLine, Qt::FlatCap,
            Qt::MiterJoin);
        pen.setMiterLimit(10);
        p.setOpacity(e ? 0.95 : 0.62);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(disc);
    });
    const Layer glow
        = GauntletPaint::shadowOf(badge, withOpacity(GauntletPalette::violet(), e ? 0.6 : 0.34), e ? 6 : 3.5);

    painter->save();
    painter->translate((width() - d) / 2, (height() - d) / 2);
    glow.draw(*painter);
    badge.draw(*painter);
    painter->restore();
}
