#pragma once

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class WindowFileDropModel;

// The window's drop target: laid over the whole window above everything else, it takes every drag
// of files or image data (other drags, such as text for the composer, pass on to the items beneath)
// and reports the drag to the window's drop model. Clicks, scrolling and hovering pass through it.
// A drop's files go to the window's composer through the model (and out through `filesReceived`);
// what could not be taken goes to the status line (and out through `dropProblem`).
class WindowFileDropReceiver : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(WindowFileDropModel *model READ model WRITE setModel NOTIFY modelChanged)

public:
    explicit WindowFileDropReceiver(QQuickItem *parent = nullptr);

    WindowFileDropModel *model() const { return m_model; }
    void setModel(WindowFileDropModel *model);

Q_SIGNALS:
    void modelChanged();
    // Local files attached: files the user dropped, or an image written from the drag's data.
    void filesReceived(const QList<QUrl> &urls);
    // A sentence for the status line about what a drop could not attach.
    void dropProblem(const QString &message);

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QPointF scenePoint(const QPointF &local) const { return mapToScene(local); }

    QPointer<WindowFileDropModel> m_model;
    // Whether the drag under way can be received, worked out once when it entered.
    bool m_acceptsCurrentDrag = false;
};
