#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The keyboard road of a window. Tab and Shift+Tab go from control to control in reading order
// (top to bottom, and left to right along a row, block by block: a panel beside the content is read
// before it), within the dialog or popup that holds the focus or a modal popup that is open; a control that
// takes Tab for itself (a terminal, a field typing a tab) keeps it. A web view is one stop: its page
// moves the keyboard among its own controls, and past its last (or before its first) the keyboard
// goes on from the view in reading order. From a Tab or Shift+Tab until the
// next press of the pointer the focus moves by keyboard: then a ring shows around the item with the
// active focus, and that item is scrolled into view in every flickable it lies in. The ring's frame
// is in this item's coordinates; lay it over the whole window, above the popups.
class WindowKeyboardFocus : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showsRing READ showsRing NOTIFY ringChanged)
    Q_PROPERTY(QRectF ringRect READ ringRect NOTIFY ringChanged)
    Q_PROPERTY(QQuickItem *target READ target NOTIFY ringChanged)

public:
    explicit WindowKeyboardFocus(QQuickItem *parent = nullptr);
    ~WindowKeyboardFocus() override;

    bool showsRing() const { return m_showsRing; }
    QRectF ringRect() const { return m_ringRect; }
    QQuickItem *target() const { return m_target; }

    // The controls Tab reaches in `window` from where its focus is (or from `from`), in their order.
    static QList<QQuickItem *> tabOrder(QQuickWindow *window);
    static QList<QQuickItem *> tabOrder(QQuickWindow *window, QQuickItem *from);
    // Scrolls every flickable that `item` lies in so that the item, with a small margin, is in view.
    static void scrollIntoView(QQuickItem *item);

Q_SIGNALS:
    void ringChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QQuickWindow *window);
    void focusMoved();
    // Moves the focus from `from` to the next control in reading order.
    void goOn(QQuickItem *from, bool forward);
    void place();

    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_target;
    QMetaObject::Connection m_focusConnection;
    QMetaObject::Connection m_frameConnection;
    bool m_byKeyboard = false;
    bool m_showsRing = false;
    QRectF m_ringRect;
    // A Tab being delivered by this item.
    bool m_delivering = false;
    // The web view whose page took the last Tab (or Shift+Tab, not `m_pageTabForward`) for itself.
    QPointer<QQuickItem> m_pageTab;
    bool m_pageTabForward = true;
};
