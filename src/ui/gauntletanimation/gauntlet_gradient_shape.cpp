#include "ui/gauntletanimation/gauntlet_gradient_shape.h"

#include <QConicalGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

GauntletGradientShape::GauntletGradientShape(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void GauntletGradientShape::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    changed();
}

void GauntletGradientShape::setColors(const QVariantList &colors)
{
    QList<QColor> parsed;
    for (const QVariant &value : colors) {
        if (value.metaType() == QMetaType::fromType<QColor>())
            parsed.append(value.value<QColor>());
        else
            parsed.append(QColor::fromString(value.toString()));
    }
    if (parsed == m_colors)
        return;
    m_colorValues = colors;
    m_colors = parsed;
    changed();
}

void GauntletGradientShape::setLineWidth(double width)
{
    if (qFuzzyCompare(width, m_lineWidth))
        return;
    m_lineWidth = width;
    changed();
}

void GauntletGradientShape::setGradientRadius(double radius)
{
    if (qFuzzyCompare(radius, m_gradientRadius))
        return;
    m_gradientRadius = radius;
    changed();
}

void GauntletGradientShape::changed()
{
    Q_EMIT shapeChanged();
    update();
}

void GauntletGradientShape::paint(QPainter *painter)
{
    const double side = std::min(width(), height());
    if (side <= 0 || m_colors.isEmpty())
        return;
    const QPointF centre(width() / 2, height() / 2);
    const int last = std::max<int>(1, int(m_colors.size()) - 1);
    const auto stopsOf = [&](QGradient &gradient) {
        for (int i = 0; i < m_colors.size(); ++i)
            gradient.setColorAt(m_colors.size() == 1 ? 0.0 : double(i) / last, m_colors.at(i));
    };
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_kind == Kind::Disc) {
        QRadialGradient gradient(centre, m_gradientRadius >= 0 ? std::max(0.001, m_gradientRadius) : side / 2);
        stopsOf(gradient);
        painter->setPen(Qt::NoPen);
        painter->setBrush(gradient);
        painter->drawEllipse(centre, side / 2, side / 2);
        return;
    }
    // QConicalGradient turns counter-clockwise; the scene's angles turn clockwise, as the screen's
    // rotations do, so the stops are laid the other way round.
    QConicalGradient gradient(centre, 0);
    for (int i = 0; i < m_colors.size(); ++i)
        gradient.setColorAt(1.0 - (m_colors.size() == 1 ? 0.0 : double(i) / last), m_colors.at(i));
    const double band = std::clamp(m_lineWidth, 0.0, side / 2);
    QPen pen(QBrush(gradient), band);
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const double radius = (side - band) / 2;
    painter->drawEllipse(centre, radius, radius);
}
