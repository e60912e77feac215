#include "ui/effects/outside_press_watcher.h"

#include <QMouseEvent>
#include <QQuickWindow>
#include <QTouchEvent>

OutsidePressWatcher::OutsidePressWatcher(QObject *parent)
    : QObject(parent)
{ }

OutsidePressWatcher::~OutsidePressWatcher()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void OutsidePressWatcher::setItem(QQuickItem *item)
{
    if (m_item == item)
        return;
    if (m_item)
        disconnect(m_item, &QQuickItem::windowChanged, this, &OutsidePressWatcher::watchWindow);
    m_item = item;
    if (m_item)
        connect(m_item, &QQuickItem::windowChanged, this, &OutsidePressWatcher::watchWindow);
    watchWindow();
    Q_EMIT itemChanged();
}

void OutsidePressWatcher::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
}

void OutsidePressWatcher::watchWindow()
{
    QQuickWindow *window = m_item ? m_item->window() : nullptr;
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool OutsidePressWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || !m_active || !m_item || !m_item->isVisible())
        return false;
    QPointF scenePosition;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        scenePosition = static_cast<QMouseEvent *>(event)->scenePosition();
        break;
    case QEvent::TouchBegin: {
        const auto *touch = static_cast<QTouchEvent *>(event);
        if (touch->points().isEmpty())
            return false;
        scenePosition = touch->points().first().scenePosition();
        break;
    }
    default:
        return false;
    }
    if (m_item->contains(m_item->mapFromScene(scenePosition)))
        Q_EMIT pressedInside();
    else
        Q_EMIT pressedOutside();
    return false;
}
