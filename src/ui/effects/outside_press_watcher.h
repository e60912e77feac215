#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// Tells when the user presses a mouse button or touches the window anywhere outside an item
// (pressedOutside), so a card that floats without being a popup closes on a click elsewhere as a
// popup does, or inside it (pressedInside), for an item that lies over the card's own surface. It
// only watches: the press goes on to whatever lies under it. While `active`, over the window of
// `item`; nothing is told while the item is hidden.
class OutsidePressWatcher : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)

public:
    explicit OutsidePressWatcher(QObject *parent = nullptr);
    ~OutsidePressWatcher() override;

    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);
    bool isActive() const { return m_active; }
    void setActive(bool active);

Q_SIGNALS:
    void itemChanged();
    void activeChanged();
    void pressedOutside();
    void pressedInside();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();

    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    bool m_active = true;
};
