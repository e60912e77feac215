#pragma once

#include <QMetaObject>
#include <QPointF>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

// An invisible item that reports where its centre lies on screen, in global coordinates (top-left
// origin, y downward, as QQuickItem::mapToGlobal and QCursor::pos give them), so that an animation
// over the whole window can start from the very spot of the item it sits behind. It publishes
// after its geometry changes, when it enters a window and after each frame the window draws (which
// covers its ancestors moving or scaling), but only a point that differs from the last one it
// published; without a window it publishes nothing. Moving the window itself publishes nothing
// until the next frame. GUI thread only.
class GauntletSourceAnchor : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasPoint READ hasPoint NOTIFY moved)
    Q_PROPERTY(QPointF lastPublishedPoint READ lastPublishedPoint NOTIFY moved)

public:
    explicit GauntletSourceAnchor(QQuickItem *parent = nullptr);

    bool hasPoint() const { return m_lastPublished.has_value(); }
    QPointF lastPublishedPoint() const { return m_lastPublished.value_or(QPointF()); }

    // The last published point, or the pointer's position on screen while none was published.
    Q_INVOKABLE QPointF pointOrPointer() const;
    // Publishes the centre now if it moved (as after a layout).
    Q_INVOKABLE void publish();

Q_SIGNALS:
    void moved(QPointF screenPoint);

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void followWindow(QQuickWindow *window);

    std::optional<QPointF> m_lastPublished;
    QMetaObject::Connection m_frames;
};
