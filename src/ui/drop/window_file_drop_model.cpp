#include "ui/drop/window_file_drop_model.h"

#include "model/uuid_text.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

// The first item named `name` in the item tree below `root`, breadth first (items made by views
// and loaders are found as well, whatever their object parent).
QQuickItem *findItem(QQuickItem *root, QLatin1StringView name)
{
    QList<QQuickItem *> pending{ root };
    for (qsizetype i = 0; i < pending.size(); ++i) {
        QQuickItem *item = pending.at(i);
        if (item->objectName() == name)
            return item;
        pending.append(item->childItems());
    }
    return nullptr;
}

} // namespace

WindowFileDropModel::WindowFileDropModel(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_phaseChangedAt(clock.now())
    , m_sessionEpoch(m_phaseChangedAt)
{ }

QString WindowFileDropModel::flightID() const
{
    return m_flight ? UuidText::text(m_flight->id) : QString();
}

std::optional<QRectF> WindowFileDropModel::landingFrame() const
{
    if (!m_window)
        return std::nullopt;
    if (!m_composerItem || m_composerItem->window() != m_window)
        m_composerItem = findItem(m_window->contentItem(), composerObjectName);
    if (!m_composerItem || !m_composerItem->isVisible() || m_composerItem->width() <= 0
        || m_composerItem->height() <= 0)
        return std::nullopt;
    return m_composerItem->mapRectToScene(QRectF(0, 0, m_composerItem->width(), m_composerItem->height()));
}

void WindowFileDropModel::dropTargetMoved(const std::optional<QPointF> &point)
{
    ++m_exitGeneration;
    ++m_fadeGeneration;
    if (point)
        m_pointer = point;
    else if (!m_isTargeted)
        m_pointer.reset();
    if (m_isTargeted)
        return;
    const QDateTime now = clock().now();
    m_phaseChangedAt = now;
    m_sessionEpoch = now;
    setTargeted(true);
    setAuraVisible(true);
}

void WindowFileDropModel::dropTargetExited()
{
    const int generation = ++m_exitGeneration;
    clock().singleShot(exitDebounce, this, [this, generation] {
        if (m_exitGeneration == generation)
            settleDropTarget();
    });
}

void WindowFileDropModel::settleDropTarget()
{
    if (!m_isTargeted)
        return;
    m_phaseChangedAt = clock().now();
    setTargeted(false);
    const int generation = ++m_fadeGeneration;
    clock().singleShot(auraFade, this, [this, generation] {
        if (m_fadeGeneration == generation)
            setAuraVisible(false);
    });
}

void WindowFileDropModel::dropPerformed(const QPointF &point)
{
    ++m_exitGeneration;
    setFlight(Flight{ QUuid::createUuid(), point });
    settleDropTarget();
}

void WindowFileDropModel::flightShown(const QString &flightID)
{
    clock().singleShot(flightDuration, this, [this, flightID] { finishFlight(flightID); });
}

void WindowFileDropModel::finishFlight(const QString &flightID)
{
    if (m_flight && this->flightID() == flightID)
        setFlight(std::nullopt);
}

double WindowFileDropModel::glowIntensity() const
{
    const double t = secondsBetween(m_phaseChangedAt, clock().now());
    const double level = m_isTargeted ? std::min(1.0, t / 0.18) : std::max(0.0, 1.0 - t / 0.26);
    const double clamped = std::clamp(level, 0.0, 1.0);
    return clamped * clamped * (3 - 2 * clamped);
}

QPointF WindowFileDropModel::landingCentre(const QPointF &origin, const QSizeF &size) const
{
    if (const std::optional<QRectF> frame = landingFrame())
        return frame->center() - origin;
    return QPointF(0.5 * size.width(), 0.78 * size.height());
}

QPointF WindowFileDropModel::glowFocus(const QPointF &origin, const QSizeF &size) const
{
    if (m_pointer)
        return *m_pointer - origin;
    return landingCentre(origin, size);
}

double WindowFileDropModel::glowElapsed() const
{
    return secondsBetween(m_sessionEpoch, clock().now());
}

QPointF WindowFileDropModel::pillCentre(const QPointF &origin, const QSizeF &size) const
{
    const QPointF anchor = landingCentre(origin, size);
    return QPointF(anchor.x(), std::max(40.0, anchor.y() - 54));
}

QPointF WindowFileDropModel::flightPosition(const QPointF &from, const QPointF &to, double progress)
{
    const double lift = std::min(90.0, 0.18 * QLineF(from, to).length());
    return QPointF(from.x() + progress * (to.x() - from.x()),
        from.y() + progress * (to.y() - from.y()) + std::sin(-std::numbers::pi * progress) * lift);
}

void WindowFileDropModel::setTargeted(bool value)
{
    if (m_isTargeted == value)
        return;
    m_isTargeted = value;
    Q_EMIT isTargetedChanged();
}

void WindowFileDropModel::setAuraVisible(bool value)
{
    if (m_isAuraVisible == value)
        return;
    m_isAuraVisible = value;
    Q_EMIT isAuraVisibleChanged();
}

void WindowFileDropModel::setFlight(std::optional<Flight> flight)
{
    if (m_flight == flight)
        return;
    m_flight = std::move(flight);
    Q_EMIT flightChanged();
}
