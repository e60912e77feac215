#include "ui/gauntlet/gauntlet_source_anchor.h"

#include <QCursor>
#include <QQuickWindow>

GauntletSourceAnchor::GauntletSourceAnchor(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

QPointF GauntletSourceAnchor::pointOrPointer() const
{
    return m_lastPublished.value_or(QPointF(QCursor::pos()));
}

void GauntletSourceAnchor::publish()
{
    if (!window())
        return;
    const QPointF point = mapToGlobal(QPointF(width() / 2, height() / 2));
    if (m_lastPublished && *m_lastPublished == point)
        return;
    m_lastPublished = point;
    Q_EMIT moved(point);
}

void GauntletSourceAnchor::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    publish();
}

void GauntletSourceAnchor::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        followWindow(value.window);
        publish();
    }
}

void GauntletSourceAnchor::followWindow(QQuickWindow *window)
{
    disconnect(m_frames);
    if (window)
        m_frames = connect(window, &QQuickWindow::afterAnimating, this, &GauntletSourceAnchor::publish);
}
