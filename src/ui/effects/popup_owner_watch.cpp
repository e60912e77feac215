#include "ui/effects/popup_owner_watch.h"

#include <QQuickWindow>

PopupOwnerWatch::PopupOwnerWatch(QObject *parent)
    : QObject(parent)
{ }

void PopupOwnerWatch::setPopup(QObject *popup)
{
    if (m_popup == popup)
        return;
    m_popup = popup;
    Q_EMIT popupChanged();
}

void PopupOwnerWatch::setItem(QQuickItem *item)
{
    if (m_item == item)
        return;
    if (m_item)
        disconnect(m_item, nullptr, this, nullptr);
    m_item = item;
    if (m_item) {
        connect(m_item, &QQuickItem::windowChanged, this, &PopupOwnerWatch::closeUnlessShown);
        connect(m_item, &QQuickItem::visibleChanged, this, &PopupOwnerWatch::closeUnlessShown);
    }
    Q_EMIT itemChanged();
}

void PopupOwnerWatch::closeUnlessShown()
{
    if (m_popup && m_item && (!m_item->window() || !m_item->isVisible()))
        QMetaObject::invokeMethod(m_popup, "close");
}
