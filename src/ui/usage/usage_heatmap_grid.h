#pragma once

#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The token heatmap's day cells, drawn in one pass: a column of seven days per week, coloured by
// each day's level (0 to 4; -1 for a day after today). Tracks the day under the pointer. The levels
// come finished from the usage worker: nothing is computed per cell here but its colour.
class UsageHeatmapGrid : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<int> levels READ levels WRITE setLevels NOTIFY levelsChanged)
    Q_PROPERTY(qreal cellSize READ cellSize WRITE setCellSize NOTIFY geometryChanged)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY geometryChanged)
    Q_PROPERTY(int hoveredIndex READ hoveredIndex NOTIFY hoveredIndexChanged)

public:
    explicit UsageHeatmapGrid(QQuickItem *parent = nullptr);

    QList<int> levels() const { return m_levels; }
    void setLevels(const QList<int> &levels);
    qreal cellSize() const { return m_cellSize; }
    void setCellSize(qreal size);
    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    int hoveredIndex() const { return m_hoveredIndex; }

    // The day at a point of the item, -1 between or outside the cells' columns.
    Q_INVOKABLE int indexAt(qreal x, qreal y) const;
    // The fill of a level (-1 a future day, 0 an empty one).
    static QColor levelColor(int level);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void levelsChanged();
    void geometryChanged();
    void hoveredIndexChanged();

protected:
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;

private:
    void setHoveredIndex(int index);

    QList<int> m_levels;
    qreal m_cellSize = 10;
    qreal m_spacing = 2;
    int m_hoveredIndex = -1;
};
