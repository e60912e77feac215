#include "ui/newchat/new_chat_detonation_front.h"

#include "ui/newchat/new_chat_handoff_effects.h"

#include <QPainter>
#include <QRadialGradient>

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

} // namespace

NewChatDetonationFront::NewChatDetonationFront(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    setEnabled(false);
}

void NewChatDetonationFront::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
    update();
}

void NewChatDetonationFront::setAccentA(const QColor &color)
{
    if (color == m_accentA)
        return;
    m_accentA = color;
    Q_EMIT accentsChanged();
    update();
}

void NewChatDetonationFront::setAccentB(const QColor &color)
{
    if (color == m_accentB)
        return;
    m_accentB = color;
    Q_EMIT accentsChanged();
    update();
}

void NewChatDetonationFront::paint(QPainter *painter)
{
    using namespace NewChatHandoffEffects;
    const double p = m_progress;
    if (!drawsDetonationFront(p))
        return;
    const DetonationFront front = detonationFront(width(), height(), p);
    const QPointF centre = anchor(width());
    const double e = front.envelope;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setCompositionMode(QPainter::CompositionMode_Plus);
    painter->setPen(Qt::NoPen);

    if (front.drawsFlash) {
        // A flat streak along the top; its blur of 3 becomes two softer copies around it.
        const double length = front.flashLength;
        QLinearGradient gradient(centre.x() - length / 2, centre.y(), centre.x() + length / 2, centre.y());
        gradient.setColorAt(0, Qt::transparent);
        gradient.setColorAt(0.25, withAlpha(m_accentA, front.flash));
        gradient.setColorAt(0.5, withAlpha(Qt::white, front.flash));
        gradient.setColorAt(0.75, withAlpha(m_accentA, front.flash));
        gradient.setColorAt(1, Qt::transparent);
        for (const auto &[height, opacity] :
            { std::pair{ 11.0, 0.35 }, std::pair{ 8.0, 0.5 }, std::pair{ 5.0, 1.0 } }) {
            painter->setOpacity(opacity);
            painter->setBrush(gradient);
            painter->drawEllipse(QRectF(centre.x() - length / 2, centre.y() - height / 2, length, height));
        }
        painter->setOpacity(1);
    }

    // The halo: a band from (1 − 1.6w)R to Ro, its edges softened by the blur radius.
    {
        const double blur = front.haloBlur;
        const double inner = std::max(0.0, (1 - 1.6 * front.bandWidth) * front.radius - blur);
        const double outer = front.outerRadius + blur;
        QRadialGradient gradient(centre, outer);
        gradient.setColorAt(inner / outer, Qt::transparent);
        gradient.setColorAt((inner + (outer - inner) / 2) / outer, withAlpha(m_accentB, 0.22 * e));
        gradient.setColorAt(1, Qt::transparent);
        painter->setBrush(gradient);
        painter->drawEllipse(centre, outer, outer);
    }

    // The ring: its bright edge lies at R inside the circle of Ro.
    {
        const double ro = front.outerRadius;
        const double u = front.radius / ro;
        const double w = front.bandWidth;
        QRadialGradient gradient(centre, ro);
        gradient.setColorAt(0, Qt::transparent);
        gradient.setColorAt(std::min(1.0, 0.52 * u), withAlpha(m_accentB, 0.05 * e));
        gradient.setColorAt(std::min(1.0, (1 - w) * u), withAlpha(m_accentB, 0.14 * e));
        gradient.setColorAt(std::min(1.0, (1 - 0.32 * w) * u), withAlpha(m_accentA, 0.44 * e));
        gradient.setColorAt(std::min(1.0, 0.998 * u), withAlpha(Qt::white, 0.7 * e));
        gradient.setColorAt(std::min(1.0, u + 0.42 * (1 - u)), withAlpha(m_accentA, 0.24 * e));
        gradient.setColorAt(1, Qt::transparent);
        painter->setBrush(gradient);
        painter->drawEllipse(centre, ro, ro);
    }

    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(withAlpha(m_accentA, front.rayOpacity), 0.7));
    painter->drawLines(front.rays);
}
