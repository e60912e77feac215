#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Closes `popup` (a tool tip) when `item`, the item it belongs to, is hidden or leaves its window:
// a tool tip still in its delay then does not open over nothing, or with no window to open in.
// It watches from C++, so it still acts when the item's QML context was already cleared (a Loader
// that unloads the item runs none of its bindings while the item waits for its deletion).
class PopupOwnerWatch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *popup READ popup WRITE setPopup NOTIFY popupChanged)
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)

public:
    explicit PopupOwnerWatch(QObject *parent = nullptr);

    QObject *popup() const { return m_popup; }
    void setPopup(QObject *popup);
    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);

Q_SIGNALS:
    void popupChanged();
    void itemChanged();

private:
    void closeUnlessShown();

    QPointer<QObject> m_popup;
    QPointer<QQuickItem> m_item;
};
