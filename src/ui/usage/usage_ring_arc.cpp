#include "ui/usage/usage_ring_arc.h"

#include "ui/usage/usage_view_geometry.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

UsageRingArc::UsageRingArc(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void UsageRingArc::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
    update();
}

void UsageRingArc::setStartColor(const QColor &color)
{
    if (color == m_startColor)
        return;
    m_startColor = color;
    Q_EMIT lookChanged();
    update();
}

void UsageRingArc::setEndColor(const QColor &color)
{
    if (color == m_endColor)
        return;
    m_endColor = color;
    Q_EMIT lookChanged();
    update();
}

void UsageRingArc::setLineWidth(double width)
{
    if (width == m_lineWidth)
        return;
    m_lineWidth = width;
    Q_EMIT lookChanged();
    update();
}

void UsageRingArc::paint(QPainter *painter)
{
    const double p = UsageViewGeometry::clampedProgress(m_progress);
    if (!UsageViewGeometry::drawsArc(p))
        return;
    const double lw = m_lineWidth;
    const QPointF center(width() / 2, height() / 2);
    const double radius = (std::min(width(), height()) - lw) / 2;
    if (radius <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);

    // The ring's band: nothing (the end dot's shadow included) spills over its edges.
    QPainterPath band;
    band.addEllipse(center, radius + lw / 2, radius + lw / 2);
    band.addEllipse(center, radius - lw / 2, radius - lw / 2);
    band.setFillRule(Qt::OddEvenFill);
    painter->setClipPath(band);

    // A conical gradient runs counter-clockwise from its angle; the arc runs clockwise from twelve
    // o'clock, so its colours are laid backwards from the top.
    QConicalGradient gradient(center, 90);
    const double span = std::max(0.01, p);
    gradient.setColorAt(0, m_endColor);
    gradient.setColorAt(1 - span, m_endColor);
    gradient.setColorAt(1, m_startColor);
    QPen pen(QBrush(gradient), lw, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawArc(QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius), 90 * 16,
        -int(std::round(p * 360 * 16)));

    painter->setPen(Qt::NoPen);
    painter->setBrush(m_startColor);
    painter->drawEllipse(center + QPointF(0, -radius), lw / 2, lw / 2);

    if (UsageViewGeometry::drawsEndDot(p)) {
        const QPointF dot = center + UsageViewGeometry::endDotOffset(p, radius);
        const QPointF shadow = dot + UsageViewGeometry::endDotShadowOffset(p, lw);
        const double blur = 0.22 * lw;
        QRadialGradient shade(shadow, lw / 2 + blur);
        shade.setColorAt(0, QColor(0, 0, 0, int(0.7 * 255)));
        shade.setColorAt((lw / 2) / (lw / 2 + blur), QColor(0, 0, 0, int(0.35 * 255)));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        painter->setBrush(shade);
        painter->drawEllipse(shadow, lw / 2 + blur, lw / 2 + blur);
        painter->setBrush(m_endColor);
        painter->drawEllipse(dot, lw / 2, lw / 2);
    }
}
