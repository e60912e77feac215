#include "ui/usage/usage_heatmap_grid.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

UsageHeatmapGrid::UsageHeatmapGrid(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAcceptHoverEvents(true);
    setAntialiasing(true);
}

void UsageHeatmapGrid::setLevels(const QList<int> &levels)
{
    if (levels == m_levels)
        return;
    m_levels = levels;
    if (m_hoveredIndex >= m_levels.size())
        setHoveredIndex(-1);
    update();
    Q_EMIT levelsChanged();
}

void UsageHeatmapGrid::setCellSize(qreal size)
{
    if (qFuzzyCompare(size, m_cellSize))
        return;
    m_cellSize = size;
    update();
    Q_EMIT geometryChanged();
}

void UsageHeatmapGrid::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(spacing, m_spacing))
        return;
    m_spacing = spacing;
    update();
    Q_EMIT geometryChanged();
}

int UsageHeatmapGrid::indexAt(qreal x, qreal y) const
{
    const qreal pitch = m_cellSize + m_spacing;
    if (x < 0 || y < 0 || pitch <= 0)
        return -1;
    const int column = int(std::floor(x / pitch));
    const int row = int(std::floor(y / pitch));
    if (row > 6 || x - column * pitch > m_cellSize || y - row * pitch > m_cellSize)
        return -1;
    const int index = column * 7 + row;
    return index < m_levels.size() ? index : -1;
}

QColor UsageHeatmapGrid::levelColor(int level)
{
    switch (level) {
    case -1:
        return QColor::fromRgbF(1, 1, 1, 0.04f);
    case 1:
        return QColor::fromRgbF(0.28f, 0.50f, 0.78f);
    case 2:
        return QColor::fromRgbF(0.28f, 0.58f, 0.92f);
    case 3:
        return QColor::fromRgbF(0.30f, 0.68f, 1.00f);
    case 4:
        return QColor::fromRgbF(0.24f, 0.82f, 0.96f);
    default:
        return QColor::fromRgbF(0.14f, 0.16f, 0.22f);
    }
}

void UsageHeatmapGrid::paint(QPainter *painter)
{
    const qreal pitch = m_cellSize + m_spacing;
    const qreal radius = std::max(2.0, 0.22 * m_cellSize);
    for (int i = 0; i < m_levels.size(); ++i) {
        const QRectF cell((i / 7) * pitch + 0.5, (i % 7) * pitch + 0.5, m_cellSize - 1, m_cellSize - 1);
        const int level = m_levels[i];
        const bool hovered = i == m_hoveredIndex;
        painter->setBrush(levelColor(level));
        painter->setPen(QPen(QColor::fromRgbF(1, 1, 1,
                                 hovered         ? 0.72f
                                     : level > 0 ? 0.18f
                                                 : 0.08f),
            hovered ? 1.0 : 0.6));
        painter->drawRoundedRect(cell, radius, radius);
    }
}

void UsageHeatmapGrid::hoverMoveEvent(QHoverEvent *event)
{
    const int index = indexAt(event->position().x(), event->position().y());
    // Between two cells the day stays; only leaving the grid clears it.
    if (index >= 0)
        setHoveredIndex(index);
}

void UsageHeatmapGrid::hoverLeaveEvent(QHoverEvent *)
{
    setHoveredIndex(-1);
}

void UsageHeatmapGrid::setHoveredIndex(int index)
{
    if (index == m_hoveredIndex)
        return;
    m_hoveredIndex = index;
    update();
    Q_EMIT hoveredIndexChanged();
}
