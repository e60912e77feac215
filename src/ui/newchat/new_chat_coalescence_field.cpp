#include "ui/newchat/new_chat_coalescence_field.h"

#include "ui/newchat/new_chat_handoff_effects.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace std::chrono_literals;
using NewChatHandoffEffects::smoothstep;
using Particle = NewChatCoalescence::Particle;

namespace {

constexpr double completeAt = 0.96;
constexpr double motesEndAt = 1.2;
constexpr double fadedAt = 1.28;

// The particle's colour lightened towards white.
double lightened(double channel)
{
    return (channel + 0.35) / 1.35;
}

QColor mixed(const QColor &energy, const Particle &particle, double energyShare)
{
    const auto channel = [&](double energyChannel, double own) {
        return std::clamp(energyShare * energyChannel + (1 - energyShare) * lightened(own), 0.0, 1.0);
    };
    return QColor::fromRgbF(float(channel(energy.redF(), particle.red)),
        float(channel(energy.greenF(), particle.green)), float(channel(energy.blueF(), particle.blue)));
}

} // namespace

NewChatCoalescenceField::NewChatCoalescenceField(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_clock(&Clock::system())
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    setEnabled(false);
}

NewChatCoalescenceField::~NewChatCoalescenceField()
{
    m_frames.cancel();
}

void NewChatCoalescenceField::setClock(Clock &clock)
{
    m_clock = &clock;
    schedule();
}

void NewChatCoalescenceField::setCoalescence(const QVariant &value)
{
    const NewChatCoalescencePointer coalescence = value.value<NewChatCoalescencePointer>();
    if (coalescence == m_coalescence)
        return;
    m_coalescence = coalescence;
    Q_EMIT coalescenceChanged();
    schedule();
    update();
}

void NewChatCoalescenceField::setEnergyColor(const QColor &color)
{
    if (color == m_energyColor)
        return;
    m_energyColor = color;
    Q_EMIT energyColorChanged();
    update();
}

double NewChatCoalescenceField::elapsed() const
{
    if (!m_coalescence || !m_coalescence->startedAt)
        return -1;
    return double(m_coalescence->startedAt->msecsTo(m_clock->now())) / 1000.0;
}

void NewChatCoalescenceField::schedule()
{
    m_frames.cancel();
    if (!m_coalescence || !m_coalescence->startedAt || elapsed() >= fadedAt)
        return;
    m_frames = m_clock->repeating(8ms, this, [this] {
        update();
        if (elapsed() >= fadedAt)
            m_frames.cancel();
    });
}

void NewChatCoalescenceField::paint(QPainter *painter)
{
    const double t = elapsed();
    if (!m_coalescence || t < 0 || t >= fadedAt)
        return;
    const QPointF origin = mapToScene(QPointF(0, 0));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(NewChatCoalescenceRules::fieldOpacity(t));
    drawPieces(painter, t, origin);
    if (t < motesEndAt) {
        painter->setCompositionMode(QPainter::CompositionMode_Plus);
        drawMotes(painter, t, origin, true);
        drawMotes(painter, t, origin, false);
    }
}

void NewChatCoalescenceField::drawPieces(QPainter *painter, double t, QPointF origin) const
{
    const QRectF bubble = m_coalescence->frame.translated(-origin);
    const QImage &snapshot = m_coalescence->snapshot;
    if (t >= completeAt) {
        painter->drawImage(bubble, snapshot);
        return;
    }
    QPainterPath landed;
    for (const Particle &particle : m_coalescence->particles) {
        if (t >= particle.landing)
            landed.addRect(particle.home.translated(-origin));
    }
    if (!landed.isEmpty()) {
        painter->save();
        painter->setClipPath(landed);
        painter->drawImage(bubble, snapshot);
        painter->restore();
    }
    // A flying cell shows its own piece in the second half of its flight, growing from a quarter.
    const double baseOpacity = painter->opacity();
    for (const Particle &particle : m_coalescence->particles) {
        const double u = NewChatCoalescenceRules::flightProgress(particle, t);
        if (u <= 0 || u >= 1)
            continue;
        const double weight = smoothstep((u - 0.5) / 0.46);
        if (weight <= 0.01)
            continue;
        const QRectF home = particle.home.translated(-origin);
        const QPointF at = NewChatCoalescenceRules::flightPoint(particle, bubble, home, width(), u, t);
        painter->save();
        painter->setOpacity(baseOpacity * weight);
        painter->translate(at);
        painter->scale(0.25 + 0.75 * weight, 0.25 + 0.75 * weight);
        painter->translate(-home.center());
        painter->setClipRect(home);
        painter->drawImage(bubble, snapshot);
        painter->restore();
    }
}

void NewChatCoalescenceField::drawMotes(QPainter *painter, double t, QPointF origin, bool glow) const
{
    const QRectF bubble = m_coalescence->frame.translated(-origin);
    const double flashStrength = glow ? 0.55 : 0.32;
    const double sizeFactor = glow ? 2.2 : 1.0;
    const double streakFactor = glow ? 0.8 : 0.95;
    // The glow pass stands in for a blurred layer: wider, softer strokes.
    const double glowSoftening = glow ? 0.45 : 1.0;
    const double baseOpacity = painter->opacity();
    for (const Particle &particle : m_coalescence->particles) {
        const QRectF home = particle.home.translated(-origin);
        const double sinceLanding = t - particle.landing;
        if (sinceLanding >= 0) {
            if (sinceLanding < 0.24) {
                const double fade = 1 - sinceLanding / 0.24;
                painter->setOpacity(
                    baseOpacity * glowSoftening * (particle.coverage * 0.65 + 0.35) * fade * fade * flashStrength);
                QPainterPath cell;
                cell.addRoundedRect(home.adjusted(-0.5, -0.5, 0.5, 0.5), 1.5, 1.5);
                painter->fillPath(cell, mixed(m_energyColor, particle, 0.45));
            }
            continue;
        }
        const double u = NewChatCoalescenceRules::flightProgress(particle, t);
        if (u <= 0 || u >= 1)
            continue;
        const double alpha
            = (particle.coverage * 0.55 + 0.45) * smoothstep(u / 0.05) * (1 - 0.85 * smoothstep((u - 0.5) / 0.46));
        if (alpha <= 0.01)
            continue;
        const QPointF head = NewChatCoalescenceRules::flightPoint(particle, bubble, home, width(), u, t);
        const double tailU = u - 0.035 / std::max(0.1, particle.landing - particle.launch);
        const QPointF tail = NewChatCoalescenceRules::flightPoint(particle, bubble, home, width(), tailU, t);
        const double energyShare = std::clamp(1 - smoothstep((u - 0.08) / 0.62), 0.0, 1.0);
        const double radius = particle.moteRadius * (1 + 0.8 * energyShare) * sizeFactor;
        painter->setOpacity(baseOpacity * glowSoftening * streakFactor * alpha);
        painter->setPen(
            QPen(mixed(m_energyColor, particle, energyShare), 2 * radius, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
        painter->drawLine(tail, head);
        if (!glow) {
            painter->setPen(Qt::NoPen);
            painter->setOpacity(baseOpacity * energyShare * alpha);
            painter->setBrush(Qt::white);
            painter->drawEllipse(head, 0.55 * radius, 0.55 * radius);
        }
    }
    painter->setOpacity(baseOpacity);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::NoBrush);
}
